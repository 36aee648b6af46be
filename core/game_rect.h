#pragma once
// Rectangles and their arithmetic, in client or page coordinates (right and bottom exclusive).
// Sums saturate instead of wrapping: sizes and positions come from scripts and files.

#include <algorithm>
#include <cstdint>

struct GameRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

namespace rectutil {

inline int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// (x, y, x + width, y + height), saturated instead of wrapping.
inline GameRect FromSize(int32_t x, int32_t y, int32_t width, int32_t height) {
  return {x, y, Saturate(int64_t{x} + width), Saturate(int64_t{y} + height)};
}

inline GameRect Normalized(const GameRect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

inline bool IsEmpty(const GameRect& r) { return r.right <= r.left || r.bottom <= r.top; }

inline bool Equal(const GameRect& a, const GameRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// All zeros when empty.
inline GameRect Intersect(const GameRect& a, const GameRect& b) {
  GameRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
  if (IsEmpty(r)) return {};
  return r;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline GameRect Union(const GameRect& a, const GameRect& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

inline GameRect Offset(const GameRect& r, int32_t dx, int32_t dy) {
  return {Saturate(int64_t{r.left} + dx), Saturate(int64_t{r.top} + dy),
          Saturate(int64_t{r.right} + dx), Saturate(int64_t{r.bottom} + dy)};
}

}  // namespace rectutil
