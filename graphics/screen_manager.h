#pragma once
// The one object through which everything is drawn by page number: the 128 pages, the display
// page and its scroll offset, the work surface in which every paint composes the picture, the
// page operations of the display commands, the blocking fades and transitions, the thumbnails
// and the snapshot used by the system screens.
//
// Page numbers are 0..127 everywhere; any other number (negative included) names no page and the
// operation does nothing (0 or false where it has a result).
//
// "Device context" in this engine is the window canvas (plat::Canvas): the persistent 800 x 600
// picture of the window. Drawing into it never blocks; the effect loops present it through the
// effect host every frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/backlog_line.h"
#include "core/game_rect.h"
#include "graphics/graphics_op_log.h"
#include "graphics/message_window_set_base.h"
#include "core/idle_deadline.h"
#include "graphics/screen_host.h"
#include "graphics/surface.h"
#include "graphics/text_font_cache.h"

class CFrameAnimPlayer;
class CTransitionEffect;
struct TransitionParams;
namespace fade_blend {
class Picture;
}
namespace rule_frame {
class Frames;
}
namespace plat {
class Canvas;
class EffectHost;
class PlatformEffectHost;
}  // namespace plat

// Fills a canvas rectangle (window coordinates) with black.
void FillCanvasBlack(plat::Canvas& dc, const GameRect& windowRect);

// A point in page or window coordinates.
using ScreenPoint = SurfacePoint;

// The client rectangle {0, 0, 800, 600}; repaints of the whole screen use it.
extern const GameRect ScreenRect;

// What the transition dispatcher prepares for the effect that runs: the clipped source rectangle,
// the destination point on the display page, pixel addresses and strides. Valid during one call.
struct TransitionScratch {
  int32_t srcPage = 0;
  int32_t srcLeft = 0;
  int32_t srcTop = 0;
  int32_t srcRight = 0;
  int32_t srcBottom = 0;
  int32_t dstX = 0;
  int32_t dstY = 0;
  const uint8_t* srcPixels = nullptr;  // source pixel at the rectangle's top-left
  uint8_t* dstPixels = nullptr;        // display page pixel at the destination point
  int32_t width = 0;
  int32_t height = 0;
  int32_t srcStride = 0;  // bytes per source row
  int32_t dstStride = 0;  // bytes per display page row
  uint8_t srcBytesPerPixel = 4;  // 1 for an 8-bit source, else 4
};

// The scroll view's state (see BeginScrollView).
struct ScrollViewState {
  uint8_t skipRequested = 0;  // the first right-button request was made
  uint8_t dragging = 0;       // the left button went down inside the view
  uint8_t page = 0;           // the page shown in the view
  uint8_t mode = 0;           // 0..5
  GameRect area;              // the part of the page the view may show
  GameRect window;            // where the view is shown, in window coordinates
  GameRect view;              // the part of the page shown now
  ScreenPoint start, end;     // the view's top-left corner in the page
  ScreenPoint lastMouse;      // window coordinates
  ScreenPoint travel;         // end - start
  int32_t viewWidth = 0, viewHeight = 0;
  uint32_t duration = 0, lastTime = 0, elapsed = 0;
  ScreenPoint moved;          // how far the view has moved from the start
};

// The shake's state (see BeginShake).
struct ShakeState {
  uint8_t active = 0;
  int32_t cycles = 0;
  int32_t xAmplitude = 0, yAmplitude = 0;
  int32_t duration = 0;
  uint32_t nextStep = 0;
  uint8_t phase = 0;       // 0 not yet moved, 1 shown moved by +amplitude, 2 by -amplitude
  int32_t steps = 0;       // completed cycles
  int32_t scrollX = 0, scrollY = 0;  // the last step's movement
  int32_t stripX = 0, stripY = 0;    // where the black strips uncovered by it begin
};

class CScreenManager {
 public:
  static constexpr int32_t kPageCount = 128;
  static constexpr int32_t kScreenWidth = 800;
  static constexpr int32_t kScreenHeight = 600;
  static constexpr int32_t kThumbnailWidth = 112;
  static constexpr int32_t kThumbnailHeight = 84;
  static constexpr size_t kThumbnailBytes = 112 * 84 * 3;  // 28,224

