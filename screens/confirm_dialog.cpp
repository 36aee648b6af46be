#include "screens/confirm_dialog.h"

#include "screens/screen_debug.h"

CConfirmDialog::CConfirmDialog(PanelHost& host, SystemScreenHost& screens)
    : CSystemScreen(host, screens, ConfirmEndGame) {}

bool CConfirmDialog::Ask(const char*, ConfirmCallback, void*) {
  ScreenNotBuilt("the confirmation screen");
  return false;
}
