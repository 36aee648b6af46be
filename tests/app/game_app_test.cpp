/*
 * Tests the font records, the reading of the start-up file and registry store, and the choice
 * between window and full screen. The configuration tests first change into a scratch folder,
 * because ReadConfiguration looks for ZIR.CHS and the voice folder relative to the current one.
 * They then read into a CGameApp of their own, so no settings carry over from test to test. The
 * display tests need no folder: they describe a desktop by hand and let DecideDisplay change a
 * GameSettings in place.
 */
#include <gtest/gtest.h>

#include "app/game_app.h"

TEST(FontRecords, OneForEachLanguage) {
  EXPECT_EQ(theApp.GetLanguageFont().CharSet, 128);
  ASSERT_NE(theApp.GetFontRecord(3), nullptr);
  EXPECT_EQ(theApp.GetFontRecord(3)->CharSet, 136);
  EXPECT_STREQ(theApp.GetFontRecord(1)->FaceName, "Times New Roman");
  EXPECT_STREQ(theApp.GetFontRecord(2)->SecondFaceName, "GulimChe");
  // An index below zero or past the last record gives null, so a caller must check before using
  // the result.
  EXPECT_EQ(theApp.GetFontRecord(4), nullptr);
  EXPECT_EQ(theApp.GetFontRecord(-1), nullptr);
  // The swap exchanges 0 and 5, so applying it twice gives back the first value.
  EXPECT_EQ(SwapFixedAdvanceFlag(5), 0);
  EXPECT_EQ(SwapFixedAdvanceFlag(0), 5);
}

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
// Runs a test inside a scratch game folder and restores the current folder afterwards.
class InGameFolder {
 public:
  InGameFolder() {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/qv-app-XXXXXX";
    path_ = mkdtemp(templ);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  // Goes back before deleting, so that the process is not left in a removed folder. A failed
  // removal lands in the error code instead of being thrown out of the destructor.
  ~InGameFolder() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  void Write(const std::string& name, const std::string& text) {
    // Binary mode keeps the line ends exactly as given, and the temporary stream closes the file
    // at the end of the statement, before anything reads it.
    std::ofstream(path_ + "/" + name, std::ios::binary) << text;
  }
  // Makes one level only: "data" has to exist before "data/VOICE".
  void Folder(const std::string& name) { mkdir((path_ + "/" + name).c_str(), 0755); }

 private:
  std::string path_;
  std::filesystem::path old_;
};
}  // namespace

TEST(ReadConfiguration, WithoutAStartUpFileEverythingIsDefault) {
  InGameFolder dir;
  CGameApp app;
  ASSERT_TRUE(app.ReadConfiguration());
  EXPECT_EQ(app.Title, "NoTitle");
  EXPECT_EQ(app.MusicKind, 1);
  EXPECT_TRUE(app.RegistryKeyPath.empty());
  for (const std::string* d : {&app.DataDir, &app.SaveDir, &app.MusicDir, &app.VideoDir, &app.VoiceDir})
    EXPECT_EQ(*d, ".\\");
  EXPECT_TRUE(app.InstallDir.empty());
  EXPECT_EQ(app.ScriptSetName, "CHT");
  EXPECT_EQ(app.PictureSetName, "GGD");
  EXPECT_EQ(app.StartScenario, "START");
  EXPECT_EQ(app.FullScreen, 0);
  EXPECT_EQ(app.TextDelay, 3);
  EXPECT_EQ(app.MusicVolume, 128);
  EXPECT_EQ(app.ClickStopsSkipAuto, 1);
  // No "VOICE" anywhere: voice is off and looked up in the data folder.
  EXPECT_EQ(app.VoiceOn, 0);
  EXPECT_EQ(app.VoiceDataPresent, 0);
  EXPECT_TRUE(app.ConfigurationLoaded);
}

