/*
 * Keeps the system screens by index and a stack of indices, so what is open is tracked in two
 * ways: each screen's own active flag and its entries on the stack. Create has to succeed before
 * an opener can work, since an empty entry opens nothing. Every opener goes through OpenScreen,
 * which pushes the index. Update then drives the top screen until it answers false, pops it and
 * hands the pointer to the one below. When the last one goes, RestoreGame gives the window back to
 * the game. Input and idle deadlines also look only at the top screen while the stack is not
 * empty.
 */
#include "screens/system_screen_stack.h"

#include <new>

#include "panels/panel.h"
#include "panels/panel_host.h"
#include "platform/canvas.h"
#include "screens/backlog_screen.h"
#include "screens/confirm_dialog.h"
#include "screens/game_menu_screen.h"
#include "screens/load_screen.h"
#include "screens/save_screen.h"
#include "screens/settings_screen.h"
#include "screens/system_screen_host.h"
#include "screens/title_screen.h"
#include "sound/sound_manager.h"

namespace {
// The last close repaints this rectangle, which covers the whole client area.
constexpr GameRect kRestoreRect{0, 0, 800, 800};
}  // namespace

CSystemScreenStack::CSystemScreenStack(PanelHost& panels, SystemScreenHost& host)
    : m_panels(&panels), m_host(&host) {
  // -1 marks a free place, because 0 is a valid index. m_top starts at -1 too, which means an
  // empty stack.
  m_stack.fill(-1);
}

CSystemScreenStack::~CSystemScreenStack() {
  // Members are destroyed in reverse order of declaration, which would take the canvas and the
  // sheet first. Resetting by hand lets the screens go while both still exist.
  for (auto& screen : m_screens) screen.reset();
  m_canvas.reset();
  m_sheet.reset();
}

bool CSystemScreenStack::Create() {
  PanelHost& p = *m_panels;
  SystemScreenHost& h = *m_host;
  m_screens[ScreenSettings].reset(new (std::nothrow) CSettingsScreen(p, h));
  m_screens[ScreenSave].reset(new (std::nothrow) CSaveScreen(p, h));
  m_screens[ScreenLoad].reset(new (std::nothrow) CLoadScreen(p, h));
  m_screens[ScreenConfirm].reset(new (std::nothrow) CConfirmDialog(p, h));
  m_screens[ScreenMenu].reset(new (std::nothrow) CGameMenuScreen(p, h));
  m_screens[ScreenBacklog].reset(new (std::nothrow) CBacklogScreen(p, h));
  m_screens[ScreenTitle].reset(new (std::nothrow) CTitleScreen(p, h));
  // The nothrow allocations leave null on failure, so one check here covers them all. m_screens
  // has eight entries but only the first seven are checked; the eighth stays null unless SetScreen
  // fills it.
  for (int32_t i = 0; i < kScreenCount; ++i)
    if (!m_screens[static_cast<size_t>(i)]) return false;
  auto sheet = std::make_unique<CSurface>();
  if (!sheet->Create32(kSheetWidth, kSheetHeight)) return false;
  sheet->Fill(0, 0, 0, 0);
  // Stored before the thumbnails are loaded, because ThumbnailSheet() returns null until then.
  m_sheet = std::move(sheet);
  m_host->LoadAllThumbnails();
  return true;
}

// Destroys the screen that was there. With an index out of range the screen passed in is destroyed
// instead. The stack holds indices, not pointers, so entries already pushed refer to the
// replacement.
void CSystemScreenStack::SetScreen(int32_t index, std::unique_ptr<CSystemScreen> screen) {
  if (index >= 0 && index < kEntries) m_screens[static_cast<size_t>(index)] = std::move(screen);
}

CSystemScreen* CSystemScreenStack::At(int32_t index) const {
  // Indices come from scripts too: one that names no entry names no screen.
  if (index < 0 || index >= kEntries) return nullptr;
  return m_screens[static_cast<size_t>(index)].get();
}

CPanel* CSystemScreenStack::Screen(int32_t index) const { return At(index); }

CSystemScreen* CSystemScreenStack::TopScreen() const {
  // Null for an empty stack, and also when the entry on top names no screen; callers must test for
  // it.
  return m_top < 0 ? nullptr : At(m_stack[static_cast<size_t>(m_top)]);
}

// ---- Opening ---------------------------------------------------------------------------------

template <typename Open>
bool CSystemScreenStack::OpenScreen(int32_t index, Open open) {
  // With eight entries the last push brings m_top to 7, and the ninth is refused here before
  // anything is touched.
  if (m_top >= kEntries - 1) return false;
  // The snapshot must come before the first screen opens and draws. Later openings keep the same
  // canvas, so a new screen appears over those already drawn.
  if (!IsAnyOpen() && !TakeCanvasSnapshot()) return false;
  CSystemScreen* screen = At(index);
  bool result = false;
  if (screen && screen->m_active == 0) {
    screen->ResetPointer(&m_cursor);
    result = open(*screen);
  } else if (screen) {
    // The open operation is not called in this case, so arguments handed to Ask or OpenTitle have
    // no effect on a screen that is already active.
    result = true;  // already open: pushed once more
  }
  // Pushed only after success. The first opening moves m_top from -1 to 0 and stores the index in
  // place 0.
  if (result) m_stack[static_cast<size_t>(++m_top)] = index;
  return result;
}

