#pragma once
// A writer of uncompressed AVI movies: RIFF "AVI " with its "hdrl" (the main header, a "vids"
// stream of raw 24- or 32-bit bottom-up DIB frames and, with sound, an "auds" stream of 16-bit
// PCM), the "movi" list with each frame followed by its share of the sound, and an "idx1"
// index. Every movie of the project's tests and demo is made here.

#include <cstdint>
#include <string>
#include <vector>

namespace moviewriter {

struct Movie {
  int width = 64;
  int height = 48;
  int bits = 24;             // 24 or 32
  uint32_t frameMs = 100;    // how long each frame shows
  // Each frame's pixels: width x height, top row first, 0x00RRGGBB.
  std::vector<std::vector<uint32_t>> frames;
  // Interleaved 16-bit samples; none for a movie without sound.
  uint32_t audioRate = 22050;
  int audioChannels = 1;
  std::vector<int16_t> audio;
};

// A frame of one colour, or of two: `top` over the upper half, `bottom` over the rest.
std::vector<uint32_t> SolidFrame(int width, int height, uint32_t top, uint32_t bottom);

// The bytes of the AVI file; empty when the movie cannot be written (no frames, a size outside
// 1..4096, bits other than 24 or 32, a frame of the wrong size, a bad sound format).
std::vector<uint8_t> AviBytes(const Movie& movie);

}  // namespace moviewriter
