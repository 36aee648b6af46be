// The screen manager's side of the road to the message windows: one forwarder per operation of
// the window set, and the few that loop over all eight windows or combine their answers.

#include <algorithm>
#include <cstring>

#include "graphics/message_window_set_base.h"
#include "graphics/screen_manager.h"

namespace {
// Bound of the four loops further down, which visit windows 0 to 7 in that order. The forwarders
// do not compare a window number with it: they pass on whatever number they get.
constexpr int32_t kWindowCount = 8;
// Size of the stack buffer in SetMessageString, closing NUL included, so at most 255 bytes of text
// get through.
constexpr size_t kStringBytes = 256;
}  // namespace

// m_windowSet may be null, so each forwarder tests it first. Without a set the call is dropped
// here, and the forwarders that return a value answer false, 0 or null.
void CScreenManager::SlideHideMessageWindow(int32_t window, int32_t hide) {
  if (m_windowSet) m_windowSet->SlideHide(window, hide);
}

// 0 is also the answer without a set. GetMessageWindowsVisibility below counts it as neither 1 nor
// 2, so a missing set adds nothing to the combined answer.
uint8_t CScreenManager::GetMessageWindowVisibility(int32_t window) {
  return m_windowSet ? m_windowSet->GetVisibility(window) : 0;
}

void CScreenManager::MessageWindowsMouseDown(uint32_t keyFlags, ScreenPoint point) {
  if (m_windowSet) m_windowSet->OnLButtonDown(keyFlags, point);
}

void CScreenManager::MessageWindowsMouseUp(uint32_t keyFlags, ScreenPoint point) {
  if (m_windowSet) m_windowSet->OnLButtonUp(keyFlags, point);
}

void CScreenManager::MessageWindowsMouseMove(uint32_t keyFlags, ScreenPoint point) {
  if (m_windowSet) m_windowSet->OnMouseMove(keyFlags, point);
}

void CScreenManager::UpdateMessageWindows() {
  if (m_windowSet) m_windowSet->UpdateAll();
}

bool CScreenManager::IsMessageWaitingForClick() {
  return m_windowSet ? m_windowSet->IsAnyWaitingForClick() : false;
}

int32_t CScreenManager::GetShownTextLength() {
  return m_windowSet ? m_windowSet->GetShownTextLength() : 0;
}

void CScreenManager::SetShownTextLength(int32_t value) {
  if (m_windowSet) m_windowSet->SetShownTextLength(value);
}

void CScreenManager::StopMessageWaiting() {
  if (m_windowSet) m_windowSet->StopAllWaiting();
}

void CScreenManager::MoveMessageWindow(int32_t window, int32_t x, int32_t y) {
  if (m_windowSet) m_windowSet->Move(window, x, y);
}

// False covers two cases the caller cannot tell apart: there is no window set, or the set itself
// answered false.
bool CScreenManager::LoadMessageWindow(int32_t window, const std::array<std::string, 6>& names) {
  return m_windowSet ? m_windowSet->LoadWindow(window, names) : false;
}

void CScreenManager::SetMessageTypingDelay(int32_t window, int32_t delay) {
  if (m_windowSet) m_windowSet->SetTypingDelay(window, delay);
}

void CScreenManager::SetMessageFontSize(int32_t window, int32_t size) {
  if (m_windowSet) m_windowSet->SetFontSize(window, size);
}

void CScreenManager::SetMessageFontStyle(int32_t window, uint8_t bits) {
  if (m_windowSet) m_windowSet->SetFontStyle(window, bits);
}

void CScreenManager::OpenMessageWindow(int32_t window) {
  if (m_windowSet) m_windowSet->OpenText(window);
}

void CScreenManager::OpenChoiceWindow(int32_t window, int32_t count, uint8_t flags) {
  if (m_windowSet) m_windowSet->OpenChoice(window, count, flags);
}

void CScreenManager::CloseMessageWindow(int32_t window) {
  if (m_windowSet) m_windowSet->Close(window);
}

void CScreenManager::CloseChoiceMode(int32_t window) {
  if (m_windowSet) m_windowSet->CloseChoice(window);
}

