#pragma once
// Which keys and mouse buttons are held, and which were released since the last clear, indexed by
// Windows virtual-key code (the left button is 1, the right button 2); and the poll that every
// waiting loop asks whether the player wants to advance.

#include <cstdint>
#include <functional>

class CInputState {
 public:
  // Physical state right now ("held" = the key or button is down at this moment). The default
  // asks the platform; tests put in their own.
  using HeldNowFn = std::function<bool(int virtualKey)>;

  CInputState();
  virtual ~CInputState() = default;

  void KeyDown(uint32_t code);
  void KeyUp(uint32_t code);
  void Clear();
  void ReleaseStuckButtons();
  uint8_t PollAdvanceInput();

  bool IsDown(uint32_t code) const { return Test(Down, code); }
  bool IsReleased(uint32_t code) const { return Test(Released, code); }

  void SetHeldNowSource(HeldNowFn fn) { heldNow_ = std::move(fn); }

  uint32_t Down[8] = {};
  uint32_t Released[8] = {};

 private:
  static bool Test(const uint32_t* set, uint32_t code) {
    code &= 0xFF;
    return (set[code >> 5] >> (code & 31)) & 1u;
  }
  static void Set(uint32_t* set, uint32_t code) {
    code &= 0xFF;
    set[code >> 5] |= 1u << (code & 31);
  }
  static void Reset(uint32_t* set, uint32_t code) {
    code &= 0xFF;
    set[code >> 5] &= ~(1u << (code & 31));
  }
  bool HeldNow(int vk) const { return heldNow_ && heldNow_(vk); }
  HeldNowFn heldNow_;
};

extern CInputState* g_inputState;
