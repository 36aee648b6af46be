// The frame layer: loading, moving, showing and composing a window, its font, string slots and
// faces.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/picture_data_set.h"
#include "tests/panels/window_fixture.h"

namespace {

using Frame = WindowTest;

TEST_F(Frame, MoveRepaintsTheOnScreenPartOfBothPlacesAndKeepsThePositionAsGiven) {
  set->Move(0, 700, -50);
  EXPECT_EQ(w->m_x, 700);
  EXPECT_EQ(w->m_y, -50);
  EXPECT_EQ(w->m_homeY, -50);
  ASSERT_EQ(host.repaints.size(), 1u);
  // Union of (100, 400)-(500, 520) and (700, -50)-(1100, 70), cut to the screen.
  EXPECT_TRUE(rectutil::Equal(host.repaints[0], {100, 0, 800, 520}));
}

TEST_F(Frame, ComposesOnlyWhileOpenAndShownAndOnlyInsideTheWindow) {
  CSurface target;
  ASSERT_TRUE(target.Create32(800, 600));
  target.Fill(0, 0, 0, 0);
  set->Compose(target, {0, 0}, {0, 0, 800, 600});
  EXPECT_NE(target.Row(450)[4 * 300 + 2], 0);  // inside: the window picture's red
  EXPECT_EQ(target.Row(399)[4 * 300 + 2], 0);  // above the window
  EXPECT_EQ(target.Row(450)[4 * 99 + 2], 0);   // left of it

  auto composedAt = [&](int y) {
    target.Fill(0, 0, 0, 0);
    set->Compose(target, {0, 0}, {0, 0, 800, 600});
    return target.Row(y)[4 * 300 + 2] != 0;
  };
  set->SlideHide(0, 1);  // hidden by the player
  EXPECT_EQ(set->GetVisibility(0), 2);
  host.now += 1000;
  set->UpdateAll();  // the slide is over
  EXPECT_FALSE(composedAt(450));
  EXPECT_FALSE(w->SetUserHidden(1, true));  // already hidden: nothing changes
  EXPECT_EQ(set->GetVisibility(0), 2);
  EXPECT_EQ(w->m_y, 600) << "hidden below the screen";
  w->m_slide.active = 1;  // a hidden window that slides is composed
  w->m_y = 400;
  EXPECT_TRUE(composedAt(450));
  w->m_slide.active = 0;
  w->m_y = 600;
  set->SlideHide(0, 0);
  EXPECT_EQ(set->GetVisibility(0), 1);
  host.now += 1000;
  set->UpdateAll();
  EXPECT_TRUE(composedAt(450));
  set->Close(0);
  EXPECT_EQ(set->GetVisibility(0), 0);
  EXPECT_FALSE(composedAt(450));
}

TEST_F(Frame, AFailedLoadLeavesTheWindowUnloadedAndItsOperationsWithoutEffect) {
  host.pictures["broken.png"] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  for (const char* name : {"missing.png", "broken.png"}) {
    EXPECT_FALSE(set->LoadWindow(0, {name}));
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_EQ(w->m_textSurface, nullptr);
  }
  EXPECT_EQ(host.loads.back(), "broken.png");  // not quiet: the data set tells the player
  set->OpenText(0);
  set->Move(0, 5, 5);
  EXPECT_EQ(w->m_x, 100);
  EXPECT_EQ(set->GetVisibility(0), 0);
  // A missing button picture fails the load as well.
  EXPECT_FALSE(set->LoadWindow(0, {"win.png", "nobuttons.ggp", "", ""}));
  EXPECT_FALSE(w->IsLoaded());
  // A good load afterwards leaves the window closed at (0, 0).
  EXPECT_TRUE(set->LoadWindow(0, {"win.png"}));
  EXPECT_EQ(w->m_x, 0);
  EXPECT_FALSE(w->IsOpen());
}

TEST_F(Frame, PictureNamesThatLeaveTheDataFolderFindNothing) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/qv_panels_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  fs::create_directories(root / "GGD");
  ASSERT_TRUE(
      qvpic::WriteFile((root / "secret.png").string(), qvpic::EncodePng(qvpic::Image(8, 8), true)));
  ASSERT_TRUE(qvpic::WriteFile((root / "GGD" / "win.png").string(),
                               qvpic::EncodePng(qvpic::Image(8, 8), true)));
  CPictureDataSet data;
  std::vector<std::string> messages;
  data.SetMessageReporter([&](const std::string& m) { messages.push_back(m); });
  ASSERT_TRUE(data.Open((root / "GGD").string(), 0, false));
  struct FolderHost : TestPanelHost {
    CPictureDataSet* data = nullptr;
    std::unique_ptr<CSurface> LoadPicture(const std::string& name, bool quiet) override {
      return data->LoadPicture(name, quiet);
    }
  } folderHost;
  folderHost.data = &data;
  CMessageWindowSet folderSet(folderHost);
  ASSERT_TRUE(folderSet.CreateWindows());
  EXPECT_TRUE(folderSet.LoadWindow(0, {"win.png"}));
  for (const char* name : {"..\\secret.png", "../secret.png", "sub\\..\\..\\secret.png"})
    EXPECT_FALSE(folderSet.LoadWindow(0, {name})) << name;
  EXPECT_EQ(messages.size(), 3u);  // each one reported as a picture that cannot be opened
  fs::remove_all(root);
}