// The bytes go to the set by pointer, with no copy, cut or null test here, unlike in
// SetMessageString below. SetRowProgram and StartRows hand over their bytes the same way.
void CScreenManager::StartMessageText(int32_t window, const uint8_t* bytes, size_t length) {
  if (m_windowSet) m_windowSet->StartText(window, bytes, length);
}

void CScreenManager::AddChoice(int32_t window, int32_t index, const std::string& text, int32_t x,
                               int32_t y, int32_t width, int32_t height) {
  if (m_windowSet) m_windowSet->AddChoice(window, index, text, x, y, width, height);
}

void CScreenManager::ClearChoices(int32_t window) {
  if (m_windowSet) m_windowSet->ClearChoices(window);
}

void CScreenManager::ShuffleChoices(int32_t window) {
  if (m_windowSet) m_windowSet->ShuffleChoices(window);
}

void CScreenManager::AddLabelArea(int32_t window, const std::string& text, int32_t x, int32_t y,
                                  int32_t width, int32_t height, uint32_t colourA, uint32_t colourB) {
  if (m_windowSet) m_windowSet->AddLabelArea(window, text, x, y, width, height, colourA, colourB);
}

void CScreenManager::ChoiceControl(int32_t window, int32_t variable, int32_t mode) {
  if (m_windowSet) m_windowSet->ChoiceControl(window, variable, mode);
}

void CScreenManager::SetChoiceColours(int32_t window, const std::array<uint32_t, 6>& colours) {
  if (m_windowSet) m_windowSet->SetChoiceColours(window, colours);
}

void CScreenManager::SetMessageColour(int32_t window, int32_t which, uint32_t colour) {
  if (m_windowSet) m_windowSet->SetColour(window, which, colour);
}

void CScreenManager::SetMessageFontFlag(int32_t window, int32_t which, int32_t value,
                                        int32_t recreate) {
  if (m_windowSet) m_windowSet->SetFontFlag(window, which, value, recreate);
}

void CScreenManager::SetMessageTextRect(int32_t window, int32_t left, int32_t top, int32_t right,
                                        int32_t bottom) {
  if (m_windowSet) m_windowSet->SetTextRect(window, left, top, right, bottom);
}

void CScreenManager::SetFacePosition(int32_t window, int32_t x, int32_t y) {
  if (m_windowSet) m_windowSet->SetFacePosition(window, x, y);
}

void CScreenManager::SetRowProgram(int32_t window, const uint8_t* bytes, size_t length, int32_t row) {
  if (m_windowSet) m_windowSet->SetRowProgram(window, bytes, length, row);
}

void CScreenManager::StartRows(int32_t window, const uint8_t* bytes, size_t length) {
  if (m_windowSet) m_windowSet->StartRows(window, bytes, length);
}

void CScreenManager::AddVoiceListEntry(int32_t list, const std::string& name) {
  if (m_windowSet) m_windowSet->AddVoiceListEntry(list, name);
}

void CScreenManager::SetSpeaker(int32_t value) {
  if (m_windowSet) m_windowSet->SetSpeaker(value);
}

bool CScreenManager::IsBacklogAvailable() {
  return m_windowSet ? m_windowSet->IsBacklogAvailable() : false;
}

void CScreenManager::ClearBacklog() {
  if (m_windowSet) m_windowSet->ClearBacklog();
}

void CScreenManager::BuildBacklogPages() {
  if (m_windowSet) m_windowSet->BuildBacklogPages();
}

int32_t CScreenManager::GetBacklogPageCount() {
  return m_windowSet ? m_windowSet->GetBacklogPageCount() : 0;
}

void CScreenManager::GetBacklogVoiceName(int32_t entry, char* out, size_t size) {
  // out is made an empty string before the set is asked, so the caller can read it even when there
  // is no set. A buffer of size 0 has no first byte to write, hence the test of size.
  if (out && size) out[0] = '\0';
  if (m_windowSet) m_windowSet->GetBacklogVoiceName(entry, out, size);
}

