/*
 * Creates the message windows and passes requests on to them, adding a guard against missing
 * windows and the restart of the script after slides. CreateWindows has to come first: until then
 * the slots are null, and requests do nothing or give an empty answer. Numbered requests go
 * through Window(), broadcasts walk the array in index order, and the backlog calls use window 0.
 * OpenChoice also leaves its window number here for the choice keys that follow.
 */
#include "panels/message_window_set.h"

#include <new>

#include "panels/message_window.h"
#include "panels/panel_host.h"

CMessageWindowSet::CMessageWindowSet(PanelHost& host) : m_host(host) {}

// Releases the windows from 0 up to 7; the array's own destructor would release them in the
// reverse order. Destroying a unique_ptr needs the complete CMessageWindow type, which the header
// only declares, so this body has to stay where message_window.h is included.
CMessageWindowSet::~CMessageWindowSet() {
  for (auto& window : m_windows) window.reset();
}

// May be called again to replace the windows. It stops at the first failed allocation: if window 3
// fails, 0 to 2 are new, 3 is null and 4 to 7 stay as they were before the call.
bool CMessageWindowSet::CreateWindows() {
  for (int32_t i = 0; i < kWindowCount; ++i) {
    // The old window goes before its successor is constructed, so two windows with the same number
    // never exist side by side. The next line alone would construct the new one first.
    m_windows[static_cast<size_t>(i)].reset();
    m_windows[static_cast<size_t>(i)].reset(new (std::nothrow) CMessageWindow(m_host, i));
    if (!m_windows[static_cast<size_t>(i)]) return false;
  }
  return true;
}

// The range is tested before the cast, since -1 would turn into a huge index. The set keeps
// ownership, so a pointer from here dangles once CreateWindows replaces the window.
CMessageWindow* CMessageWindowSet::Window(int32_t window) const {
  if (window < 0 || window >= kWindowCount) return nullptr;
  return m_windows[static_cast<size_t>(window)].get();
}

// ---- Every window -----------------------------------------------------------------------------

void CMessageWindowSet::Compose(CSurface& target, SurfacePoint point, const GameRect& clip) {
  // Ascending order matters here: where windows overlap, the one with the higher number is
  // composed later.
  for (auto& w : m_windows)
    if (w) w->Compose(target, point, clip);
}

// There is no hit test and no stop at the first taker. Each window gets the event and has to
// decide for itself whether the point concerns it.
void CMessageWindowSet::OnLButtonDown(uint32_t keyFlags, SurfacePoint point) {
  for (auto& w : m_windows)
    if (w) w->OnLButtonDown(keyFlags, point);
}

void CMessageWindowSet::OnLButtonUp(uint32_t keyFlags, SurfacePoint point) {
  for (auto& w : m_windows)
    if (w) w->OnLButtonUp(keyFlags, point);
}

void CMessageWindowSet::OnMouseMove(uint32_t keyFlags, SurfacePoint point) {
  for (auto& w : m_windows)
    if (w) w->OnMouseMove(keyFlags, point);
}

void CMessageWindowSet::UpdateAll() {
  // Read before the updates, because an update can end a slide. With two windows sliding, the end
  // of the first still leaves IsAnySliding true and the script waits; the end of the second makes
  // it run. If nothing slid beforehand, SetRunning is not called, so a script stopped for another
  // reason is not woken here.
  const bool sliding = IsAnySliding();
  for (auto& w : m_windows)
    if (w) w->Update();
  // The script steps again when the last slide has ended, not the first of several.
  if (sliding && !IsAnySliding()) m_host.SetRunning(true);
}

void CMessageWindowSet::AddIdleDeadlines(IdleDeadline& due) {
  for (auto& w : m_windows)
    if (w) w->AddIdleDeadlines(due);
}

void CMessageWindowSet::StopAllWaiting() {
  for (auto& w : m_windows)
    if (w) w->StopWaiting();
}

bool CMessageWindowSet::IsAnyWaitingForClick() {
  for (auto& w : m_windows)
    if (w && w->TextState() == WaitingForClick) return true;
  return false;
}

// IsSliding stands to the left of the ||, so it is called on each window even after one has
// answered true. With the operands swapped, later windows would be skipped.
bool CMessageWindowSet::IsAnySliding() {
  bool any = false;
  for (auto& w : m_windows)
    if (w) any = w->IsSliding() || any;
  return any;
}

// The windows receive the address of this call's own copy of the point, which is valid only until
// the method returns.
void CMessageWindowSet::ResetPointers(SurfacePoint point) {
  for (auto& w : m_windows)
    if (w) w->ResetPointer(&point);
}

// ---- One window -------------------------------------------------------------------------------

void CMessageWindowSet::SlideHide(int32_t window, int32_t hide) {
  // In the window, 1 hides it if it is shown; any other value, or 1 for a hidden window, brings it
  // back. A request during an opening or closing slide is dropped.
  if (CMessageWindow* w = Window(window)) w->SlideHide(hide);
}