TEST_F(Frame, FontSizesAreKeptSaneAndTheBoldSwitchRebuildsTheFont) {
  const int made = host.fontsMade;
  set->SetFontSize(0, 0);
  set->SetFontSize(0, -20);
  EXPECT_EQ(w->m_fontSize, 16);
  EXPECT_EQ(host.fontsMade, made);
  set->SetFontSize(0, 1000000);
  EXPECT_EQ(w->m_fontSize, 99);
  EXPECT_EQ(w->Font()->Desc().height, 99);
  set->SetFontSize(0, 24);
  EXPECT_EQ(w->Font()->Desc().height, 24);
  // The script's flag command asks for no rebuild on the bold switch; bold is part of the font.
  set->SetFontFlag(0, 0, 0, 0);
  EXPECT_EQ(w->Font()->Desc().weight, 400);
  set->SetFontFlag(0, 2, 0, 1);
  EXPECT_EQ(w->m_shadow, 0);
  set->SetFontStyle(0, 3);
  EXPECT_EQ(w->Font()->Desc().weight, 900);
  EXPECT_TRUE(w->Font()->Desc().italic);
  // A font that cannot be made keeps the old one.
  host.fontsFail = true;
  set->SetFontSize(0, 30);
  EXPECT_EQ(w->Font()->Desc().height, 24);
}

TEST_F(Frame, StringSlotsKeepTheirCopyAndIgnoreSlotsPastTheirCount) {
  set->SetString(0, 5, "name");
  const char* first = w->String(5);
  set->SetString(0, 5, "name");
  EXPECT_EQ(w->String(5), first);
  set->SetString(0, 5, "other");
  EXPECT_STREQ(w->String(5), "other");
  set->SetString(0, 256, "x");
  set->SetString(0, -1, "x");
  EXPECT_EQ(w->String(256), nullptr);
  EXPECT_EQ(w->String(-1), nullptr);
}

TEST_F(Frame, FacePicturesAreNamedByNumberAndVariantAndDrawnOverTheEmptyFace) {
  struct Case {
    int32_t number;
    uint8_t variant;
    const char* name;
  };
  const Case cases[] = {{12, 0, "FW012"},   {12, 1, "FW012A"}, {12, 26, "FW012@"},
                        {4096, 0, "FW000"}, {-1, 0, "FW000"},  {4095, 0, "FW4095"}};
  for (const Case& c : cases) {
    host.settings.FacePictureVariant = c.variant;
    EXPECT_EQ(w->FacePictureName(c.number), c.name) << c.number;
  }
  host.settings.FacePictureVariant = 0;
  host.AddPicture("FW000", 32, 32, 0xFF000000);
  host.AddPicture("FW003", 16, 16, 0xFFFF0000);
  set->SetFacePosition(0, 300, 10);
  set->SetTypingDelay(0, 0);
  Program p;
  p.Op(TextOpFace).Op(3).Op(0).Op(0).Op(0).Text("A");
  set->StartText(0, p.bytes.data(), p.bytes.size());
  Pass();
  const CSurface* picture = w->m_windowPictureSurface.get();
  EXPECT_EQ(picture->Row(12)[4 * 302 + 2], 0xFF);  // the face, red
  EXPECT_EQ(picture->Row(12)[4 * 302 + 1], 0x00);
  EXPECT_EQ(picture->Row(40)[4 * 302 + 2], 0x20);  // below both: the window picture
  EXPECT_EQ(w->m_messageFace, 3);
  // A face that is missing or damaged draws nothing and types on.
  host.pictures["FW007"] = {1, 2, 3};
  Program q;
  q.Op(TextOpFace).Op(7).Op(0).Op(0).Op(0).Op(TextOpFace).Op(8).Op(0).Op(0).Op(0).Text("B");
  set->StartText(0, q.bytes.data(), q.bytes.size());
  Pass();
  EXPECT_EQ(host.readyCount, 2);
}

}  // namespace
