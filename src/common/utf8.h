// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 texts: what the interface folds, trims and cuts, and what start-up accepts.

// Accent folding for the destination search: lower-cased, then à â ä → a, ç → c, è é ê ë → e,
// î ï → i, ô ö → o, ù û ü → u, œ → oe, æ → ae and "-" → " "; every other character stays as it is.
std::string fold(std::string_view text);

// The characters of a UTF-8 text, one code point each; a byte that decodes to nothing stands for itself.
std::u32string code_points(std::string_view text);

// The first `count` characters of a UTF-8 text (characters, not bytes: no letter is cut in two).
std::string first_characters(const std::string& text, size_t count);
// How many bytes those characters take.
size_t first_characters_size(std::string_view text, size_t count);

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view text);

// Without the ASCII white space (space, tab, line breaks, form feed, vertical tab) at either end.
std::string_view trim(std::string_view text);