TEST(ReadConfiguration, ReadsTheStartUpValues) {
  InGameFolder dir;
  // The TITLE of another section must not be taken, the section name matches in any case, and the
  // blanks around key and value are dropped.
  dir.Write("ZIR.CHS", "; comment\r\n[Other]\r\nTITLE=Wrong\r\n[startupinfo]\r\n title = My Game \r\nBGMTYPE=6\r\n"
                       "HELP=" + std::string(40, 'h') + "\r\n");
  dir.Folder("VOICE");
  CGameApp app;
  ASSERT_TRUE(app.ReadConfiguration());
  EXPECT_EQ(app.Title, "My Game");
  EXPECT_EQ(app.MusicKind, 2);
  EXPECT_EQ(app.HelpFile, std::string(31, 'h'));  // a 32-byte buffer
  // No voice folder is configured, so the VOICE folder made in the current one is what turns the
  // voice on.
  EXPECT_EQ(app.VoiceOn, 1);
  EXPECT_EQ(app.VoiceDataPresent, 1);
}

TEST(ReadConfiguration, NothingIsWrittenBackWithoutAKey) {
  InGameFolder dir;
  CGameApp app;
  app.WriteConfiguration();  // nothing read: nothing to write, and no key
  ASSERT_TRUE(app.ReadConfiguration());
  EXPECT_TRUE(app.RegistryKeyPath.empty());
  // Now there are settings but still no key path. No expectation follows: the call only has to
  // return.
  app.WriteConfiguration();
}

TEST(ReadConfiguration, CompanyWithoutKeyIsNotConfigured) {
  InGameFolder dir;
  dir.Write("ZIR.CHS", "[StartUpInfo]\nCOMPANY=Maker\n");
  CGameApp app;
  ASSERT_TRUE(app.ReadConfiguration());
  EXPECT_TRUE(app.RegistryKeyPath.empty());
}

// The caps column has two bits. Bit 0 means that the desktop offers 800 x 600 at its own depth,
// bit 1 that it is larger than 800 x 600 in both directions: 1024 x 768 with the mode gives 3,
// 1024 x 600 without it gives 0. Without bit 1 the result is full screen whatever was asked; with
// bit 1 alone it is a window. With both, an explicit option overrides the stored setting.
TEST(CheckDisplay, DecidesWindowOrFullScreenFromTheDesktop) {
  struct Case {
    int w, h, bpp;
    bool mode800;
    bool held;
    AppOptions::Display choice;
    uint8_t fullIn;
    bool ok;
    uint8_t fullOut, caps;
  } cases[] = {
      {1024, 768, 32, true, false, AppOptions::Display::Default, 1, true, 1, 3},
      {1024, 768, 32, true, true, AppOptions::Display::Default, 1, true, 0, 3},  // F8 held: a window
      {1024, 768, 32, true, false, AppOptions::Display::Window, 1, true, 0, 3},
      {1024, 768, 32, true, false, AppOptions::Display::FullScreen, 0, true, 1, 3},
      {800, 600, 32, true, true, AppOptions::Display::Window, 0, true, 1, 1},    // not larger: forced
      {1024, 768, 32, false, false, AppOptions::Display::Default, 1, true, 0, 2},  // no mode: window
      {1024, 600, 32, false, false, AppOptions::Display::Window, 0, true, 1, 0},
      {1024, 768, 8, true, false, AppOptions::Display::Default, 1, false, 1, 0},
      {1024, 768, 15, true, false, AppOptions::Display::Default, 1, false, 1, 0},
      {1024, 768, 16, false, false, AppOptions::Display::Default, 1, true, 0, 2},  // the mode is 32-bit
  };
  for (const Case& c : cases) {
    DesktopDisplay d;
    d.present = true;
    d.width = c.w;
    d.height = c.h;
    d.bitsPerPixel = c.bpp;
    // Without the mode of the desktop's depth there is still one of another depth.
    d.modes.push_back({800, 600, c.mode800 ? c.bpp : (c.bpp == 32 ? 16 : 32), 0});
    // A mode of the right depth but the wrong size, which must not count as the 800 x 600 one.
    d.modes.push_back({640, 480, c.bpp, 0});
    GameSettings s;
    s.FullScreen = c.fullIn;
    EXPECT_EQ(DecideDisplay(d, c.held, c.choice, s), c.ok) << c.w << "x" << c.h << "x" << c.bpp;
    // For a refused depth (8 or 15 bits) the last two columns of the row are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(s.FullScreen, c.fullOut) << c.w << "x" << c.h << " held " << c.held;
    EXPECT_EQ(s.DisplayCaps, c.caps) << c.w << "x" << c.h;
  }
}

