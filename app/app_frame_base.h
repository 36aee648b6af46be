#pragma once
// The framework base of CGameApp: the platform's application.

#include "platform/application.h"

using AppFrameBase = plat::Application;