bool CSystemScreenStack::OpenSettings() {
  return OpenScreen(ScreenSettings, [](CSystemScreen& s) { return s.Open(); });
}
bool CSystemScreenStack::OpenSave() {
  return OpenScreen(ScreenSave, [](CSystemScreen& s) { return s.Open(); });
}
bool CSystemScreenStack::OpenLoad() {
  return OpenScreen(ScreenLoad, [](CSystemScreen& s) { return s.Open(); });
}
bool CSystemScreenStack::OpenMenu() {
  return OpenScreen(ScreenMenu, [](CSystemScreen& s) { return s.Open(); });
}
bool CSystemScreenStack::OpenBacklog() {
  return OpenScreen(ScreenBacklog, [](CSystemScreen& s) { return s.Open(); });
}

bool CSystemScreenStack::Ask(const char* message, ConfirmCallback callback, void* user) {
  return OpenScreen(ScreenConfirm, [&](CSystemScreen& s) {
    // SetScreen can put another type at this index; the cast then gives null, the opener fails and
    // nothing is pushed.
    auto* dialog = dynamic_cast<CConfirmDialog*>(&s);
    return dialog && dialog->Ask(message, callback, user);
  });
}

bool CSystemScreenStack::OpenTitle(int32_t variable) {
  return OpenScreen(ScreenTitle, [variable](CSystemScreen& s) {
    auto* title = dynamic_cast<CTitleScreen*>(&s);
    return title && title->Open(variable);
  });
}

bool CSystemScreenStack::TakeCanvasSnapshot() {
  // The old canvas is freed before the new one is made, so pointers from Canvas() do not survive
  // this call. On failure there is no canvas and Paint draws nothing.
  m_canvas.reset();
  m_canvas = m_panels->Snapshot();
  return m_canvas != nullptr;
}

// ---- Queries and settings --------------------------------------------------------------------

bool CSystemScreenStack::IsAnyOpen() const {
  // Goes by the active flags, not by m_top: a screen that has closed but still waits to be popped
  // does not count.
  for (const auto& screen : m_screens)
    if (screen && screen->m_active != 0) return true;
  return false;
}

bool CSystemScreenStack::IsOpen(int32_t index) const {
  const CSystemScreen* screen = At(index);
  return screen && screen->m_active != 0;
}

bool CSystemScreenStack::WasGameLoaded() const {
  const auto* load = dynamic_cast<const CLoadScreen*>(At(ScreenLoad));
  return load && load->WasGameLoaded();
}

CPanel* CSystemScreenStack::SetScreenMode(int32_t index, int32_t mode) {
  CSystemScreen* screen = At(index);
  if (screen) screen->SetMode(mode);
  return screen;
}

void CSystemScreenStack::SetScreenPictureName(int32_t index, int32_t slot, const char* name) {
  if (CSystemScreen* screen = At(index)) screen->SetName(slot, name);
}

// Stops at the first screen that answers false, so those at higher indices are not told.
bool CSystemScreenStack::NotifyGameLoaded() {
  for (int32_t i = 0; i < kEntries; ++i) {
    CSystemScreen* screen = At(i);
    if (screen && !screen->AfterGameLoaded()) return false;
  }
  return true;
}

// The stack is left alone. The screen's entry stays until it is on top and Update pops it.
void CSystemScreenStack::ResetScreen(int32_t index) {
  if (CSystemScreen* screen = At(index)) screen->Reset();
}

bool CSystemScreenStack::PlaySound(const char* name, bool respectMute, int32_t volume) {
  // The settings screen need not be open for this, it only has to exist.
  CSystemScreen* settings = At(ScreenSettings);
  return settings && settings->PlaySound(name, respectMute, volume);
}

// Nothing settles which combination of the flags the main window needs; the answer lets it go on.
bool CSystemScreenStack::AnyScreenInactive() const { return true; }

bool CSystemScreenStack::IsScreenInactive(int32_t index) const {
  const CSystemScreen* screen = At(index);
  return screen && screen->m_inactive != 0;
}

// ---- Per tick and painting -------------------------------------------------------------------

bool CSystemScreenStack::Update(uint32_t tick) {
  // Read first, since ResetPointer and RestoreGame below both use this position.
  m_cursor = m_host->CursorPoint();
  if (m_top < 0) {
    ReleaseStoppedPanelChannels();
    return false;
  }
  CSystemScreen* top = TopScreen();
  if (top && top->Update(tick, &m_cursor)) return true;
  // One entry at most is popped per update. A screen that sits on the stack twice therefore needs
  // two pops, and the screen below gets its own Update only on the next call.
  m_stack[static_cast<size_t>(m_top)] = -1;
  --m_top;
  if (m_top >= 0) {
    // While it was covered, mouse messages went to the screen above, so it is given the current
    // position.
    if (CSystemScreen* below = TopScreen()) below->ResetPointer(&m_cursor);
    return true;
  }
  RestoreGame();
  return false;
}