TEST(CheckDisplay, RefreshRateOfTheDesktopMustMatch) {
  DesktopDisplay d;
  d.present = true;
  d.width = 1280;
  d.height = 1024;
  d.bitsPerPixel = 32;
  d.refreshRate = 75;
  // The 60 Hz mode comes first, so a search that stopped at size and depth would pick the wrong
  // one.
  d.modes = {{800, 600, 32, 60}, {800, 600, 32, 75}};
  GameSettings s;
  ASSERT_TRUE(DecideDisplay(d, false, AppOptions::Display::Default, s));
  EXPECT_EQ(s.DisplayMode.RefreshRate, 75);
  // The same settings are used again and still hold the 75 Hz mode, which the second call has to
  // clear.
  d.modes = {{800, 600, 32, 60}};
  ASSERT_TRUE(DecideDisplay(d, false, AppOptions::Display::Default, s));
  EXPECT_EQ(s.DisplayCaps, 2);
  EXPECT_EQ(s.DisplayMode.Width, 0);  // nothing left over from the search
}

TEST(ReadConfiguration, ReadsTheKeyAndMendsItsFolders) {
  InGameFolder dir;
  dir.Write("ZIR.CHS", "[StartUpInfo]\nCOMPANY=Maker\nKEY=Game\nTITLE=T\n");
  dir.Folder("data");
  dir.Folder("data/VOICE");
  const std::string store = std::filesystem::current_path().string() + "/registry.txt";
  dir.Write("registry.txt",
            "[HKEY_CURRENT_USER\\SOFTWARE\\Maker\\Game]\n"
            "\"DataDir\"=\"data\"\n\"VoiceDir\"=\"voices\\\\\"\n\"SaveDir\"=\".\\\\\"\n"
            "\"MusicDir\"=\"music\"\n\"VideoDir\"=\"\"\n"
            "\"WndPos\"=hex:f4,ff,ff,ff,00,00,00,00\n\"UserSetup\"=hex:02,00,00,01,00,11,22,33,07,01\n");
  setenv("QV_REGISTRY_FILE", store.c_str(), 1);
  CGameApp app;
  const bool ok = app.ReadConfiguration();
  // Unset before the assertion, since a failing ASSERT_TRUE leaves the test at once and later
  // tests would still read this store.
  unsetenv("QV_REGISTRY_FILE");
  ASSERT_TRUE(ok);
  EXPECT_EQ(app.RegistryKeyPath, "SOFTWARE\\Maker\\Game");
  // A folder written without its separator gets one; an empty one stays empty.
  EXPECT_EQ(app.DataDir, "data\\");
  EXPECT_EQ(app.MusicDir, "music\\");
  EXPECT_EQ(app.VideoDir, "");
  EXPECT_TRUE(app.InstallDir.empty());  // absent is allowed
  // The voices are not in VoiceDir but in DataDir: they are found there and stay on.
  EXPECT_EQ(app.VoiceDir, "data\\");
  EXPECT_EQ(app.VoiceDataPresent, 1);
  // WndPos is two signed 32-bit numbers, low byte first: f4 ff ff ff is -12.
  EXPECT_EQ(app.WindowLeft, -12);
  EXPECT_EQ(app.WindowTop, 0);
  EXPECT_EQ(app.FullScreen, 1);  // byte 0 of 2 reads as full screen
  // The voice switch is separate from the presence of voice data: it is 0 here while
  // VoiceDataPresent is 1.
  EXPECT_EQ(app.VoiceOn, 0);
  EXPECT_EQ(app.EffectsOn, 1);
  // The volumes are bytes 5 and 7 of UserSetup and the text delay is byte 8, counted from 0.
  EXPECT_EQ(app.VoiceVolume, 0x11);
  EXPECT_EQ(app.MusicVolume, 0x33);
  EXPECT_EQ(app.TextDelay, 7);
}
