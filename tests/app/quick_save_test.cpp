// The quick keys' slot choice, the thumbnails read into the screens' sheet, and what F3 and F4 do
// with their permissions, on a main window that holds a save file built byte by byte and an
// interpreter, without a window.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "app/game_panel_host.h"
#include "app/game_script_host.h"
#include "app/game_system_screen_host.h"
#include "app/game_wnd.h"
#include "movie/movie_player.h"
#include "platform/backend.h"
#include "save/save_file.h"
#include "screens/system_screen_stack.h"
#include "script/script_interpreter.h"
#include "tests/save/save_image.h"

namespace {

constexpr uint32_t kRecordSize = 28488;

struct Stamp {
  uint16_t year, month, day, hour, minute, second, ms;
};

class QuickSave : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessOptions o;
    o.messageBoxesToStderr = false;
    ASSERT_TRUE(plat::SelectBackend(plat::BackendKind::Headless, o));
    char tmpl[] = "/tmp/qv_quicksave_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    image_ = save_image::NewFile();
  }
  void TearDown() override {
    wnd_.reset();
    std::remove(Path().c_str());
    std::remove(dir_.c_str());
    plat::ShutdownBackend();
  }
  std::string Path() const { return dir_ + "/ZIR.CSA"; }

  // A used slot: its stamp, and a thumbnail whose every byte says which slot it is.
  void AddSlot(int slot, Stamp s) {
    const uint32_t at = static_cast<uint32_t>(image_.size());
    std::vector<uint8_t> record(kRecordSize, 0);
    const uint16_t words[8] = {s.year, s.month, 0, s.day, s.hour, s.minute, s.second, s.ms};
    for (int i = 0; i < 8; ++i) {
      record[2 * i] = static_cast<uint8_t>(words[i]);
      record[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    for (uint32_t i = 0; i < save_layout::kThumbnailBytes; ++i) record[56 + i] = static_cast<uint8_t>(slot + i % 3);
    save_image::Put(image_, at, record);
    save_image::SetEntry(image_, slot, at, kRecordSize, static_cast<uint32_t>(slot + 3));
  }
  // The main window with the file, an interpreter on it, and the screen stack.
  CGameWnd& Open() {
    wnd_.reset();  // the file is let go before it is written anew
    EXPECT_TRUE(save_image::WriteFile(Path(), image_));
    wnd_ = std::make_unique<CGameWnd>();
    CGameWnd& w = *wnd_;
    w.m_pSaveFile = new CSaveFile();
    EXPECT_TRUE(w.m_pSaveFile->Open(Path()));
    w.m_pScriptHost = new CGameScriptHost(w);
    w.m_pScriptInterpreter = new CScriptInterpreter(w.m_pScriptHost, w.m_pSaveFile);
    w.m_pPanelHost = new CGamePanelHost(w);
    w.m_pSystemScreenHost = new CGameSystemScreenHost(w);
    w.m_pSystemScreenStack = new CSystemScreenStack(*w.m_pPanelHost, *w.m_pSystemScreenHost);
    EXPECT_TRUE(w.m_pSystemScreenStack->Create());
    w.m_pMoviePlayer = new CMoviePlayer(nullptr);
    return w;
  }
  const uint8_t* SheetPixel(int slot, int x, int y) {
    return wnd_->GetThumbnailSheet()->Row(84 * slot + y) + 4 * x;
  }

  std::string dir_;
  std::vector<uint8_t> image_;
  std::unique_ptr<CGameWnd> wnd_;
};

TEST_F(QuickSave, SavingTakesTheFirstFreeQuickSlotElseTheOldestAndLoadingTheNewest) {
  EXPECT_EQ(Open().PickQuickSaveSlot(true), 50);
  EXPECT_EQ(wnd_->PickQuickSaveSlot(false), -1);
  EXPECT_FALSE(wnd_->HasQuickSave());

  AddSlot(50, {2024, 5, 1, 10, 0, 0, 0});
  AddSlot(52, {2024, 5, 1, 9, 0, 0, 0});
  EXPECT_EQ(Open().PickQuickSaveSlot(true), 51);
  EXPECT_EQ(wnd_->PickQuickSaveSlot(false), 50);
  EXPECT_TRUE(wnd_->HasQuickSave());

  // All ten used: by date, then time of day, then milliseconds; the lowest slot wins a tie.
  image_ = save_image::NewFile();
  const Stamp stamps[10] = {
      {2024, 5, 2, 0, 0, 0, 0},    {2024, 5, 1, 23, 59, 59, 999}, {2024, 5, 1, 23, 59, 59, 998},
      {2024, 5, 1, 23, 59, 59, 998}, {2023, 12, 31, 0, 0, 0, 0},   {2025, 1, 1, 0, 0, 0, 0},
      {2025, 1, 1, 0, 0, 0, 0},    {2024, 6, 1, 0, 0, 0, 0},      {2023, 12, 31, 0, 0, 0, 0},
      {2024, 5, 3, 0, 0, 0, 0}};
  for (int i = 0; i < 10; ++i) AddSlot(50 + i, stamps[i]);
  EXPECT_EQ(Open().PickQuickSaveSlot(true), 54);
  EXPECT_EQ(wnd_->PickQuickSaveSlot(false), 55);
  // A day of the week plays no part, milliseconds do.
  image_ = save_image::NewFile();
  for (int i = 0; i < 10; ++i) AddSlot(50 + i, {2024, 1, 1, 0, 0, 0, static_cast<uint16_t>(i == 7 ? 5 : 9)});
  EXPECT_EQ(Open().PickQuickSaveSlot(true), 57);
  EXPECT_EQ(wnd_->PickQuickSaveSlot(false), 50);
}

TEST_F(QuickSave, ThumbnailsComeFromTheFileIntoTheSheetAndASlotOutsideItIsRefused) {
  AddSlot(3, {2024, 1, 1, 0, 0, 0, 0});
  AddSlot(57, {2024, 1, 1, 0, 0, 0, 0});
  CGameWnd& w = Open();
  for (int slot : {3, 57}) {
    EXPECT_EQ(SheetPixel(slot, 0, 0)[0], slot);
    EXPECT_EQ(SheetPixel(slot, 0, 0)[1], slot + 1);
    EXPECT_EQ(SheetPixel(slot, 0, 0)[2], slot + 2);
    EXPECT_EQ(SheetPixel(slot, 111, 83)[3], 0);
  }
  for (int slot : {-1, 60, 1000}) EXPECT_FALSE(w.LoadSlotThumbnail(slot)) << slot;
  EXPECT_TRUE(w.LoadSlotThumbnail(3));
  // A slot whose thumbnail the file cannot give in full leaves the sheet as it was.
  w.GetThumbnailSheet()->Row(84 * 59)[0] = 77;
  save_image::SetEntry(image_, 59, static_cast<uint32_t>(image_.size()) - 100, 100, 62);
  CGameWnd& again = Open();
  again.GetThumbnailSheet()->Row(84 * 59)[0] = 77;
  EXPECT_FALSE(again.LoadSlotThumbnail(59));
  EXPECT_EQ(SheetPixel(59, 0, 0)[0], 77);
}

TEST_F(QuickSave, TheQuickKeysDoNothingWithoutTheirPermissionAndActAtOnceWithConfirmationsOff) {
  image_[save_layout::kQuickConfirmOffOffset] = 1;
  CGameWnd& w = Open();
  EXPECT_FALSE(w.ConfirmationsEnabled());
  w.quickSaveAllowed = 0;
  w.QuickSaveKey();
  EXPECT_FALSE(w.HasQuickSave());
  w.quickSaveAllowed = 1;
  // The keys ask the movie player whether a movie runs: without one they do nothing.
  CMoviePlayer* movie = std::exchange(w.m_pMoviePlayer, nullptr);
  w.QuickSaveKey();
  EXPECT_FALSE(w.HasQuickSave());
  w.m_pMoviePlayer = movie;
  w.QuickSaveKey();
  EXPECT_TRUE(w.Interpreter()->IsSlotUsed(50));
  EXPECT_FALSE(w.AnyScreenOpen());

  // F4: not while loading is refused, nor while the script turned the keys off in waits.
  w.quickLoadAllowed = 0;
  w.QuickLoadKey();
  EXPECT_EQ(w.quickSaveAllowed, 1);
  w.quickLoadAllowed = 1;
  w.Interpreter()->SetWaitQuickKeys(0);
  w.QuickLoadKey();
  EXPECT_EQ(w.quickSaveAllowed, 1);
  w.Interpreter()->SetWaitQuickKeys(1);
  movie = std::exchange(w.m_pMoviePlayer, nullptr);
  w.QuickLoadKey();
  EXPECT_EQ(w.quickSaveAllowed, 1);
  w.m_pMoviePlayer = movie;
  w.QuickLoadKey();
  EXPECT_EQ(w.quickSaveAllowed, 0) << "a load without the question takes both permissions";
  EXPECT_EQ(w.quickLoadAllowed, 0);
}

TEST_F(QuickSave, WithoutAQuickSaveF4DoesNothing) {
  CGameWnd& w = Open();
  EXPECT_TRUE(w.ConfirmationsEnabled());
  plat::headless::ClearMessageBoxes();
  w.QuickLoadKey();
  EXPECT_EQ(w.quickLoadAllowed, 1);
  EXPECT_FALSE(w.AnyScreenOpen());
  EXPECT_TRUE(plat::headless::MessageBoxes().empty()) << "not even the click sound's message";
}

}  // namespace