// A panel channel is freed once it has been seen playing and has stopped, and only while no
// screen is open, so a click sound of the last screen is heard to its end.
void CSystemScreenStack::ReleaseStoppedPanelChannels() {
  CSoundManager* sound = m_host->SoundManager();
  if (!sound) return;
  for (int32_t n = 0; n < kPanelChannels; ++n) {
    const int channel = kFirstPanelChannel + n;
    uint8_t& seen = m_channelSeen[static_cast<size_t>(n)];
    // The channels run from 35 to 40. A sound still playing when the last screen closes is marked
    // here, and released by the first update that finds it stopped.
    if (sound->IsPlaying(channel)) {
      seen = 1;
    } else if (seen) {
      sound->Release(channel);
      seen = 0;
    }
  }
}

void CSystemScreenStack::RestoreGame() {
  // This class clears the flag only once the stack is empty, so a title waiting under the load
  // screen can still find out that a game was loaded.
  if (auto* load = dynamic_cast<CLoadScreen*>(At(ScreenLoad))) load->ClearGameLoaded();
  m_host->FlushKeyState();
  m_host->PostMouseMove(m_cursor.x, m_cursor.y);
  m_host->ResetMessageWindowPointers(m_cursor.x, m_cursor.y);
  m_host->RepaintRect(kRestoreRect);
}

void CSystemScreenStack::Paint(plat::Canvas* dc, const GameRect* updateRect) const {
  if (!dc || !updateRect || !m_canvas) return;
  // Source and target share their corner: an update rectangle starting at 100, 50 is read from
  // 100, 50 of the canvas.
  m_canvas->BlitToDC(*dc, *updateRect, SurfacePoint{updateRect->left, updateRect->top});
}

void CSystemScreenStack::AddIdleDeadlines(IdleDeadline& due) const {
  if (m_top < 0) {
    CSoundManager* sound = m_host->SoundManager();
    if (!sound) return;
    for (int32_t n = 0; n < kPanelChannels; ++n) {
      // An unmarked channel has nothing to release. For a marked one with 250 ms left the deadline
      // is 251 ms, just past its end.
      if (!m_channelSeen[static_cast<size_t>(n)]) continue;
      uint32_t left = 0;
      // The update after the channel's end releases it.
      if (sound->RemainingMs(kFirstPanelChannel + n, left)) due.In(left + 1);
      else due.Now();
    }
    return;
  }
  const CSystemScreen* top = TopScreen();
  // A screen that says when it next has work is woken then; one that has closed is popped, and
  // one that opens, closes or moves pictures steps, on the next update.
  if (!top || top->m_active == 0 || top->m_motionPhase != 0) {
    due.Now();
  } else if (const auto wake = top->WakeTime()) {
    due.At(*wake);
  } else if (top->m_state != Running) {
    // Tested after the wake time, so a screen that names one sleeps until then in whatever state.
    // A running screen without one adds no deadline.
    due.Now();
  }
}

// ---- Input -----------------------------------------------------------------------------------

void CSystemScreenStack::OnLButtonDown(uint32_t flags, const SurfacePoint* point) {
  // Without a top screen the message is dropped, here and in the handlers below.
  if (CSystemScreen* top = TopScreen()) top->OnLButtonDown(flags, point);
}
void CSystemScreenStack::OnLButtonUp(uint32_t flags, const SurfacePoint* point) {
  if (CSystemScreen* top = TopScreen()) top->OnLButtonUp(flags, point);
}
void CSystemScreenStack::OnRButtonDown(uint32_t flags, const SurfacePoint* point) {
  if (CSystemScreen* top = TopScreen()) top->OnRButtonDown(flags, point);
}
void CSystemScreenStack::OnRButtonUp(uint32_t flags, const SurfacePoint* point) {
  if (CSystemScreen* top = TopScreen()) top->OnRButtonUp(flags, point);
}
void CSystemScreenStack::OnMButtonDown(uint32_t flags, const SurfacePoint* point) {
  if (CSystemScreen* top = TopScreen()) top->OnMButtonDown(flags, point);
}
void CSystemScreenStack::OnMButtonUp(uint32_t flags, const SurfacePoint* point) {
  if (CSystemScreen* top = TopScreen()) top->OnMButtonUp(flags, point);
}
void CSystemScreenStack::OnMouseMove(uint32_t flags, const SurfacePoint* point) {
  if (CSystemScreen* top = TopScreen()) top->OnMouseMove(flags, point);
}
void CSystemScreenStack::OnMouseWheel(uint32_t flags, int32_t delta, const SurfacePoint* point) {
  if (CSystemScreen* top = TopScreen()) top->OnMouseWheel(flags, delta, point);
}
void CSystemScreenStack::OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (CSystemScreen* top = TopScreen()) top->OnKeyDown(vk, repeat, flags);
}
void CSystemScreenStack::OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) {
  // The top is looked up for each message, so a key pressed on a screen that is then popped is
  // released on the one below it.
  if (CSystemScreen* top = TopScreen()) top->OnKeyUp(vk, repeat, flags);
}
