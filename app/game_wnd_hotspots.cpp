// The main window's choice hotspots: up to 64 rectangles or hit-map areas the player picks with
// the mouse or the arrow keys and Enter, the result going into two script variables (the
// hotspot's index, and how it was picked). A waiting choice holds the script's command until a
// click; a polled one samples the pointer, the keyboard selection and the buttons once.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/game_wnd.h"
#include "app/input_state.h"
#include "core/helpers.h"
#include "graphics/picture_data_set.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "platform/cursor.h"
#include "platform/input.h"
#include "script/script_interpreter.h"

namespace {

constexpr int kKeyConfirm = 2;
constexpr int kKeyCancel = -1;
constexpr int kPointerOutside = -2;
constexpr int32_t kPageCount = 128;
// Far beyond the largest page, and small enough that an edge minus another still fits 32 bits.
constexpr int64_t kEdgeBound = int64_t{1} << 29;

bool InsideClient(int x, int y) {
  return x >= 0 && x < CScreenManager::kScreenWidth && y >= 0 && y < CScreenManager::kScreenHeight;
}

// The pointer in client coordinates; (-1, -1) when the platform cannot tell.
void PointerPosition(int& x, int& y) {
  if (!plat::GetCursorPos(x, y)) x = y = -1;
}

}  // namespace

bool CGameWnd::HotspotRecordEnabled(const HotspotRecord& record) const {
  const CScriptInterpreter* interp = m_pScriptInterpreter;
  if (!interp) return false;
  return record.kind == 0 ? interp->GetFlag(record.id) != 0 : interp->GetVariable(record.id) != 0;
}

void CGameWnd::DefineHotspot(int slot, const HotspotRecord& record) { hotspots_.Record(slot) = record; }

void CGameWnd::SetHotspotNavigation(int slot, const NavigationRecord& record) {
  hotspots_.Navigation(slot) = record;
}

bool CGameWnd::IsHotspotEnabled(int i) const { return hotspots_.IsEnabled(i); }
bool CGameWnd::IsHotspotSlotEnabled(int i) const { return hotspots_.IsSlotEnabled(i); }
int CGameWnd::HitTestHotspot(int x, int y) const { return hotspots_.HitTest(x, y); }

// An XOR: drawing the same hotspot again restores the picture under it.
void CGameWnd::DrawHotspotHighlight(int i) {
  if (i < 0 || i >= kHotspotSlots || !m_pScreenManager) return;
  const HotspotRecord& r = hotspots_.Record(i);
  CScreenManager& sm = *m_pScreenManager;
  // The edges are the script's values: a hotspot may span more than a 32-bit size can say, and
  // the scroll offset moves it further. Edges far outside any page are the same to the XOR.
  auto edge = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kEdgeBound, kEdgeBound)); };
  const int32_t left = edge(int64_t{r.left} + sm.ScrollX());
  const int32_t top = edge(int64_t{r.top} + sm.ScrollY());
  const int32_t right = edge(int64_t{r.right} + sm.ScrollX());
  const int32_t bottom = edge(int64_t{r.bottom} + sm.ScrollY());
  sm.FillRect(sm.GetDisplayPage(), r.colour[2], r.colour[1], r.colour[0], left, top, right - left, bottom - top,
              true);
  hotspotDrawn_.flip(static_cast<size_t>(i));
}

void CGameWnd::BeginChoice(int32_t indexVariable, int32_t keyVariable, int count, bool cancelAllowed, bool) {
  hotspotKeyVariable = keyVariable;
  hotspots_.SetCount(count);
  hotspotIndexVariable = indexVariable;
  hotspotMode = cancelAllowed ? kHotspotCancelAllowed : 1;
  for (int i = 0; i < hotspots_.Count(); ++i) hotspots_.Record(i).highlighted = 0;
  hotspotDrawn_.reset();
  int x = 0, y = 0;
  PointerPosition(x, y);
  const int h = HitTestHotspot(x, y);
  if (h >= 0) {
    hotspots_.Record(h).highlighted = 1;
    DrawHotspotHighlight(h);
  }
}

void CGameWnd::MoveHotspotHighlight(int x, int y) {
  int last = -1;
  for (int i = 0; i < hotspots_.Count(); ++i)
    if (hotspots_.Record(i).highlighted == 1) last = i;
  const int h = HitTestHotspot(x, y);
  if (h != last) {
    if (last >= 0) hotspots_.Record(last).highlighted = 0;
    if (h >= 0) hotspots_.Record(h).highlighted = 1;
  }
  // The screen shows the hotspot under the pointer and nothing else, whatever the arrow keys did
  // to the highlighted bytes meanwhile.
  for (int i = 0; i < kHotspotSlots; ++i)
    if (i != h && hotspotDrawn_.test(static_cast<size_t>(i))) DrawHotspotHighlight(i);
  if (h >= 0 && !hotspotDrawn_.test(static_cast<size_t>(h))) DrawHotspotHighlight(h);
}

