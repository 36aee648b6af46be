// What the script's system commands reach through the main window's script host: each data set
// opened again in its own place, and the clip rectangle the main window keeps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_script_host.h"
#include "app/game_wnd.h"
#include "data/data_set.h"
#include "graphics/picture_data_set.h"
#include "platform/backend.h"
#include "platform/bitmap.h"

namespace {

// Opens each set twice through one host, first on an existing empty folder and then on a name that
// leads nowhere. The accessor stored with each case reads the window's own pointer, so a set
// opened in another one's place would not pass for this one.
TEST(ScriptHostSystem, EachDataSetIsOpenedAgainInItsOwnPlace) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/qv_reopen_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  fs::create_directories(root / "NEW");
  const std::string base = (root / "NEW").string();
  {
    // The inner scope destroys the window and host before the scratch folder is removed below.
    CGameWnd wnd;
    CGameScriptHost host(wnd);
    struct Case {
      GameDataSet which;
      CDataSetBase* (*slot)(const CGameWnd&);
    } cases[] = {
        {GameDataSet::Pictures, [](const CGameWnd& w) -> CDataSetBase* { return w.m_pPictureData; }},
        {GameDataSet::Effects, [](const CGameWnd& w) -> CDataSetBase* { return w.m_pEffectData; }},
        {GameDataSet::Music, [](const CGameWnd& w) -> CDataSetBase* { return w.m_pMusicData; }},
        {GameDataSet::Voices, [](const CGameWnd& w) -> CDataSetBase* { return w.m_pVoiceData; }},
        {GameDataSet::Stream, [](const CGameWnd& w) -> CDataSetBase* { return w.m_pStreamData; }},
        {GameDataSet::Other, [](const CGameWnd& w) -> CDataSetBase* { return w.m_pOtherData; }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.which));
      // NEW holds no entries, so success needs only the folder itself. The 3 asks for a cache,
      // which HasCache then confirms.
      ASSERT_TRUE(host.ReopenDataSet(c.which, base, 3));
      CDataSetBase* set = c.slot(wnd);
      ASSERT_NE(set, nullptr);
      EXPECT_TRUE(set->IsOpen());
      EXPECT_TRUE(set->HasCache());
      // A name with no folder or pack behind it leaves a set without a member.
      EXPECT_FALSE(host.ReopenDataSet(c.which, (root / "MISSING").string(), 0));
      // The pointer is fetched again rather than taken from set, since reopening may put another
      // object there. A failed reopen must leave a closed set, not a null pointer.
      ASSERT_NE(c.slot(wnd), nullptr);
      EXPECT_FALSE(c.slot(wnd)->IsOpen());
    }
  }
  fs::remove_all(root);
}

TEST(ScriptHostSystem, ClipRectangleIsKeptAndFreed) {
  ASSERT_TRUE(plat::SelectBackend(plat::BackendKind::Headless));
  {
    CGameWnd wnd;
    CGameScriptHost host(wnd);
    const GameRect client{0, 0, 800, 600};
    // The rectangle must reach two places: the backend, which does the clipping, and the window's
    // own copy in clipRect.
    host.ClipCursor(&client);
    plat::Rect r{};
    ASSERT_TRUE(plat::headless::CursorClip(r));
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);
    EXPECT_TRUE(wnd.hasClipRect);
    EXPECT_EQ(wnd.clipRect.right, 800);
    // A null rectangle lifts the clip in the backend and clears hasClipRect.
    host.ClipCursor(nullptr);
    EXPECT_FALSE(plat::headless::CursorClip(r));
    EXPECT_FALSE(wnd.hasClipRect);
  }
  plat::ShutdownBackend();
}

}  // namespace
