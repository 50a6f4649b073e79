#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The kind of a maneuver, shared by the simulated city and the real map.
enum class Turn : uint8_t { Straight, SlightLeft, SlightRight, Left, Right, SharpLeft, SharpRight, Arrive };

// The French instruction for `turn` on `street`; the street is inserted unchanged and ignored by Arrive.
std::string phrase(Turn turn, std::string_view street);
