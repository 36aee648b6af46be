#pragma once
// The root of every menu-like thing the player sees: the message windows and the system screens.
// One state machine, a fixed table of virtual operations, up to 64 buttons found through an
// 800 x 600 hit mask (rectangles as a fallback), keyboard focus moved through a neighbour table,
// a dirty rectangle handed to the main window's repaint once per Flush, 32 surface slots, 32
// moving pictures and six remembered sound names.
//
// Owners drive a panel: ResetPointer and Open (or the panel's own opener), Update once per
// periodic update (false once the panel is Closed), and every mouse and key message of the main
// window while the panel is on top. Buttons act when the left button goes down; while any key is
// held mouse presses are ignored and Enter acts once per press.
//
// The virtual operations are declared in their fixed slot order (0..54).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/game_rect.h"
#include "graphics/surface.h"

class PanelHost;

enum PanelState : int32_t {
  Closed = 0,
  Opening = 2,
  Running = 3,
  Closing = 4,
  CloseRequested = 5,
};

// "None" for every button field, and the answer of a hit test or filter that finds nothing.
constexpr int32_t NoButton = 255;

struct PanelButton {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  uint16_t enabled = 0;
};

// Neighbours of one button for the arrow keys; the second set is used while the first target is
// refused. Bytes hold button indices 0..63 or NoButton.
struct NavigationEntry {
  uint8_t up = 0;
  uint8_t down = 0;
  uint8_t left = 0;
  uint8_t right = 0;
  uint8_t secondUp = 0;
  uint8_t secondDown = 0;
  uint8_t secondLeft = 0;
  uint8_t secondRight = 0;
  uint8_t valid = 0;
};

struct SurfaceSlot {
  // Tag -1: owned by the panel; 0..11: obtained from the application by kind (2, a snapshot made
  // for this panel, is deleted like an owned one); 13: handed in by the caller.
  static constexpr int32_t kOwned = -1;
  static constexpr int32_t kSnapshot = 2;
  static constexpr int32_t kCaller = 13;
  CSurface* surface = nullptr;
  int32_t tag = kOwned;
};

struct MotionSprite {
  int32_t sourceSlot = 0;
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  int32_t sourceWidth = 0;
  int32_t sourceHeight = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t travelX = 0;
  int32_t travelY = 0;
  int32_t startX = 0;
  int32_t startY = 0;
  int32_t endX = 0;
  int32_t endY = 0;
  int32_t currentX = 0;
  int32_t currentY = 0;
  int32_t duration = 0;
  int32_t startTime = 0;
  CSurface* temporary = nullptr;  // owned: the background kept under the sprite's path
  uint8_t active = 0;
};

class CPanel {
 public:
  static constexpr int32_t kButtonCount = 64;
  static constexpr int32_t kMaskWidth = 800;
  static constexpr int32_t kMaskHeight = 600;
  static constexpr int32_t kNameCount = 32;
  static constexpr int32_t kSlotCount = 32;
  static constexpr int32_t kSpriteCount = 32;
  static constexpr int32_t kSoundNameCount = 6;
  static constexpr size_t kSoundNameBytes = 260;
  static constexpr GameRect kEmptyDirty{800, 600, 0, 0};

  // `host` is not owned and outlives the panel.
  explicit CPanel(PanelHost& host);
  CPanel(const CPanel&) = delete;
  CPanel& operator=(const CPanel&) = delete;

