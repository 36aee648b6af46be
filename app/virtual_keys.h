#pragma once
// The virtual-key codes the application frame tests (the platform's codes).

#include "platform/input.h"

using plat::VK_CONTROL;
using plat::VK_F8;
using plat::VK_LBUTTON;
using plat::VK_RBUTTON;
using plat::VK_RETURN;
using plat::VK_SHIFT;
constexpr int VK_KEY_W = 'W';