  // `mmx` is GameSettings::MmxPresent: it selects the vector paths of the blends.
  explicit CScreenManager(uint8_t mmx = 0);
  virtual ~CScreenManager();
  CScreenManager(const CScreenManager&) = delete;
  CScreenManager& operator=(const CScreenManager&) = delete;

  // True for 0..127.
  static bool IsPageNumber(int32_t page) { return page >= 0 && page < kPageCount; }

  // ---- Life cycle -------------------------------------------------------------------------
  // Pages 0 and 1 and the work surface (800 x 600, black, fourth byte 0); then the message
  // window set (made by the caller, since the windows live above graphics) and its eight
  // windows; when they cannot be made the set is dropped and the manager goes on without it.
  // 0 when a surface cannot be made.
  int CreateSurfaces(std::unique_ptr<CMessageWindowSetBase> windowSet = nullptr);
  // An 800 x 600 32-bit surface without a plane, black with fourth byte 0, as pages 0 and 1
  // start; null when it cannot be made.
  static std::unique_ptr<CSurface> MakeScreenSurface();

  // ---- Display ----------------------------------------------------------------------------
  void ShowPage(int32_t page, int32_t x, int32_t y);
  void HideDisplay();
  CSurface* GetDisplaySurface() const;
  int32_t GetDisplayPage() const { return m_displayPage; }
  bool IsDisplayShown() const { return m_displayShown != 0; }
  int32_t ScrollX() const { return m_scrollX; }
  int32_t ScrollY() const { return m_scrollY; }
  // The surface of a page, or null (no such page, or a number outside 0..127).
  CSurface* GetPage(int32_t page) const;

  // WM_PAINT: composes the update rectangle (null = the whole client area) into the canvas.
  void Paint(plat::Canvas& dc, const GameRect* update);
  // Composes the page rectangle of the display page (with the message windows) at the window
  // point of the canvas. While a transition runs the display page is blitted without them.
  void Present(plat::Canvas& dc, const GameRect& pageRect, ScreenPoint point);
  // What the screen shows in the window rectangle r, without the message windows, copied into
  // `target` at point (the skinned pop-up window draws what lies under it this way).
  void DrawScreenRect(const GameRect& r, CSurface& target, ScreenPoint point);

  // The frame-animation player's step (main loop; true when it flipped a frame) and the scroll
  // view or shake tick (periodic update).
  bool StepAnimation(uint32_t time);
  void Tick(uint32_t time);
  // When the step or the tick next has work (see core/idle_deadline.h): the running screen
  // fade at once, a moving scroll view when it has moved another pixel, a shake at its next
  // step; the animation adds its own once it exists.
  void AddIdleDeadlines(IdleDeadline& due) const;
  CFrameAnimPlayer& AnimPlayer() { return *m_animPlayer; }
  const CFrameAnimPlayer& AnimPlayer() const { return *m_animPlayer; }

  // ---- Page operations --------------------------------------------------------------------
  int CreatePage(int32_t page, int32_t width, int32_t height);
  void ClearPage(int32_t page, uint8_t blue, uint8_t green, uint8_t red);
  int LoadPicture(int32_t page, const std::string& name);
  void FillRect(int32_t page, uint8_t red, uint8_t green, uint8_t blue, int32_t x, int32_t y,
                int32_t width, int32_t height, bool invert);
  void CopyRect(int32_t srcPage, int32_t x, int32_t y, int32_t width, int32_t height,
                int32_t dstPage, int32_t dx, int32_t dy);
  void CopyRectAlpha(int32_t srcPage, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t dstPage, int32_t dx, int32_t dy);
  void BlendRect(int32_t srcPage, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t dstPage, int32_t dx, int32_t dy, int32_t opacity);
  void AlphaBlendRect(int32_t srcPage, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t dstPage, int32_t dx, int32_t dy, int32_t opacity);
  int StretchRect(int32_t mode, int32_t srcPage, const GameRect& srcRect, int32_t dstPage,
                  const GameRect& dstRect);
  // Copies into a page without logging or repainting; `out` receives the touched rectangle only
  // when the page is the shown display page (else it is zeroed). `out` may be null.
  void CopyIntoPage(int32_t page, ScreenPoint point, const CSurface* source,
                    const GameRect& srcRect, GameRect* out);
  void CopyIntoPageWithPlane(int32_t page, ScreenPoint point, const CSurface* source,
                             const GameRect& srcRect);
  // The pixel work of the two blends (also used by the operation log's replay). False when a
  // surface is missing or 8-bit. `touched` and `srcOut` may be null.
  bool BlendSurfaces(const CSurface* source, int32_t x, int32_t y, int32_t width, int32_t height,
                     CSurface* dest, int32_t dx, int32_t dy, int32_t opacity, GameRect* touched,
                     GameRect* srcOut);
  bool AlphaBlendSurfaces(const CSurface* source, int32_t x, int32_t y, int32_t width,
                          int32_t height, CSurface* dest, int32_t dx, int32_t dy,
                          int32_t opacity, GameRect* touched, GameRect* srcOut);

