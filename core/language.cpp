/*
 * Holds text-wide state; the swap returns the old flag for restoring.
 */
#include "core/language.h"

int32_t LanguageIndex = 0;
int32_t g_fixedAdvance = 0;

int32_t SwapFixedAdvanceFlag(int32_t value) {
  const int32_t old = g_fixedAdvance;
  g_fixedAdvance = value;
  return old;
}
