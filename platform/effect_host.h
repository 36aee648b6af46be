#pragma once
// The effect host: how a blocking fade or transition loop reaches the outside world.
//
// Effect loops run inside the command that started them. Each frame they read the clock, ask
// whether the player wants to advance, draw into the canvas and present a rectangle, and let the
// sound keep going. They do all of it through this interface, so the same loop runs on the real
// window and on the headless backend, where every clock read and input poll moves the virtual
// clock on by a set step and timing rules are testable without real time.

#include <cstdint>
#include <functional>

#include "platform/bitmap.h"

namespace plat {

class Window;

class EffectHost {
 public:
  virtual ~EffectHost() = default;
  // The millisecond clock (the game clock when the engine supplies one).
  virtual uint32_t Now() = 0;
  // True when the player asks to advance (pumps events without dispatching them).
  virtual bool PollAdvance() = 0;
  // Shows a rectangle of the canvas as it stands.
  virtual void Present(const Rect& rect) = 0;
  // Composes the rectangle from the engine's pages into the canvas and shows it.
  virtual void Repaint(const Rect& rect) = 0;
  // Lets the sound side do its periodic work.
  virtual void TickSound() = 0;
};

// The platform's host: clock, event pumping and present from the platform; the engine supplies
// its parts as functions. On the headless backend Now and PollAdvance advance the virtual clock by
// HeadlessOptions::msPerEffectCall before they answer.
class PlatformEffectHost : public EffectHost {
 public:
  explicit PlatformEffectHost(Window* window = nullptr) : window_(window) {}

  // Clock source; default plat::TimeMs().
  std::function<uint32_t()> clock;
  // Advance test run after events were pumped; default: none (never advances).
  std::function<bool()> advance;
  // Repaint; default: present the rectangle as it stands.
  std::function<void(const Rect&)> repaint;
  // Sound tick; default: nothing.
  std::function<void()> soundTick;

  uint32_t Now() override;
  bool PollAdvance() override;
  void Present(const Rect& rect) override;
  void Repaint(const Rect& rect) override;
  void TickSound() override;

  void SetWindow(Window* window) { window_ = window; }

 private:
  Window* window_;
};

}  // namespace plat