  // ---- Thumbnails, snapshot, save data ----------------------------------------------------
  // `buffer` holds kThumbnailBytes; page -1 is the display page.
  void MakeThumbnail(uint8_t* buffer, int32_t page);
  void MakeThumbnailOf(uint8_t* buffer, const CSurface* source);
  bool LoadSaveThumbnail(int32_t slot, int32_t page, int32_t x, int32_t y);
  // A new surface owned by the caller, or null.
  std::unique_ptr<CSurface> Snapshot();
  // The operation log's block (empty when the log has no records), and its replay after a load.
  std::vector<uint8_t> SaveGraphicsLog();
  void RestoreGraphicsLog(const uint8_t* block, size_t size);
  CGraphicsOpLog& OpLog() { return m_opLog; }
  const CGraphicsOpLog& OpLog() const { return m_opLog; }

  // ---- Text drawn into pages and surfaces (graphics/screen_manager_text.cpp) ---------------
  // Every call draws with the font of the current language's record at the text state's height
  // and style; none of them is recorded in the operation log.
  void SetFontHeight(int32_t height);  // kept when not above 0
  void SetFontStyle(bool bold, bool italic);
  void SetTextLayout(int32_t lineLength, int32_t firstIndentedLine, int32_t indent, int32_t limit,
                     int32_t smooth);
  // The rich-text program of `length` bytes (graphics/rich_text.h) at (x, y) of a page; no byte
  // past `length` is read.
  void DrawRichText(int32_t page, int32_t x, int32_t y, const uint8_t* text, size_t length);
  // A script variable as the digits of rich text, NUL-terminated: full-width (two bytes a
  // character) or half-width, at least `digits` (0..255) wide, padded with zeros or spaces.
  static constexpr size_t kFormattedVariableBytes = 2 * (1 + 255) + 1;
  void FormatVariable(int32_t index, int32_t digits, int32_t pad,
                      char (&buffer)[kFormattedVariableBytes], int32_t halfWidth);
  // A text (up to its first NUL) in lines of the wrapped-text layout, cut by bytes.
  void DrawWrappedText(int32_t page, int32_t x, int32_t y, std::string_view text);
  // A NUL-terminated text on any surface (the panels' captions): colour 0x00RRGGBB, `spacing`
  // pixels after each character; `out` receives (x, y, x + height x bytes, y + height +
  // extraHeight). False when the surface, the text or `out` is missing.
  bool DrawTextOnSurface(CSurface* surface, int32_t x, int32_t y, const char* text, bool smooth,
                         GameRect* out, int32_t height, uint32_t colour, bool bold);
  bool DrawTextOnSurfaceStyled(CSurface* surface, int32_t x, int32_t y, const char* text,
                               bool smooth, GameRect* out, int32_t height, uint32_t colour,
                               int32_t spacing, int32_t extraHeight, bool bold);

