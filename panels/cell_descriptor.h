#pragma once
// The panels' blit record and the record from which a screen composes the looks of one button.

#include <array>
#include <cstdint>

// What to copy where: mode 0 a plain copy (with the alpha plane when both surfaces have one),
// mode 1 blended through the source's alpha plane; the destination point; the rectangle of the
// source slot's surface.
struct CellDescriptor {
  int32_t mode = 0;
  int32_t destX = 0;
  int32_t destY = 0;
  int32_t srcX = 0;
  int32_t srcY = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t sourceSlot = 0;
};

// Where one look of a button comes from: the background slot behind it (-1 none), the picture
// slot and the cell of that picture; `set` once the look has been given.
struct ButtonLookSource {
  int32_t backgroundSlot = -1;
  int32_t pictureSlot = 0;
  int32_t cell = 0;
  uint8_t set = 0;
};

enum ButtonLook : int32_t { LookNormal = 0, LookHover = 1, LookPressed = 2, LookDisabled = 3 };

struct ButtonStateImages {
  static constexpr int32_t kLooks = 4;
  // The composed looks, indexed by ButtonLook, ready to be drawn at the button's place.
  std::array<CellDescriptor, kLooks> looks{};
  std::array<ButtonLookSource, kLooks> sources{};
};
