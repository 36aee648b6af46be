/*
 * Copies an entry into the caller's vector before FreeWhole, so the result does not depend on the
 * set's buffer.
 */
#include "app/data_access.h"

#include "app/game_wnd.h"
#include "data/data_set.h"

bool LoadOtherDataEntry(const std::string& name, std::vector<uint8_t>& out) {
  out.clear();
  if (!g_mainWnd || !g_mainWnd->OtherData()) return false;
  CDataSet* set = g_mainWnd->OtherData();
  uint32_t size = 0;
  const uint8_t* bytes = set->LoadWhole(name, size);
  if (!bytes) return false;
  out.assign(bytes, bytes + size);
  set->FreeWhole();
  return true;
}