  // ---- Scroll view and shake (advanced by Tick from the periodic update) -------------------
  // A window-sized part of a large page, moved from a start point to an end point over a time,
  // or dragged by the player. Rectangles in page and window pixels; false when there is nothing
  // to scroll (the command then completes at once), true when the view runs and will complete
  // the current script command when it ends.
  bool BeginScrollView(int32_t mode, int32_t page, const GameRect& area, const GameRect& view,
                       ScreenPoint start, ScreenPoint end, uint32_t duration);
  void TickScrollView(uint32_t time);
  void MoveScrollView(int32_t dx, int32_t dy, bool finish);
  // The player's right-button request.
  void SkipScrollView();
  // The left button went down at a window point: whether it lies in the view.
  bool OnScrollViewButtonDown(ScreenPoint point);
  // flags: the mouse message's MK_ bits.
  void OnScrollViewMouseMove(uint32_t flags, ScreenPoint point);
  bool IsScrollViewActive() const { return m_scrollViewActive != 0; }
  bool ScrollSkipRequested() const { return m_scroll.skipRequested != 0; }
  // The whole window shakes back and forth `cycles` times over `duration` ms; false when
  // refused (the command then completes at once), true when it runs and will complete it.
  bool BeginShake(int32_t cycles, int32_t xAmplitude, int32_t yAmplitude, int32_t duration);
  void TickShake(uint32_t time);
  bool IsShaking() const { return m_shake.active != 0; }

  // ---- Rule transitions (blocking) ----------------------------------------------------------
  // The window's area of the display page becomes `page` through the grey levels of a mask from
  // the data set "DATA" (type 0 soft, 1 hard, 2 soft edge; times already scaled by the caller).
  // Without a source page or a shown display page the script command is completed.
  void RuleTransition(int32_t type, int32_t page, int32_t duration, int32_t invert, int32_t edge,
                      const std::string& maskName);
  // The transition itself; false, and nothing drawn, when a surface, the mask or the type is
  // missing or wrong.
  bool RunRuleTransition(CSurface* target, int32_t type, CSurface* source, int32_t duration,
                         int32_t invert, int32_t edge, const std::string& maskName);
  // Nearest-neighbour scaling of the rectangle of a mask (rows of `stride` bytes) to
  // width x height bytes.
  static void ScaleMask(const uint8_t* source, uint8_t* destination, const GameRect& rect,
                        int32_t stride, int32_t width, int32_t height);

  // ---- Fades and cross-fades (blocking, drawn straight into the window) -------------------
  // page >= 0 fades page in from the colour; page < 0 fades the display page out to it.
  // Completes the current script command.
  void FadeColour(uint32_t duration, int32_t page, uint8_t red, uint8_t green, uint8_t blue);
  // The screen fade that the music fade-out runs beside. It does not block: it starts a fade
  // of the display page out to the colour that the main loop advances with StepScreenFade, with
  // the timing, input and end of the blocking fade. When it ends it repaints, records the fill
  // and clears the main window's fade-busy byte; it never completes the command itself.
  void FadeColourInThread(uint32_t duration, int32_t page, uint8_t red, uint8_t green,
                          uint8_t blue);
  // One step of the screen fade (main loop); true while it still runs.
  bool StepScreenFade();
  bool IsScreenFadeRunning() const;
  // Transition 17 (the dispatcher has prepared the scratch).
  void EffectCrossFade(plat::Canvas* dc, uint32_t duration);
  // A surface rectangle cross-fades over the system screens' canvas; false when nothing reached
  // the canvas (no source, canvas or shown page, or no memory for the fade).
  bool CrossFadeSurface(const CSurface* source, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t dstX, int32_t dstY, uint32_t duration, int32_t noSkip);

  // ---- Transitions ------------------------------------------------------------------------
  void Transition(int32_t srcPage, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dstX,
                  int32_t dstY, int32_t duration, int32_t p1, int32_t p2, int32_t p3, int32_t p4,
                  int32_t number);
  // The effects draw into the display page and present through `dc` (null: no window, the
  // pixels still change).
  void EffectDither(plat::Canvas* dc, uint32_t duration);
  void EffectWipeH(plat::Canvas* dc, uint32_t duration, int direction);
  void EffectWipeV(plat::Canvas* dc, uint32_t duration, int direction);
  void EffectSweepH(plat::Canvas* dc, uint32_t duration, int direction);
  void EffectSweepV(plat::Canvas* dc, uint32_t duration, int direction);
  // 9 and 11 (sample 0: the block's index pixel, 1: its centre) and 10 and 12. The vector
  // twins computed the same pixels, so one routine serves both.
  void EffectMosaicIn(plat::Canvas* dc, uint32_t duration, int32_t sample);
  void EffectMosaicOut(plat::Canvas* dc, uint32_t duration, int32_t sample);
  // 13 and 14 (rows / columns), 15 and 16 (opening from both ends).
  void EffectBlinds(plat::Canvas* dc, int32_t duration, int32_t period, int32_t step, bool rows);
  void EffectBlinds2(plat::Canvas* dc, int32_t duration, int32_t period, int32_t step, bool rows);
  // 22 to 25 (kind = number - 22) and 26, 27: effect objects over the whole display page.
  void RunSlideEffect(plat::Canvas* dc, uint32_t duration, int32_t kind);
  void RunWipeEffect(plat::Canvas* dc, uint32_t duration, int32_t p1, int32_t p2, int32_t p3,
                     int32_t p4, int flag);
  // Composes a display page rectangle at a window point (when there is a window) and shows it:
  // one frame of an effect.
  void PresentFrame(plat::Canvas* dc, const GameRect& pageRect, ScreenPoint point);

