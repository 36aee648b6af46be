#pragma once
// Writes a 32-bit top-down picture (bytes blue, green, red, fourth) as an RGB PNG file.

#include <cstdint>
#include <string>

bool WriteCanvasPng(const std::string& file, const uint8_t* pixels, int width, int height, int pitch);
