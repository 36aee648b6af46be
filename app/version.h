/*
 * Holds the program's version string as one constant for all includers.
 */
#pragma once

namespace qv {
inline constexpr const char* kVersion = "0.1.0";
}