  // ---- The effect host ------------------------------------------------------------------
  // Every blocking effect reads the clock, polls skip input, presents and repaints through the
  // effect host (not owned). Without one, the platform's host on the main window, with the
  // input state's advance poll and the main window's repaint.
  void SetEffectHost(plat::EffectHost* host) { m_effectHost = host; }
  // While set, every frame an effect shows also runs the host's sound tick (the transitions that
  // run a music fade beside them).
  void SetSoundTickInEffects(bool on) { m_soundTickInEffects = on; }
  bool SoundTickInEffects() const { return m_soundTickInEffects; }
  plat::EffectHost& Host();
  uint32_t EffectNow();
  bool EffectSkip();
  // Shows a window rectangle of the canvas as it stands.
  void EffectPresent(const GameRect& windowRect);
  // Composes a window rectangle from the pages into the canvas and shows it.
  void EffectRepaint(const GameRect& windowRect);
  // Polls the effect clock until it is not below `deadline` (unsigned comparison).
  void WaitUntil(uint32_t deadline);
  // The frames of a cross-fade from `old` to `next` in `frame`, shown at `windowRect` of the
  // canvas, until the level reaches 255 or (when skippable) the player asks to advance.
  void RunCrossFadeFrames(CSurface& frame, const fade_blend::Picture& old, const fade_blend::Picture& next,
                          uint32_t duration, const GameRect& windowRect, plat::Canvas* dc, bool skippable);

  // ---- State the other parts read ---------------------------------------------------------
  bool IsTransitionRunning() const { return m_transitionRunning != 0; }
  const TransitionScratch& Scratch() const { return m_scratch; }
  const CSurface* FadeOverlay() const { return m_overlay.get(); }
  const GameRect& FadeOverlayRect() const { return m_overlayRect; }
  CMessageWindowSetBase* MessageWindowSet() const { return m_windowSet.get(); }

