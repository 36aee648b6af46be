// Rule transitions: the area of the display page that the window shows becomes a page, each pixel
// when the progress reaches its value in a grey mask read from the data set "DATA". Blocking, like
// the other transitions: frames are computed as fast as they can be and shown straight away.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "graphics/rule_frame.h"
#include "graphics/rule_mask.h"
#include "graphics/screen_manager.h"
#include "platform/canvas.h"

void CScreenManager::ScaleMask(const uint8_t* source, uint8_t* destination, const GameRect& rect,
                               int32_t stride, int32_t width, int32_t height) {
  const int64_t sw = int64_t{rect.right} - rect.left;
  const int64_t sh = int64_t{rect.bottom} - rect.top;
  if (!source || !destination || sw <= 0 || sh <= 0 || width <= 0 || height <= 0) return;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = source + static_cast<size_t>(rect.top + y * sh / height) * stride + rect.left;
    uint8_t* out = destination + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) out[x] = row[x * sw / width];
  }
}

void CScreenManager::RuleTransition(int32_t type, int32_t page, int32_t duration, int32_t invert,
                                    int32_t edge, const std::string& maskName) {
  CSurface* source = GetPage(page >= 0 ? page % kPageCount : -1);
  CSurface* target = GetDisplaySurface();
  if (!source || !target || !m_displayShown) {
    Env().SetReady();
    return;
  }
  // What the screen showed is what the log keeps: nothing is recorded when nothing changed.
  if (RunRuleTransition(target, type, source, duration, invert, edge, maskName) &&
      m_displayPage >= 0) {
    LogCopy(m_displayPage, m_scrollX, m_scrollY, kScreenWidth, kScreenHeight, page % kPageCount, 0, 0);
  }
}

bool CScreenManager::RunRuleTransition(CSurface* target, int32_t type, CSurface* source,
                                       int32_t duration, int32_t invert, int32_t edge,
                                       const std::string& maskName) {
  if (!target || !source || !target->Is32() || !source->HasBitmap()) return false;
  if (type < rule_frame::kSoft || type > rule_frame::kEdge) return false;
  // A negative time counts as its size, for the edge as for the duration.
  const uint32_t d = static_cast<uint32_t>(std::min<int64_t>(std::llabs(int64_t{duration}), INT32_MAX));
  const uint32_t w = static_cast<uint32_t>(std::min<int64_t>(std::llabs(int64_t{edge}), INT32_MAX));
  // The window's area of the display page.
  const GameRect area{m_scrollX, m_scrollY, m_scrollX + kScreenWidth, m_scrollY + kScreenHeight};

  auto frame = std::make_unique<CSurface>();
  CSurface next, old;
  if (!frame->Create32(kScreenWidth, kScreenHeight) || !next.Create32(kScreenWidth, kScreenHeight) ||
      !old.Create32(kScreenWidth, kScreenHeight)) {
    return false;
  }
  frame->CopyRect({0, 0}, *target, area);
  next.CopyRect({0, 0}, *source, ScreenRect);
  old.CopyRect({0, 0}, *target, area);
  // The message windows stay on the screen through the transition.
  ComposeWindows(next, {0, 0}, ScreenRect);
  ComposeWindows(old, {0, 0}, ScreenRect);

  std::vector<uint8_t> bytes;
  rule_mask::Image mask;
  if (!Env().LoadDataEntry(maskName, bytes) || !rule_mask::Read(bytes.data(), bytes.size(), mask)) {
    std::fprintf(stderr, "quorvane: the rule mask %s is missing or not a mask\n", maskName.c_str());
    return false;
  }
  std::vector<uint8_t> scaled(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  ScaleMask(mask.values.data(), scaled.data(), {0, 0, mask.width, mask.height}, mask.width,
            kScreenWidth, kScreenHeight);
  for (uint8_t& v : scaled) v = rule_frame::Mapped(type, invert != 0, v);
  rule_frame::Frames frames;
  if (!frames.Prepare(type, d, w, std::move(scaled), old, next)) return false;

  RuleRun run{frames, *frame, Env().WindowCanvas(), d, w};
  m_overlay = std::move(frame);
  m_overlayRect = ScreenRect;
  m_transitionRunning = 1;
  if (type == rule_frame::kSoft) {
    RuleSoft(run);
  } else if (type == rule_frame::kHard) {
    RuleHard(run);
  } else {
    RuleEdge(run);
  }
  m_transitionRunning = 0;
  target->CopyRect({area.left, area.top}, *source, ScreenRect);
  m_overlay.reset();
  m_overlayRect = {};
  if (!Env().WindowClosing()) EffectRepaint(ScreenRect);
  return true;
}

// Without time there is no frame: the new picture replaces the area at once.
void CScreenManager::RuleSoft(RuleRun& run) {
  if (run.duration > 0) RunRuleFrames(run, run.duration);
}

void CScreenManager::RuleHard(RuleRun& run) {
  if (run.duration > 0) RunRuleFrames(run, run.duration);
}

void CScreenManager::RuleEdge(RuleRun& run) {
  const uint64_t end = rule_frame::EndValue(rule_frame::kEdge, run.duration, run.edge);
  if (end > 0) RunRuleFrames(run, end);
}

void CScreenManager::RunRuleFrames(RuleRun& run, uint64_t end) {
  uint32_t last = EffectNow();
  uint64_t acc = 0;
  for (;;) {
    const uint32_t now = EffectNow();
    // A stall never moves the transition on by more than 200 ms.
    acc += std::min<uint32_t>(now - last, 200);
    run.frames.Compute(acc, run.frame, run.dc);
    if (EffectSkip()) break;
    EffectPresent(ScreenRect);
    last = now;
    if (acc >= end) break;
  }
}
