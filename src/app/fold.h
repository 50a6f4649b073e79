#pragma once
#include <string>
#include <string_view>

// Accent folding for the destination search: lower-cased, then à â ä → a, ç → c, è é ê ë → e,
// î ï → i, ô ö → o, ù û ü → u and "-" → " "; every other character stays as it is.
std::string fold(std::string_view text);
