/*
 * Carries one question from Ask to its callback. Ask prepares the surfaces and keeps the callback,
 * OnOpening composes the picture and shows it, OnButton records the answer and requests closing,
 * and OnCloseRequested puts the canvas back and passes the answer on through Finish. m_mode has to
 * be set before Ask, because the later steps read it again: it picks the picture and sets the
 * notice, which has no buttons and answers yes by timer, apart from the real questions. The canvas
 * copy used at closing is taken before the question is drawn.
 */
#include "screens/confirm_dialog.h"

#include <cstring>

#include "panels/panel_host.h"

namespace {

constexpr int32_t kCanvasSlot = 0;
constexpr int32_t kQuestionSlot = 1;
constexpr int32_t kButtonSlot = 2;
constexpr int32_t kComposeSlot = 5;
constexpr int32_t kBackgroundSlot = 6;
constexpr int32_t kWorkSlot = 9;
constexpr int32_t kScreenW = 800;
constexpr int32_t kScreenH = 600;
constexpr int32_t kWorkW = 480;
constexpr int32_t kWorkH = 80;
constexpr int32_t kYes = 0;
constexpr int32_t kNo = 1;
constexpr int32_t kCopy = 0;
constexpr int32_t kBlend = 1;

// Null marks an unknown kind, which Ask refuses before it opens the panel. The two end-game kinds
// share a picture and differ only in the wait in OnCloseRequested.
const char* QuestionPicture(int32_t kind) {
  switch (kind) {
    case ConfirmEndGame:
    case ConfirmEndGameOnClose: return "end_k.ggp";
    case ConfirmReturnToTitle: return "tit_k.ggp";
    case ConfirmSavedNotice: return "q_save.ggp";
    case ConfirmQuickLoad: return "q_load.ggp";
    default: return nullptr;
  }
}

}  // namespace

CConfirmDialog::CConfirmDialog(PanelHost& host, SystemScreenHost& screens)
    : CSystemScreen(host, screens, ConfirmEndGame) {}

bool CConfirmDialog::Ask(const char* message, ConfirmCallback callback, void* user) {
  const char* question = QuestionPicture(m_mode);
  if (!question) return false;
  if (!CPanel::Open()) {
    Reset();
    return false;
  }
  // A m_closeWaiting left set would make OnCloseRequested skip arming its wait and test against an
  // old m_closeAt.
  m_noticePending = m_closeWaiting = 0;
  ClearWake();
  if (!MakeSurfaces(question)) {
    Reset();
    return false;
  }
  m_message.fill(0);
  // At most 254 characters fit, the zero fill supplying the terminator. A longer message is
  // dropped whole, not cut, and null leaves the text empty.
  if (message && std::strlen(message) < m_message.size()) std::memcpy(m_message.data(), message, std::strlen(message));
  if (m_mode == ConfirmSavedNotice) {
    m_askTime = Host().Now();
    m_noticePending = 1;
    WakeAt(m_askTime + kNoticeMs);
  }
  // Stored last, so that a false return leaves nothing of this caller's to be called later.
  m_callback = callback;
  m_user = user;
  return true;
}

bool CConfirmDialog::MakeSurfaces(const char* question) {
  const bool notice = m_mode == ConfirmSavedNotice;
  if (notice) ClearHitMask();
  if (!BindAppSurface(kCanvasSlot, 0) || !LoadPicture(kQuestionSlot, question)) return false;
  if (!notice && !LoadPicture(kButtonSlot, "kakunin.ggp")) return false;
  if (!CreateSurface(kBackgroundSlot, kScreenW, kScreenH) || !CreateSurface(kComposeSlot, kScreenW, kScreenH) ||
      !CreateSurface(kWorkSlot, kWorkW, kWorkH))
    return false;
  // The notice stops here: it has no buttons, so it needs no mask, navigation or looks.
  if (notice) return true;
  if (!LoadHitMask("kak_mask.GGD")) return false;
  // With two buttons, each direction leads to the other one.
  SetNavigation(kYes, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo);
  SetNavigation(kNo, kYes, kYes, kYes, kYes, kYes, kYes, kYes, kYes);
  SetDefaultButton(kYes);
  m_looks = {};
  // Cells 1 to 3 of the button picture are Yes normal, hover and pressed, and 4 to 6 the same for
  // No. The place of the disabled cell gets -1, as this screen never draws that look.
  SetButtonImages(m_looks[kYes], kQuestionSlot, kButtonSlot, 1, 2, 3, -1);
  SetButtonImages(m_looks[kNo], kQuestionSlot, kButtonSlot, 4, 5, 6, -1);
  return true;
}

// ---- Opening and the notice ------------------------------------------------------------------

void CConfirmDialog::OnOpening() {
  const bool notice = m_mode == ConfirmSavedNotice;
  bool ok = notice || (DrawFourParts(kWorkSlot, m_looks[kYes]) && DrawFourParts(kWorkSlot, m_looks[kNo]));
  if (ok) {
    // Two copies of the canvas are taken: the compose surface receives the question, so that the
    // canvas changes in a single blit, while the background stays untouched for the restore at
    // closing.
    Blit(kCopy, kCanvasSlot, 0, 0, kScreenW, kScreenH, kComposeSlot, 0, 0);
    Blit(kCopy, kCanvasSlot, 0, 0, kScreenW, kScreenH, kBackgroundSlot, 0, 0);
    DrawCell(kComposeSlot, kBlend, kQuestionSlot, 1);
    if (!notice) {
      // Yes starts focused.
      BlitCell(kComposeSlot, m_looks[kYes].looks[LookHover]);
      BlitCell(kComposeSlot, m_looks[kNo].looks[LookNormal]);
    }
    ok = Blit(kCopy, kComposeSlot, 0, 0, kScreenW, kScreenH, kCanvasSlot, 0, 0);
    Flush();
  }
  if (!ok) {
    // Nothing was shown, yet the caller waits for its answer (a script command stays current
    // until then): it gets one, no, except the notice, whose save was asked for.
    m_result = notice ? 1 : 0;
    Reset();
    Finish();
    return;
  }
  CPanel::OnOpening();
  m_focus = kYes;
  m_state = Running;
  m_inactive = 0;
}

