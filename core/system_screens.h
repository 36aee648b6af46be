#pragma once
// What the script, the main window and the system screens say to each other about the screens:
// which screen, which question, and how the answer comes back.

#include <cstdint>

// The index of a screen in the screen stack, also used by the main window's forwarders and the
// script's screen commands.
enum SystemScreenId : int32_t {
  ScreenSettings = 0,
  ScreenSave = 1,
  ScreenLoad = 2,
  ScreenConfirm = 3,
  ScreenMenu = 4,
  ScreenBacklog = 5,
  ScreenTitle = 6,
};

// The confirmation screen's mode: which question it asks.
enum ConfirmKind : int32_t {
  ConfirmEndGame = 0,
  ConfirmEndGameOnClose = 1,
  ConfirmReturnToTitle = 2,
  ConfirmSavedNotice = 3,
  ConfirmQuickLoad = 4,
};

// Called once when the confirmation screen closes: result 1 yes, 0 no; user is the caller's value.
using ConfirmCallback = int (*)(int result, void* user);
