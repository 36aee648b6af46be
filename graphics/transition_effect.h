#pragma once
// Transitions 22 to 27 are small objects: created for one transition, initialised with the
// parameters, stepped with the elapsed time and drawn until they finish, then deleted. They work
// on the whole display page, whatever rectangle the command named, and show the whole source
// page at the end.

#include <cstdint>
#include <memory>

#include "core/game_rect.h"

class CScreenManager;
class CSurface;
namespace plat {
class Canvas;
}

// What the driver hands to Init.
struct TransitionParams {
  CScreenManager* screenManager = nullptr;
  CSurface* source = nullptr;  // the source page
  CSurface* target = nullptr;  // the display page (32-bit)
  uint32_t duration = 0;       // after the effect speed and skipping
  int32_t linesPerBand = 1;    // soft wipe only: p2
  int32_t staggerTime = 0;     // soft wipe only: p4
  int32_t direction = 0;       // soft wipe only: p3
};

class CTransitionEffect {
 public:
  virtual ~CTransitionEffect() = default;
  // False when the object cannot work; it is then deleted without drawing.
  virtual bool Init(const TransitionParams& params) = 0;
  // Frees what Init made.
  virtual void Cleanup() {}
  // Advances by the milliseconds since the last step that returned true; false means nothing
  // to draw (always for 0 ms).
  virtual bool Step(uint32_t elapsed) = 0;
  // Draws what the last step computed.
  virtual void Draw(plat::Canvas* dc) = 0;

  bool Finished() const { return m_finished != 0; }

 protected:
  // What every class keeps of the parameters.
  void Take(const TransitionParams& params);
  // The player's click ends the effect with its final picture.
  void SkipToEndOnClick();

  uint8_t m_finished = 0;
  CScreenManager* m_screenManager = nullptr;
  CSurface* m_source = nullptr;
  CSurface* m_target = nullptr;
  uint64_t m_duration = 0;
  uint64_t m_elapsed = 0;
  uint8_t m_redraw = 0;
};

// The two halves of the new picture, or of the old one with the new picture in the gap, moving
// along one axis: columns for the H classes, rows for the V classes.
class CAxisTransition : public CTransitionEffect {
 public:
  bool Step(uint32_t elapsed) override;

 protected:
  explicit CAxisTransition(bool vertical) : m_vertical(vertical) {}

  struct Part {
    const CSurface* from = nullptr;
    GameRect src;
    int32_t at = 0;  // destination along the axis
  };
  // The target's length along the axis.
  int32_t AxisLength() const;
  // Lines [a, b) of the axis across the whole other side.
  GameRect Lines(int32_t a, int32_t b) const;
  // Copies a part into the target; the rectangle it covers there.
  GameRect Put(const Part& part) const;
  // The parts of a moment before the end, when each half has moved e = half x elapsed /
  // duration lines.
  virtual void Place(int32_t e, int32_t half, int32_t length) = 0;

  bool m_vertical;
  Part m_parts[3];
  int m_partCount = 0;
};

// 23 and 25: the new picture's halves slide in from both edges and meet in the centre.
class CSlideInTransition : public CAxisTransition {
 public:
  bool Init(const TransitionParams& params) override;
  void Draw(plat::Canvas* dc) override;

 protected:
  using CAxisTransition::CAxisTransition;
  void Place(int32_t e, int32_t half, int32_t length) override;
};
class CSlideInHTransition final : public CSlideInTransition {
 public:
  CSlideInHTransition() : CSlideInTransition(false) {}
};
class CSlideInVTransition final : public CSlideInTransition {
 public:
  CSlideInVTransition() : CSlideInTransition(true) {}
};

// 22 and 24: the old picture splits at the centre line and its halves slide out to both edges,
// the new picture showing in the growing gap.
class CSplitOutTransition : public CAxisTransition {
 public:
  ~CSplitOutTransition() override { Cleanup(); }
  bool Init(const TransitionParams& params) override;
  void Cleanup() override;
  void Draw(plat::Canvas* dc) override;

 protected:
  using CAxisTransition::CAxisTransition;
  void Place(int32_t e, int32_t half, int32_t length) override;
  std::unique_ptr<CSurface> m_old;  // the whole target as it was at Init
};
class CSplitOutHTransition final : public CSplitOutTransition {
 public:
  CSplitOutHTransition() : CSplitOutTransition(false) {}
};
class CSplitOutVTransition final : public CSplitOutTransition {
 public:
  CSplitOutVTransition() : CSplitOutTransition(true) {}
};

// 26 and 27: a staggered wipe in bands of lines; each band fills line by line, the bands
// starting one after another.
class CSoftWipeTransition final : public CTransitionEffect {
 public:
  bool Init(const TransitionParams& params) override;
  bool Step(uint32_t elapsed) override;
  void Draw(plat::Canvas* dc) override;

 private:
  // How many lines of a band are open at time x, for a band starting at `start`.
  uint64_t Progress(uint64_t x, uint64_t start) const;
  void CopyLine(int32_t line);

  int32_t m_linesPerBand = 1;  // N
  int32_t m_bandCount = 1;     // B
  int64_t m_fillTime = 0;      // F: one band's fill
  int64_t m_bandDelay = 0;
  int32_t m_direction = 0;
  bool m_forward = true;
  int32_t m_length = 600;      // lines: 600 rows or 800 columns
  uint64_t m_previous = 0;
  GameRect m_targetRect;
};