  // ---- Message windows (graphics/screen_manager_windows.cpp) ------------------------------
  // Each forwards to the window set with the same arguments; without the set it does nothing
  // and answers false, 0 or null. Window numbers are 0..7.
  void SlideHideMessageWindow(int32_t window, int32_t hide);
  void SlideHideAllMessageWindows(int32_t hide);
  uint8_t GetMessageWindowVisibility(int32_t window);
  // 1 as soon as a window is visible; else 2 when one is hidden by the player; else 0.
  uint8_t GetMessageWindowsVisibility();
  void MessageWindowsMouseDown(uint32_t keyFlags, ScreenPoint point);
  void MessageWindowsMouseUp(uint32_t keyFlags, ScreenPoint point);
  void MessageWindowsMouseMove(uint32_t keyFlags, ScreenPoint point);
  void UpdateMessageWindows();
  bool IsMessageWaitingForClick();
  int32_t GetShownTextLength();
  void SetShownTextLength(int32_t value);
  void StopMessageWaiting();
  void MoveMessageWindow(int32_t window, int32_t x, int32_t y);
  bool LoadMessageWindow(int32_t window, const std::array<std::string, 6>& names);
  // At most 255 bytes of the text are kept.
  void SetMessageString(int32_t window, int32_t slot, const uint8_t* bytes, size_t length);
  void SetMessageTypingDelay(int32_t window, int32_t delay);
  void SetMessageFontSize(int32_t window, int32_t size);
  void SetMessageFontStyle(int32_t window, uint8_t bits);
  void OpenMessageWindow(int32_t window);
  void OpenChoiceWindow(int32_t window, int32_t count, uint8_t flags);
  void CloseMessageWindow(int32_t window);
  void CloseChoiceMode(int32_t window);
  void CloseAllMessageWindows();
  void CloseAllChoiceModes();
  void StartMessageText(int32_t window, const uint8_t* bytes, size_t length);
  void AddChoice(int32_t window, int32_t index, const std::string& text, int32_t x, int32_t y,
                 int32_t width, int32_t height);
  void ClearChoices(int32_t window);
  void ShuffleChoices(int32_t window);
  void AddLabelArea(int32_t window, const std::string& text, int32_t x, int32_t y, int32_t width,
                    int32_t height, uint32_t colourA, uint32_t colourB);
  void ChoiceControl(int32_t window, int32_t variable, int32_t mode);
  void SetChoiceColours(int32_t window, const std::array<uint32_t, 6>& colours);
  void SetMessageColour(int32_t window, int32_t which, uint32_t colour);
  void SetMessageFontFlag(int32_t window, int32_t which, int32_t value, int32_t recreate);
  void SetMessageTextRect(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetFacePosition(int32_t window, int32_t x, int32_t y);
  void SetRowProgram(int32_t window, const uint8_t* bytes, size_t length, int32_t row);
  void StartRows(int32_t window, const uint8_t* bytes, size_t length);
  void AddVoiceListEntry(int32_t list, const std::string& name);
  void SetSpeaker(int32_t value);
  bool IsBacklogAvailable();
  void ClearBacklog();
  void BuildBacklogPages();
  int32_t GetBacklogPageCount();
  void GetBacklogVoiceName(int32_t entry, char* out, size_t size);
  bool GetBacklogEntry(int32_t entry, BacklogLine& out);
  void DrawBacklogPage(int32_t entry, int32_t x, int32_t y, CSurface* target, int32_t unused1,
                       int32_t height, uint32_t textColour, uint32_t shadowColour, int32_t unused2,
                       int32_t gap);
  void ChoiceKeyDown(int32_t vk);
  void ChoiceKeyUp(int32_t vk);
  CSurface* GetMessageWindowPicture(int32_t window);
  void ResetMessageWindowPointers(ScreenPoint point);
  void SlideMessageWindowIn(int32_t window, int32_t time);
  void SlideMessageWindowOut(int32_t window, int32_t time);
  bool IsAnyMessageWindowSliding();

  // Effect duration after the effect speed and skipping (0..): what every timed effect uses.
  int32_t ScaleEffectTime(int32_t time);
  bool EffectsSkipped();

  // ---- The rest of the program ------------------------------------------------------------
  // What the screen manager reaches outside graphics (not owned; null: the harmless answers).
  void SetHost(ScreenHost* host) { m_host = host ? host : &m_nullHost; }
  ScreenHost& Env() const { return *m_host; }

  // ---- Members ----------------------------------------------------------------------------
  uint8_t m_mmx = 0;       // copy of GameSettings::MmxPresent taken at construction
  uint8_t m_tickMode = 0;  // 0 none, 2 scroll view, 3 shake
  CGraphicsOpLog m_opLog{*this};
  int32_t m_displayShown = 0;
  int32_t m_displayPage = 0;
  int32_t m_scrollX = 0;
  int32_t m_scrollY = 0;
  TransitionScratch m_scratch;
  std::array<std::unique_ptr<CSurface>, kPageCount> m_pages;
  std::unique_ptr<CSurface> m_work;
  std::unique_ptr<CMessageWindowSetBase> m_windowSet;  // owned; none when it could not be made
  uint8_t m_textColour[3] = {255, 255, 255};  // blue, green, red
  int32_t m_fontHeight = 16;
  int32_t m_bold = 1;
  int32_t m_italic = 0;
  ShakeState m_shake;
  ScrollViewState m_scroll;
  std::unique_ptr<CSurface> m_overlay;  // the fade overlay surface while a blend runs
  GameRect m_overlayRect;
  uint8_t m_scrollViewActive = 0;
  std::unique_ptr<CFrameAnimPlayer> m_animPlayer;
  uint8_t m_transitionRunning = 0;
  int32_t m_lineLength = 30;
  int32_t m_firstIndentLine = 2;
  int32_t m_indent = 1;
  int32_t m_textLimit = 80;
  int32_t m_textSmooth = 0;  // wrapped text and rich text draw smoothed characters
  TextFontCache m_textFonts;

 private:
  struct ScreenFadeState;

  // Repaints a window rectangle when `page` is the shown display page.
  void RepaintPage(int32_t page, const GameRect& windowRect);
  void RepaintAll();
  GameRect ToWindow(const GameRect& pageRect) const;
  void ComposeWindows(CSurface& target, ScreenPoint point, const GameRect& pageRect);
  // Present's picture while a frame animation runs; false when none runs.
  bool PresentAnimationFrame(plat::Canvas& dc, const GameRect& pageRect, ScreenPoint point);

  // The operation log's recording, at the points where the page operations make their records.
  void LogPageFreed(int32_t page);
  void LogPageCreated(int32_t page, int32_t width, int32_t height);
  void LogPageCleared(int32_t page, uint8_t blue, uint8_t green, uint8_t red);
  void LogPictureLoaded(int32_t page, const std::string& file, int32_t width, int32_t height);
  void LogRectFilled(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t red,
                     uint8_t green, uint8_t blue);
  void LogCopy(int32_t dstPage, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t srcPage,
               int32_t x, int32_t y);
  void LogCopyAlpha(int32_t dstPage, int32_t dx, int32_t dy, int32_t w, int32_t h,
                    int32_t srcPage, int32_t x, int32_t y);
  void LogBlend(int32_t dstPage, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t srcPage,
                int32_t x, int32_t y, int32_t opacity);
  void LogAlphaBlend(int32_t dstPage, int32_t dx, int32_t dy, int32_t w, int32_t h,
                     int32_t srcPage, int32_t x, int32_t y, int32_t opacity);

  // Effect helpers (transition*.cpp, fade*.cpp). Rectangles relative to the scratch rectangle.
  void PresentScratchRect(plat::Canvas* dc, int32_t left, int32_t top, int32_t right,
                          int32_t bottom);
  void CopyScratchBlock(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // The strips of one frame of the blinds: lines [first, second) of the axis, inside the
  // rectangle.
  struct BlindStrips {
    int32_t length = 0;  // the axis length
    std::vector<std::pair<int32_t, int32_t>> spans;
    // Lines [from, from + count), cut to the axis.
    void Add(int64_t from, int64_t count);
  };
  // Copies the strips from the source into the display page and shows them (only them).
  void ShowStrips(plat::Canvas* dc, const BlindStrips& strips, bool rows);
  void DrawMosaicLevel(int32_t block, int32_t sample);
  // Drives an effect object from Init to its last frame, then deletes it.
  void RunEffectObject(std::unique_ptr<CTransitionEffect> effect, const TransitionParams& params,
                       plat::Canvas* dc);
  void RepaintScratchRect();
  void FinishScreenFade();
  // One rule transition's frames: the drivers of the three types and their common loop.
  struct RuleRun {
    rule_frame::Frames& frames;
    CSurface& frame;
    plat::Canvas* dc;
    uint32_t duration;
    uint32_t edge;
  };
  void RuleSoft(RuleRun& run);
  void RuleHard(RuleRun& run);
  void RuleEdge(RuleRun& run);
  void RunRuleFrames(RuleRun& run, uint64_t end);
  void FinishScrollView();
  void AddScrollViewDeadline(IdleDeadline& due) const;
  // Draws the part of a window rectangle that the scroll view covers into `target`, the
  // rectangle's corner at `point`.
  void ComposeScrollView(CSurface& target, const GameRect& windowRect, ScreenPoint point);
  // The shake's picture in the canvas: the display shifted by the phase, the strips black.
  void PaintShake(plat::Canvas& dc);
  // The shake's displacement of the picture in the current phase (window = page - it).
  ScreenPoint ShakeOffset() const;

  ScreenHost m_nullHost;
  ScreenHost* m_host = &m_nullHost;
  std::unique_ptr<ScreenFadeState> m_screenFade;
  plat::EffectHost* m_effectHost = nullptr;
  std::unique_ptr<plat::PlatformEffectHost> m_ownHost;
  // A clock that stands still must not hang a busy-waiting effect (see EffectNow).
  uint32_t m_lastNow = 0;
  uint32_t m_sameNowReads = 0;
  bool m_soundTickInEffects = false;
  uint32_t m_nowOffset = 0;
};
