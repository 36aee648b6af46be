#pragma once
// The root of every menu-like thing the player sees: the message windows and the system screens.
// One state machine, a fixed table of virtual operations, up to 64 buttons found through an
// 800 x 600 hit mask (rectangles as a fallback), keyboard focus moved through a neighbour table,
// a dirty rectangle handed to the main window's repaint once per Flush, 32 surface slots, 32
// moving pictures and six remembered sound names. Beside them the helpers with which screens
// build themselves: surfaces and pictures bound to slots, hit masks, blits of rectangles and
// picture cells, the composed looks of buttons, captions, fades and moving pictures, the
// feedback sounds and the voice test, and the save slots' time stamps and texts.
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
#include <optional>
#include <string>
#include <vector>

#include "core/game_rect.h"
#include "graphics/surface.h"
#include "panels/cell_descriptor.h"

class CAudioDevice;
class CDataSetBase;
class CEntryFile;
class CSoundManager;
class PanelHost;
struct SaveTime;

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
  // Grows the dirty rectangle (client coordinates) and sets the dirty flag; ExtendDirty leaves
  // the flag as it is.
  void AddDirty(const GameRect& rect);
  void ExtendDirty(const GameRect& rect);
  // The hit mask: 800 x 600 bytes, row-major, byte = button index, 255 = none; empty for none
  // (a mask of another size is refused).
  bool SetHitMask(std::vector<uint8_t> mask);
  const uint8_t* HitMask() const { return m_hitMask.empty() ? nullptr : m_hitMask.data(); }
  PanelHost& Host() const { return *m_host; }

  // Keyboard: neighbour table entry n (0..63), the button the keys start from, and the main
  // window's menu-allowed byte.
  bool SetNavigation(int32_t n, int32_t up, int32_t down, int32_t left, int32_t right,
                     int32_t secondUp, int32_t secondDown, int32_t secondLeft,
                     int32_t secondRight);
  bool SetDefaultButton(int32_t button);
  void SetMenuAllowed(uint8_t value);

  // ---- Surface slots (panels/panel_slots.cpp) ----------------------------------------------
  // Slots are 0..31. An invalid slot number, an empty slot or a missing argument makes an
  // operation do nothing and answer false. Slot 0 is by convention bound to the screen canvas.
  //
  // A new 32-bit surface with an alpha plane, transparent black (owned).
  bool CreateSurface(int32_t slot, int32_t width, int32_t height);
  // kind 0 the screen canvas, 1 the thumbnail sheet, 2 a new snapshot of the display with the
  // message windows (owned), 3 message window 0's picture, 4..11 pages 0..7.
  bool BindAppSurface(int32_t slot, int32_t kind);
  // A surface of the caller's, never deleted by the panel.
  bool BindSurface(int32_t slot, CSurface* surface);
  // A picture of the picture set (owned); a picture that cannot be loaded shows
  // "%s の読み込みに失敗しました。".
  bool LoadPicture(int32_t slot, const char* name);
  // CSurface::Fill of the slot's surface.
  bool FillSlot(int32_t slot, uint8_t blue, uint8_t green, uint8_t red, uint8_t fourth);
  // The surface in a slot (null for an empty slot or a number outside 0..31).
  CSurface* SlotSurface(int32_t slot) const;
  // A slot whose drawing reaches the screen (bound to the canvas or to window 0's picture).
  bool IsOnScreen(int32_t slot) const;

  // ---- Hit mask (panels/panel_slots.cpp) ---------------------------------------------------
  // The palette indices of a GGD picture as an 800 x 600 byte map: rows and columns beyond the
  // picture stay 0, those beyond the map are dropped. Empty when there is no name or picture.
  std::vector<uint8_t> LoadMask(const char* name);
  bool LoadHitMask(const char* name);
  // Every byte of the hit mask 255 (NoButton), making it first when there is none.
  void ClearHitMask();

  // ---- Blits and cells (panels/panel_draw.cpp) -----------------------------------------------
  // The source rectangle of one slot to (tx, ty) of another: mode 0 a copy (with the alpha
  // plane when both surfaces have one), mode 1 blended through the source's alpha plane (a copy
  // without one); any other mode draws nothing. The dirty rectangle grows when the target is on
  // screen. True when something was drawn.
  bool Blit(int32_t mode, int32_t sourceSlot, int32_t x, int32_t y, int32_t width, int32_t height,
            int32_t targetSlot, int32_t tx, int32_t ty);
  bool BlitCell(int32_t targetSlot, const CellDescriptor& cell);
  bool BlitCellAt(const CellDescriptor& cell, int32_t targetSlot, int32_t x, int32_t y);
  bool BlitPoints(int32_t mode, int32_t sourceSlot, SurfacePoint source, SurfacePoint size,
                  int32_t targetSlot, int32_t x, int32_t y);
  // Cell `number` of the source slot's picture at its own screen position.
  bool DrawCell(int32_t targetSlot, int32_t mode, int32_t sourceSlot, int32_t number);
  // The source rectangle reduced to target width x target height at (tx, ty); the dirty
  // rectangle is left alone.
  bool BlitScaled(int32_t sourceSlot, int32_t x, int32_t y, int32_t width, int32_t height,
                  int32_t targetSlot, int32_t tx, int32_t ty, int32_t targetWidth,
                  int32_t targetHeight);
  // Picture cell `number` of slot 1..31 as a descriptor (mode 0, the slot as its source): its
  // screen position, its rectangle in the picture. A number the picture has no cell for gives an
  // empty rectangle. False, and `cell` untouched, for slot 0 or an empty slot.
  bool GetCell(CellDescriptor& cell, int32_t slot, int32_t number) const;
  bool GetCellAndSet(CellDescriptor& cell, int32_t mode, int32_t slot, int32_t number) const;
  static void SetPart(CellDescriptor& cell, int32_t mode, int32_t sourceSlot, int32_t srcX,
                      int32_t srcY, int32_t width, int32_t height, int32_t destX, int32_t destY);
  static void FillCellFromPoints(CellDescriptor& cell, int32_t mode, int32_t sourceSlot,
                                 SurfacePoint source, SurfacePoint size, SurfacePoint dest);

  // ---- Button looks (panels/panel_draw.cpp) --------------------------------------------------
  // The looks whose cell is not -1 take (background slot, picture slot, cell) and are set.
  bool SetButtonImages(ButtonStateImages& record, int32_t backgroundSlot, int32_t pictureSlot,
                       int32_t normalCell, int32_t hoverCell, int32_t pressedCell,
                       int32_t disabledCell);
  bool SetButtonImagesAt(ButtonStateImages& record,
                         const std::array<ButtonLookSource, ButtonStateImages::kLooks>& looks);
  // Composes the set looks of one button side by side in a row of the work slot, below the rows
  // of the buttons composed before it (each over its background when it has one), and points
  // the record's looks at them. False when a copy draws nothing.
  bool DrawFourParts(int32_t workSlot, ButtonStateImages& record);

  // ---- Text and fading (panels/panel_draw.cpp) ----------------------------------------------
  // Code page 932 text in the current language's font; colour 0x00RRGGBB, `spacing` pixels after
  // each character. The area drawn joins the dirty rectangle, which is repainted by the next
  // Flush after a blit onto the screen.
  bool DrawText(int32_t slot, int32_t x, int32_t y, const char* text, int32_t spacing,
                int32_t height, uint32_t colour, bool bold);
  // A rectangle of the slot onto the screen at (tx, ty): cross-faded over the duration scaled by
  // the effect speed (blocking), or copied into slot 0 at once.
  bool FadeFromSlot(int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height, int32_t tx,
                    int32_t ty, uint32_t duration, int32_t noSkip);
  // (100 - effect speed) x duration / 100, the stored speed byte held to 0..100.
  uint32_t ScaleByEffectSpeed(uint32_t duration) const;

  // ---- Motion sprites (panels/panel_motion.cpp) ---------------------------------------------
  // A rectangle of the slot moves over the screen canvas from one point to another in
  // `duration` ms, starting `delay` ms after the panel's current tick. False when all 32 sprites
  // move, without a canvas, or when the background under the path cannot be kept.
  bool StartMotion(int32_t slot, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                   int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t duration,
                   int32_t delay);
  bool StartMotion(int32_t slot, const SurfacePoint* source, const SurfacePoint* size,
                   const SurfacePoint* from, const SurfacePoint* to, int32_t duration,
                   int32_t delay);
  // One step of every sprite at the panel's tick; the motion phase ends when none still moves.
  void UpdateMotions();
  // Every sprite at its end point at once.
  void FinishMotions();
  void StopMotion(int32_t n);
  // The first sprite that does not move, or 255.
  int32_t FindFreeMotion() const;

  // ---- Sounds (panels/panel_sound.cpp) ------------------------------------------------------
  // Panel channel n (0..5) is sound channel 35 + n. Every play takes a respect-mute flag (with
  // sound effects muted nothing plays and the answer is true) and a volume 0..255 (-1: the
  // stored effect volume, the voice volume for channel 40). False without sound or a name.
  // A sound of "SE" on channel 35; a missing or unreadable file shows its message.
  bool PlaySound(const char* name, bool respectMute, int32_t volume);
  // The same on channel 35 + n; the sound last loaded there under the same name is played
  // again without reading the file.
  bool PlaySoundOnChannel(int32_t n, const char* name, bool respectMute, int32_t volume);
  // A voice of "VOICE" (".ogg" when the name has none) on channel 40.
  bool PlayVoice(const char* name, bool respectMute, int32_t volume);
  // One of the numbered voices name1..nameN (N = GameSettings::VoiceTestCount), starting at a
  // number taken from the time, else the plain name, on channel 40.
  bool PlayVoiceTest(const char* name, bool respectMute, int32_t volume);
  bool StopChannel(int32_t n);
  // Live volume and mute changes of the settings screen; true, and nothing done, without sound.
  bool SetSoundVolume(int32_t volume);
  bool SetMusicVolume(int32_t volume);
  bool SetVoiceVolume(int32_t volume);
  bool MuteSound(bool on);
  bool MuteMusic(bool on);
  bool MuteVoice(bool on);

  // ---- Save slots and the backlog (panels/panel_save_slots.cpp) ------------------------------
  // Slot 0..59, or -1 for the running game. False for an empty slot or another number, with the
  // output untouched.
  bool GetSlotDate(int32_t slot, SaveTime& time);
  // The slot's save title and last message text (code page 932, at most 79 bytes, never ending
  // inside a two-byte character).
  bool GetSlotTitle(int32_t slot, std::string& text);
  bool GetSlotText(int32_t slot, std::string& text);
  // Backlog entry `entry` of the current page into the slot's surface (height, colours as
  // 0x00RRGGBB, gap between lines).
  bool DrawBacklogEntry(int32_t entry, int32_t x, int32_t y, int32_t slot, int32_t height,
                        uint32_t textColour, uint32_t shadowColour, int32_t unused, int32_t gap);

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
  // Deletes what the panel owns in the slot (its own surfaces and snapshots) and empties it.
  void DropSlot(int32_t slot);
  // One copy of a surface rectangle into another in a blit mode, the dirty rectangle grown when
  // `onScreen`; true when something was drawn.
  bool DrawSurface(int32_t mode, const CSurface& source, const GameRect& rect, CSurface& target,
                   SurfacePoint at, bool onScreen);
  // The slot texts' string at `offset` (0 or 80) of slot -1 or a used slot.
  bool GetSlotString(int32_t slot, size_t offset, std::string& text);
  // The main window's channel manager, null without sound.
  CSoundManager* SoundManager() const;
  // The answer of a play that cannot or need not go on (false without sound or a name, true
  // while sound effects are muted and the mute is respected); else the device and manager.
  std::optional<bool> PlayRefused(const char* name, bool respectMute, CAudioDevice*& device,
                                  CSoundManager*& manager) const;
  // The open entry of a data set loaded into a channel and released; a sound that does not load
  // shows `failure`.
  bool LoadChannel(CAudioDevice& device, CDataSetBase& set, CEntryFile& file, int channel,
                   const char* failure);
  // Volume (-1: the stored one) and play, once, without waiting; true.
  bool StartChannel(CSoundManager& manager, int channel, int32_t volume);

  PanelHost* m_host;
};
