#pragma once
// The framework base of CGameWnd: the platform's window.

#include "platform/window.h"

using WndFrameBase = plat::Window;
