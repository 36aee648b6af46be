// The drivers of transitions 22 to 27: an effect object is made, fed the elapsed time and drawn
// until it has finished.

#include <new>

#include "graphics/screen_manager.h"
#include "graphics/transition_effect.h"

void CScreenManager::RunEffectObject(std::unique_ptr<CTransitionEffect> effect,
                                     const TransitionParams& params, plat::Canvas* dc) {
  if (!effect || !params.source || !params.target || !effect->Init(params)) return;
  uint32_t last = EffectNow();
  while (!effect->Finished()) {
    const uint32_t now = EffectNow();
    // After a step with nothing to draw `last` stays, so the elapsed time keeps growing.
    if (effect->Step(now - last)) {
      effect->Draw(dc);
      last = now;
    }
  }
}

void CScreenManager::RunSlideEffect(plat::Canvas* dc, uint32_t duration, int32_t kind) {
  std::unique_ptr<CTransitionEffect> effect;
  switch (kind) {
    case 0: effect.reset(new (std::nothrow) CSplitOutHTransition); break;
    case 1: effect.reset(new (std::nothrow) CSlideInHTransition); break;
    case 2: effect.reset(new (std::nothrow) CSplitOutVTransition); break;
    case 3: effect.reset(new (std::nothrow) CSlideInVTransition); break;
    default: return;
  }
  TransitionParams params;
  params.screenManager = this;
  params.source = GetPage(m_scratch.srcPage);
  params.target = GetDisplaySurface();
  params.duration = duration;
  RunEffectObject(std::move(effect), params, dc);
}

void CScreenManager::RunWipeEffect(plat::Canvas* dc, uint32_t duration, int32_t p1, int32_t p2,
                                   int32_t p3, int32_t p4, int flag) {
  // p1 and the flag tell 26 from 27 and change nothing: both wipe alike.
  (void)p1;
  (void)flag;
  TransitionParams params;
  params.screenManager = this;
  params.source = GetPage(m_scratch.srcPage);
  params.target = GetDisplaySurface();
  params.duration = duration;
  params.linesPerBand = p2;
  params.staggerTime = p4;
  params.direction = p3;
  RunEffectObject(std::unique_ptr<CTransitionEffect>(new (std::nothrow) CSoftWipeTransition),
                  params, dc);
}
