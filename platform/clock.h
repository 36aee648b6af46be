#pragma once
// The millisecond clock and sleeping.
//
// TimeMs is a 32-bit millisecond count that wraps after 49.7 days like the multimedia timer the
// game was made for; compare times by unsigned difference. On the headless backend it is the
// virtual clock, and Sleep moves it instead of waiting.

#include <cstdint>

namespace plat {

uint32_t TimeMs();
void Sleep(uint32_t ms);

}  // namespace plat