// Gives 0 for a window that is missing, not loaded or not open, 1 for one that is shown, and 2 for
// one that is open but not shown.
uint8_t CMessageWindowSet::GetVisibility(int32_t window) {
  const CMessageWindow* w = Window(window);
  if (!w || !w->IsLoaded() || !w->IsOpen()) return 0;
  return w->IsShown() ? 1 : 2;
}

void CMessageWindowSet::Move(int32_t window, int32_t x, int32_t y) {
  // The qualified name calls the frame class's own Move directly, without virtual dispatch and
  // past any Move of the same name in CMessageWindow. The other calls written this way work alike.
  if (CMessageWindow* w = Window(window)) w->CMessageWindowFrame::Move(x, y);
}

// Names 0 to 3 are the pictures and 4 and 5 the indicators. If the pictures fail to load, the
// method leaves before it sets the indicator names and the default layout.
bool CMessageWindowSet::LoadWindow(int32_t window, const std::array<std::string, 6>& names) {
  CMessageWindow* w = Window(window);
  if (!w) return false;
  if (!w->LoadPictures(names[0], names[1], names[2], names[3])) return false;
  w->SetIndicatorNames(names[4], names[5]);
  w->SetDefaultLayout();
  return true;
}

void CMessageWindowSet::SetString(int32_t window, int32_t slot, const char* text) {
  if (CMessageWindow* w = Window(window)) w->CMessageWindowFrame::SetString(slot, text);
}

void CMessageWindowSet::SetTypingDelay(int32_t window, int32_t delay) {
  if (CMessageWindow* w = Window(window)) w->SetTypingDelay(delay);
}

void CMessageWindowSet::SetFontSize(int32_t window, int32_t size) {
  if (CMessageWindow* w = Window(window)) w->CMessageWindowFrame::SetFontSize(size);
}

void CMessageWindowSet::SetFontStyle(int32_t window, uint8_t bits) {
  if (CMessageWindow* w = Window(window)) w->CMessageWindowFrame::SetFontStyle(bits);
}

void CMessageWindowSet::SetFontFlag(int32_t window, int32_t which, int32_t value,
                                    int32_t recreate) {
  if (CMessageWindow* w = Window(window))
    w->CMessageWindowFrame::SetFontFlag(which, value, recreate);
}

void CMessageWindowSet::SetColour(int32_t window, int32_t which, uint32_t colour) {
  if (CMessageWindow* w = Window(window)) w->CMessageWindowFrame::SetColour(which, colour);
}

void CMessageWindowSet::SetChoiceColours(int32_t window, const std::array<uint32_t, 6>& colours) {
  if (CMessageWindow* w = Window(window)) w->SetChoiceColours(colours);
}

void CMessageWindowSet::OpenText(int32_t window) {
  if (CMessageWindow* w = Window(window)) w->OpenText();
}

void CMessageWindowSet::OpenChoice(int32_t window, int32_t count, uint8_t flags) {
  CMessageWindow* w = Window(window);
  if (!w) return;
  // Stored only once the window is known to exist, so the number is within 0 to 7 and fits the
  // byte. It is set before the window opens its choice, so ChoiceWindow() already answers
  // correctly during that call.
  m_choiceWindow = static_cast<uint8_t>(window);
  w->OpenChoice(count, flags);
}

void CMessageWindowSet::Close(int32_t window) {
  if (CMessageWindow* w = Window(window)) w->Close();
}

// Leaves m_choiceWindow as it is, so choice keys still go to this window until OpenChoice names
// another.
void CMessageWindowSet::CloseChoice(int32_t window) {
  if (CMessageWindow* w = Window(window)) w->CloseChoice();
}

void CMessageWindowSet::StartText(int32_t window, const uint8_t* bytes, size_t length) {
  if (CMessageWindow* w = Window(window)) w->StartText(bytes, length);
}

void CMessageWindowSet::AddChoice(int32_t window, int32_t index, const std::string& text, int32_t x,
                                  int32_t y, int32_t width, int32_t height) {
  if (CMessageWindow* w = Window(window)) w->AddChoice(index, text, x, y, width, height);
}

void CMessageWindowSet::ClearChoices(int32_t window) {
  if (CMessageWindow* w = Window(window)) w->ClearChoices();
}

void CMessageWindowSet::ShuffleChoices(int32_t window) {
  if (CMessageWindow* w = Window(window)) w->ShuffleChoices();
}

void CMessageWindowSet::AddLabelArea(int32_t window, const std::string& text, int32_t x, int32_t y,
                                     int32_t width, int32_t height, uint32_t colourA,
                                     uint32_t colourB) {
  if (CMessageWindow* w = Window(window))
    w->AddLabelArea(text, x, y, width, height, colourA, colourB);
}