// Without a set the && stops before the call, so out keeps what the caller had in it; it means
// something only when the answer is true.
bool CScreenManager::GetBacklogEntry(int32_t entry, BacklogLine& out) {
  return m_windowSet && m_windowSet->GetBacklogEntry(entry, out);
}

void CScreenManager::DrawBacklogPage(int32_t entry, int32_t x, int32_t y, CSurface* target,
                                     int32_t unused1, int32_t height, uint32_t textColour,
                                     uint32_t shadowColour, int32_t unused2, int32_t gap) {
  if (m_windowSet)
    m_windowSet->DrawBacklogPage(entry, x, y, target, unused1, height, textColour, shadowColour,
                                 unused2, gap);
}

void CScreenManager::ChoiceKeyDown(int32_t vk) {
  if (m_windowSet) m_windowSet->OnChoiceKeyDown(vk);
}

void CScreenManager::ChoiceKeyUp(int32_t vk) {
  if (m_windowSet) m_windowSet->OnChoiceKeyUp(vk);
}

CSurface* CScreenManager::GetMessageWindowPicture(int32_t window) {
  return m_windowSet ? m_windowSet->GetWindowPicture(window) : nullptr;
}

void CScreenManager::ResetMessageWindowPointers(ScreenPoint point) {
  if (m_windowSet) m_windowSet->ResetPointers(point);
}

void CScreenManager::SlideMessageWindowIn(int32_t window, int32_t time) {
  if (m_windowSet) m_windowSet->SlideIn(window, time);
}

void CScreenManager::SlideMessageWindowOut(int32_t window, int32_t time) {
  if (m_windowSet) m_windowSet->SlideOut(window, time);
}

bool CScreenManager::IsAnyMessageWindowSliding() {
  return m_windowSet ? m_windowSet->IsAnySliding() : false;
}

// Goes through the single-window forwarder, so the test for a missing set is made there for each
// window and needs no repeat in the loop. The two closing loops below work the same way.
void CScreenManager::SlideHideAllMessageWindows(int32_t hide) {
  for (int32_t i = 0; i < kWindowCount; ++i) SlideHideMessageWindow(i, hide);
}

// Folds the eight answers into one, 1 ranking above 2 and 2 above the rest. Answers 0, 2, 0, 1 end
// the loop at window 3 with 1; a single 2 among zeros gives 2; another value, say 3, counts as 0.
uint8_t CScreenManager::GetMessageWindowsVisibility() {
  uint8_t answer = 0;
  for (int32_t i = 0; i < kWindowCount; ++i) {
    const uint8_t v = GetMessageWindowVisibility(i);
    if (v == 1) return 1;
    // No return here: a later window may still answer 1, which has to win over this 2.
    if (v == 2) answer = 2;
  }
  return answer;
}

void CScreenManager::CloseAllMessageWindows() {
  for (int32_t i = 0; i < kWindowCount; ++i) CloseMessageWindow(i);
}

void CScreenManager::CloseAllChoiceModes() {
  for (int32_t i = 0; i < kWindowCount; ++i) CloseChoiceMode(i);
}

// Copies the text into a zeroed buffer of fixed size, so bytes needs no NUL of its own. A length
// of 5 leaves 251 zeros after the text; a length of 300 is cut to 255, and buffer[255] stays 0.
// The cut counts bytes, not characters.
void CScreenManager::SetMessageString(int32_t window, int32_t slot, const uint8_t* bytes,
                                      size_t length) {
  if (!m_windowSet) return;
  // The set keeps its own copy; the buffer always ends in a NUL.
  char buffer[kStringBytes] = {};
  // A null pointer counts as no text whatever length says, and the set then receives an empty
  // string.
  const size_t n = bytes ? std::min(length, kStringBytes - 1) : 0;
  // memcpy may not be given a null pointer, even for 0 bytes; n is 0 whenever bytes is null, so
  // this test keeps that call from happening.
  if (n) std::memcpy(buffer, bytes, n);
  // buffer ends with this call, so the set must have copied the text before SetString returns.
  m_windowSet->SetString(window, slot, buffer);
}
