#pragma once
// The one debug line of a screen that cannot open yet.

void ScreenNotBuilt(const char* what);