void CMessageWindowSet::ChoiceControl(int32_t window, int32_t variable, int32_t mode) {
  if (CMessageWindow* w = Window(window)) w->ChoiceControl(variable, mode);
}

void CMessageWindowSet::SetTextRect(int32_t window, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom) {
  if (CMessageWindow* w = Window(window)) w->SetTextRect(left, top, right, bottom);
}

void CMessageWindowSet::SetFacePosition(int32_t window, int32_t x, int32_t y) {
  if (CMessageWindow* w = Window(window)) w->SetFacePosition(x, y);
}

void CMessageWindowSet::SetRowProgram(int32_t window, const uint8_t* bytes, size_t length,
                                      int32_t row) {
  if (CMessageWindow* w = Window(window)) w->SetRowProgram(bytes, length, row);
}

void CMessageWindowSet::StartRows(int32_t window, const uint8_t* bytes, size_t length) {
  if (CMessageWindow* w = Window(window)) w->StartRows(bytes, length);
}

// A loaded window that is already open ignores this. When a slide starts the window stops the
// script, and UpdateAll lets it run again. A negative time counts as 0, which ends the slide at
// its first step.
void CMessageWindowSet::SlideIn(int32_t window, int32_t time) {
  if (CMessageWindow* w = Window(window)) w->SlideIn(time);
}

void CMessageWindowSet::SlideOut(int32_t window, int32_t time) {
  if (CMessageWindow* w = Window(window)) w->SlideOut(time);
}

// The surface is borrowed: the window still owns it. Null can mean either no such window or a
// window without a picture.
CSurface* CMessageWindowSet::GetWindowPicture(int32_t window) {
  CMessageWindow* w = Window(window);
  return w ? w->m_windowPictureSurface.get() : nullptr;
}

// ---- The choice window ------------------------------------------------------------------------

void CMessageWindowSet::OnChoiceKeyDown(int32_t vk) {
  // m_choiceWindow starts at 0, so keys that arrive before any OpenChoice go to window 0.
  if (CMessageWindow* w = Window(m_choiceWindow)) w->ChoiceKeyDown(static_cast<uint32_t>(vk));
}

void CMessageWindowSet::OnChoiceKeyUp(int32_t vk) {
  if (CMessageWindow* w = Window(m_choiceWindow)) w->ChoiceKeyUp(static_cast<uint32_t>(vk));
}

// ---- Window 0 ---------------------------------------------------------------------------------

int32_t CMessageWindowSet::GetShownTextLength() {
  const CMessageWindow* w = Window(0);
  return w ? w->ShownTextCount() : 0;
}

void CMessageWindowSet::SetShownTextLength(int32_t value) {
  if (CMessageWindow* w = Window(0)) w->SetShownTextCount(value);
}

void CMessageWindowSet::AddVoiceListEntry(int32_t list, const std::string& name) {
  if (CMessageWindow* w = Window(0)) w->AddVoiceListEntry(list, name);
}

void CMessageWindowSet::SetSpeaker(int32_t value) {
  // Only the low byte is kept: 256 becomes 0 and -1 becomes 255.
  if (CMessageWindow* w = Window(0)) w->SetSpeaker(static_cast<uint8_t>(value));
}

bool CMessageWindowSet::IsBacklogAvailable() {
  const CMessageWindow* w = Window(0);
  return w && w->IsAvailable();
}

void CMessageWindowSet::ClearBacklog() {
  if (CMessageWindow* w = Window(0)) w->ClearAll();
}

void CMessageWindowSet::BuildBacklogPages() {
  if (CMessageWindow* w = Window(0)) w->BuildPages();
}

int32_t CMessageWindowSet::GetBacklogPageCount() {
  const CMessageWindow* w = Window(0);
  return w ? w->GetPageCount() : 0;
}

void CMessageWindowSet::GetBacklogVoiceName(int32_t entry, char* out, size_t size) {
  // Emptied first, so that the caller finds a terminated string even when window 0 does not exist.
  if (out && size) out[0] = '\0';
  if (const CMessageWindow* w = Window(0)) w->GetVoiceName(entry, out, size);
}

// Without window 0 this gives false and leaves out untouched.
bool CMessageWindowSet::GetBacklogEntry(int32_t entry, BacklogLine& out) {
  const CMessageWindow* w = Window(0);
  return w && w->GetEntry(entry, out);
}

void CMessageWindowSet::DrawBacklogPage(int32_t entry, int32_t x, int32_t y, CSurface* target,
                                        int32_t unused1, int32_t height, uint32_t textColour,
                                        uint32_t shadowColour, int32_t unused2, int32_t gap) {
  if (CMessageWindow* w = Window(0))
    w->DrawPage(entry, x, y, target, unused1, height, textColour, shadowColour, unused2, gap);
}
