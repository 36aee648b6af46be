#pragma once
// The current language and the text-advance switch that every text routine reads.

#include <cstdint>

extern int32_t LanguageIndex;  // always 0 (Japanese, character set 128)
extern int32_t g_fixedAdvance;  // 1: every character advances by half the font height
// Sets g_fixedAdvance and returns its previous value.
int32_t SwapFixedAdvanceFlag(int32_t value);
