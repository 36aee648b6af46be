/*
 * Reports on stderr that a screen cannot open.
 */
#include "screens/screen_debug.h"

#include <cstdio>

void ScreenNotBuilt(const char* what) {
  std::fprintf(stderr, "quorvane: %s is not available yet; nothing opens\n", what);
}