  // ---- The virtual operations, slot 0 to 54 -------------------------------------------------
  virtual ~CPanel();                                                                    // 0
  virtual void Reset();                                                                 // 1
  virtual bool OpenWithArgument(int32_t argument);                                      // 2
  virtual bool Open();                                                                  // 3
  virtual bool Update(uint32_t tick, const SurfacePoint* point);                        // 4
  virtual bool AfterGameLoaded();                                                       // 5
  virtual void OnOpening();                                                             // 6
  virtual void OnRunning();                                                             // 7
  virtual void OnClosing();                                                             // 8
  virtual void OnCloseRequested();                                                      // 9
  virtual bool Flush();                                                                 // 10
  virtual void ResetPointer(const SurfacePoint* point);                                 // 11
  virtual int32_t HitTest(const SurfacePoint* point);                                   // 12
  virtual void Navigate(uint32_t vk);                                                   // 13
  virtual int32_t FilterButton(int32_t button);                                         // 14
  virtual void OnLButtonDown(uint32_t flags, const SurfacePoint* point);                // 15
  virtual void OnLButtonUp(uint32_t flags, const SurfacePoint* point);                  // 16
  virtual void OnRButtonDown(uint32_t flags, const SurfacePoint* point);                // 17
  virtual void OnRButtonUp(uint32_t flags, const SurfacePoint* point);                  // 18
  virtual void OnMButtonDown(uint32_t flags, const SurfacePoint* point);                // 19
  virtual void OnMButtonUp(uint32_t flags, const SurfacePoint* point);                  // 20
  virtual void OnMouseMove(uint32_t flags, const SurfacePoint* point);                  // 21
  virtual void OnMouseWheel(uint32_t flags, int32_t delta, const SurfacePoint* point);  // 22
  virtual void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags);                 // 23
  virtual void OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags);                   // 24
  virtual void OnEscapePressed(uint32_t vk, uint32_t repeat, uint32_t flags);           // 25
  virtual void OnEscapeReleased(uint32_t vk, uint32_t repeat, uint32_t flags);          // 26
  virtual void OnUpPressed(uint32_t vk, uint32_t repeat, uint32_t flags);               // 27
  virtual void OnDownPressed(uint32_t vk, uint32_t repeat, uint32_t flags);             // 28
  virtual void OnLeftPressed(uint32_t vk, uint32_t repeat, uint32_t flags);             // 29
  virtual void OnRightPressed(uint32_t vk, uint32_t repeat, uint32_t flags);            // 30
  virtual void OnEnterPressed(uint32_t vk, uint32_t repeat, uint32_t flags);            // 31
  virtual void OnEnterReleased(uint32_t vk, uint32_t repeat, uint32_t flags);           // 32
  virtual void OnPageUpPressed(uint32_t vk, uint32_t repeat, uint32_t flags);           // 33
  virtual void OnPageUpReleased(uint32_t vk, uint32_t repeat, uint32_t flags);          // 34
  virtual void OnPageDownPressed(uint32_t vk, uint32_t repeat, uint32_t flags);         // 35
  virtual void OnPageDownReleased(uint32_t vk, uint32_t repeat, uint32_t flags);        // 36
  virtual void OnF4Released(uint32_t vk, uint32_t repeat, uint32_t flags);              // 37
  virtual void OnTabPressed(uint32_t vk, uint32_t repeat, uint32_t flags);              // 38
  virtual void OnControlPressed(uint32_t vk, uint32_t repeat, uint32_t flags);          // 39
  virtual void OnHomePressed(uint32_t vk, uint32_t repeat, uint32_t flags);             // 40
  virtual void OnEndPressed(uint32_t vk, uint32_t repeat, uint32_t flags);              // 41
  virtual void OnUpReleased(uint32_t vk, uint32_t repeat, uint32_t flags);              // 42
  virtual void OnDownReleased(uint32_t vk, uint32_t repeat, uint32_t flags);            // 43
  virtual void OnLeftReleased(uint32_t vk, uint32_t repeat, uint32_t flags);            // 44
  virtual void OnRightReleased(uint32_t vk, uint32_t repeat, uint32_t flags);           // 45
  virtual void OnTabReleased(uint32_t vk, uint32_t repeat, uint32_t flags);             // 46
  virtual void OnControlReleased(uint32_t vk, uint32_t repeat, uint32_t flags);         // 47
  virtual void OnHomeReleased(uint32_t vk, uint32_t repeat, uint32_t flags);            // 48
  virtual void OnEndReleased(uint32_t vk, uint32_t repeat, uint32_t flags);             // 49
  virtual void OnButton(int32_t button);                                                // 50
  virtual void DrawButtonNormal(int32_t button, int32_t sound);                         // 51
  virtual void DrawButtonHover(int32_t button, int32_t sound);                          // 52
  virtual void DrawButtonPressed(int32_t button, int32_t sound);                        // 53
  // 54: an operation of two arguments that no panel overrides or calls.
  virtual void Unused54(int32_t, int32_t);

  // ---- Non-virtual members -----------------------------------------------------------------
  // Index 0..31 and a text, else nothing: the owned name at the index becomes a copy of it.
  void SetName(int32_t index, const char* text);
  const char* Name(int32_t index) const;
  // Grows the dirty rectangle (client coordinates) and sets the dirty flag.
  void AddDirty(const GameRect& rect);
  // The hit mask: 800 x 600 bytes, row-major, byte = button index, 255 = none; empty for none
  // (a mask of another size is refused).
  bool SetHitMask(std::vector<uint8_t> mask);
  const uint8_t* HitMask() const { return m_hitMask.empty() ? nullptr : m_hitMask.data(); }
  PanelHost& Host() const { return *m_host; }

  // ---- Members, in order -----------------------------------------------------------------
  uint8_t m_active = 0;
  PanelState m_state = Closed;
  int32_t m_hovered = NoButton;
  int32_t m_focus = NoButton;
  int32_t m_pressed = NoButton;
  int32_t m_lastActivated = NoButton;
  int32_t m_lastPointerX = 0;
  int32_t m_lastPointerY = 0;
  uint32_t m_tick = 0;
  std::vector<uint8_t> m_hitMask;
  std::array<PanelButton, kButtonCount> m_buttons{};
  std::array<NavigationEntry, kButtonCount> m_navigation{};
  int32_t m_defaultButton = 0;
  uint8_t m_leftHeld = 0;
  uint8_t m_rightHeld = 0;
  uint8_t m_keyHeld = 0;
  GameRect m_dirty = kEmptyDirty;
  uint8_t m_dirtyFlag = 0;
  uint8_t m_inactive = 1;
  int32_t m_savedCursor = -1;
  uint8_t m_savedMenuByte = 0;
  uint8_t m_savedWindowState = 0;
  std::array<int32_t, 4> m_lookRows{};
  std::array<std::unique_ptr<std::string>, kNameCount> m_names;
  std::array<SurfaceSlot, kSlotCount> m_slots{};
  std::array<MotionSprite, kSpriteCount> m_sprites{};
  uint8_t m_motionPhase = 0;
  int32_t m_layoutWidth = 0;
  int32_t m_layoutHeight = 0;
  std::array<std::string, kSoundNameCount> m_soundNames;

 protected:
  // Mouse operations 15 and 16 act only in these conditions, 17 and 21 in theirs.
  bool Acts() const { return m_active == 1 && (m_state == Running || m_state == Closing); }
  // The neighbour of a button in an arrow key's direction (second: the onward one).
  uint8_t Neighbour(int32_t button, uint32_t vk, bool second) const;

 private:
  PanelHost* m_host;
};