void CConfirmDialog::OnRunning() {
  // The notice's timer falls due on this thread: its yes is taken by the first update after it.
  if (!m_noticePending || m_tick - m_askTime < kNoticeMs) return;
  // The age test above subtracts unsigned ticks, so a wrapping counter does no harm: asked at
  // 0xFFFFFF00, the notice is due at 0x6D0, a difference of 0x7D0 or 2000.
  m_noticePending = 0;
  ClearWake();
  // Taking the same path as a pressed Yes gives the notice its result, sound and close request.
  OnButton(kYes);
  m_lastActivated = kYes;
}

// ---- Closing ---------------------------------------------------------------------------------

void CConfirmDialog::OnCloseRequested() {
  m_inactive = 1;
  if (m_mode == ConfirmEndGameOnClose && m_result == 1 && Screens().SoundManager()) {
    // The click is heard before the window goes; the loop goes on meanwhile, the screen still
    // up and taking no input.
    if (!m_closeWaiting) {
      // The first pass arms the wait and returns with the state still CloseRequested, so a later
      // update comes back here. Without a sound manager there is no click to wait for and this
      // block is skipped.
      m_closeWaiting = 1;
      m_closeAt = m_tick + kEndGameWaitMs;
      WakeAt(m_closeAt);
      return;
    }
    // The signed difference also holds across a tick wrap. Armed at 1000, m_closeAt is 1300: tick
    // 1299 gives -1 and waits, tick 1300 gives 0 and goes on.
    if (static_cast<int32_t>(m_tick - m_closeAt) < 0) return;
  }
  m_closeWaiting = 0;
  ClearWake();
  if (m_mode == ConfirmQuickLoad && m_result == 1) {
    Screens().SetQuickLoadAllowed(0);
    Screens().SetQuickSaveAllowed(0);
  }
  Blit(kCopy, kBackgroundSlot, 0, 0, kScreenW, kScreenH, kCanvasSlot, 0, 0);
  Flush();
  Screens().SetCursorShape(m_savedCursor);
  SetMenuAllowed(m_savedMenuByte);
  // The panel is reset before the callback runs, because that callback may open the next question.
  // The result and the callback are this class's own fields and outlast the base's Reset.
  Reset();
  Finish();
}

void CConfirmDialog::Finish() {
  m_noticePending = 0;
  ClearWake();
  // Kept in a local, as a callback that asks again can change m_result. A failed opening also ends
  // here, without passing through OnCloseRequested.
  const int32_t result = m_result;
  if (result == 1) Screens().ResetScreen(6);
  // The callback may ask again: what this question held is let go before it runs.
  const ConfirmCallback callback = m_callback;
  void* const user = m_user;
  m_callback = nullptr;
  m_user = nullptr;
  if (callback) callback(result, user);
}

// ---- Input -----------------------------------------------------------------------------------

bool CConfirmDialog::TakesInput() const {
  // Once OnButton has moved the state to CloseRequested this turns false, so a second click during
  // the closing wait cannot change the answer.
  return m_mode != ConfirmSavedNotice && m_active != 0 && m_state == Running;
}

void CConfirmDialog::OnLButtonDown(uint32_t flags, const SurfacePoint* point) {
  if (TakesInput()) CPanel::OnLButtonDown(flags, point);
}

void CConfirmDialog::OnRButtonDown(uint32_t flags, const SurfacePoint* point) {
  // Only the base's highlight drop waits for the other button and the keys; the right click
  // answers no whenever the question runs.
  if (!TakesInput()) return;
  CPanel::OnRButtonDown(flags, point);
  DrawButtonPressed(kNo, 1);
  OnButton(kNo);
  Flush();
}

void CConfirmDialog::OnEscapePressed(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (!TakesInput()) return;
  // Set before the base runs, so that its Escape handling finds No as the pressed button.
  m_pressed = kNo;
  CPanel::OnEscapePressed(vk, repeat, flags);
}

void CConfirmDialog::OnEnterPressed(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (TakesInput()) CPanel::OnEnterPressed(vk, repeat, flags);
}

void CConfirmDialog::OnButton(int32_t button) {
  if (button == kYes) {
    m_result = 1;
    PlaySound("TITLE01", true, -1);
    m_state = CloseRequested;
  } else if (button == kNo) {
    m_result = 0;
    PlaySound("TITLE02", true, -1);
    m_state = CloseRequested;
  }
}

// ---- Button looks ----------------------------------------------------------------------------

void CConfirmDialog::DrawLook(int32_t button, ButtonLook look) {
  // The check on the button also guards the index below, since m_looks has just two entries.
  if (m_mode == ConfirmSavedNotice || (button != kYes && button != kNo)) return;
  BlitCell(kCanvasSlot, m_looks[static_cast<size_t>(button)].looks[look]);
}

void CConfirmDialog::DrawButtonNormal(int32_t button, int32_t) { DrawLook(button, LookNormal); }

void CConfirmDialog::DrawButtonHover(int32_t button, int32_t sound) {
  DrawLook(button, LookHover);
  if (sound && m_mode != ConfirmSavedNotice && (button == kYes || button == kNo)) PlaySound("TITLE03", true, -1);
}

void CConfirmDialog::DrawButtonPressed(int32_t button, int32_t) { DrawLook(button, LookPressed); }