void CGameWnd::ClickHotspot(int x, int y, int keyValue) {
  CScriptInterpreter* interp = m_pScriptInterpreter;
  if (interp && interp->Variables()) {
    interp->SetVariable(hotspotIndexVariable, HitTestHotspot(x, y));
    interp->SetVariable(hotspotKeyVariable, keyValue);
    for (int i = 0; i < kHotspotSlots; ++i)
      if (hotspotDrawn_.test(static_cast<size_t>(i))) DrawHotspotHighlight(i);
  }
  hotspotMode = 0;
  CompleteScriptCommand();
}

void CGameWnd::EndChoice(int32_t indexVariable, int32_t keyVariable, int count, bool cancelAllowed,
                         bool releasedMode) {
  if (AnyScreenOpen()) return;
  CScriptInterpreter* interp = m_pScriptInterpreter;
  int x = 0, y = 0;
  PointerPosition(x, y);
  const bool inside = InsideClient(x, y);
  auto down = [](int vk) { return g_inputState && g_inputState->IsDown(static_cast<uint32_t>(vk)); };
  auto released = [](int vk) { return g_inputState && g_inputState->IsReleased(static_cast<uint32_t>(vk)); };

  int index = kPointerOutside;
  if (inside || (CurrentHotspot() >= 0 && !down(plat::VK_LBUTTON))) {
    hotspots_.SetCount(count);
    index = HitTestHotspot(x, y);
    // The keyboard selection wins over the pointer.
    if (CurrentHotspot() >= 0) index = IsHotspotEnabled(CurrentHotspot()) ? CurrentHotspot() : -1;
  }
  if (interp) interp->SetVariable(indexVariable, index);

  int key = 0;
  if (releasedMode) {
    if (cancelAllowed && keyboardEscape) key = kKeyCancel;
    if (released(plat::VK_RETURN)) key = kKeyConfirm;
    if (released(plat::VK_LBUTTON)) key = kKeyConfirm;
  } else {
    if (cancelAllowed && down(plat::VK_RBUTTON)) key = kKeyCancel;
    if (plat::KeyHeldNow(plat::VK_RETURN)) key = kKeyConfirm;
    if (plat::KeyHeldNow(plat::VK_ESCAPE)) key = kKeyCancel;
    if (down(plat::VK_RBUTTON)) key = kKeyCancel;
    if (down(plat::VK_LBUTTON)) key = kKeyConfirm;
  }
  if (interp) interp->SetVariable(keyVariable, key);

  keyboardEscape = 0;
  // Each press is reported once.
  if (g_inputState) g_inputState->Clear();
}

void CGameWnd::ResetKeyboardSelection(int32_t defaultHotspot) {
  if (defaultHotspot != -1) hotspots_.SetDefaultHotspot(defaultHotspot);
  currentHotspot = kNoHotspot;
  keyboardEscape = 0;
}

// The arrow keys move the keyboard selection in every mode; the highlighted bytes follow, but
// nothing is drawn (a polled choice draws its own feedback).
void CGameWnd::NavigateHotspots(int vk) {
  if (!keyboardSelectionActive) {
    int x = 0, y = 0;
    PointerPosition(x, y);
    SetCurrentHotspot(HitTestHotspot(x, y));
    keyboardSelectionActive = 1;
  }
  const int start = CurrentHotspot();
  const int candidate = hotspots_.NavigateFrom(start, vk);
  if (candidate != start) {
    if (start >= 0) hotspots_.Record(start).highlighted = 0;
    if (candidate >= 0) hotspots_.Record(candidate).highlighted = 1;
  }
  // A default below -1 with nothing enabled leaves no selection rather than a stray slot number.
  SetCurrentHotspot(candidate);
}

bool CGameWnd::NavigateByTable(int& hotspot, int vk) const { return hotspots_.NavigateByTable(hotspot, vk); }

int CGameWnd::FindHotspotInDirection(int hotspot, int vk) const { return hotspots_.FindInDirection(hotspot, vk); }

bool CGameWnd::LoadHitMap(const std::string& name, int32_t x, int32_t y) {
  std::string file = name;
  AddDefaultExtension(file, ".ggd");
  if (x > HotspotTable::kMapWidth || y > HotspotTable::kMapHeight || !m_pPictureData) return false;
  const std::unique_ptr<CSurface> picture = m_pPictureData->LoadGgd(file);
  if (!picture) return false;
  return hotspots_.CopyPicture(*picture, x, y);
}

void CGameWnd::PaintHitMap(int32_t page, int32_t left, int32_t top, int32_t width, int32_t height, int32_t x0,
                           int32_t y0, int32_t value, int32_t keep) {
  page %= kPageCount;
  const CSurface* surface = page >= 0 && m_pScreenManager ? m_pScreenManager->GetPage(page) : nullptr;
  if (!surface) return;
  hotspots_.PaintFromPage(*surface, left, top, width, height, x0, y0, value, keep != 0);
}

void CGameWnd::FreeHitMap() { hotspots_.FreeHitMap(); }

int CGameWnd::HitMapAt(int x, int y) const { return hotspots_.HitMapAt(x, y); }
