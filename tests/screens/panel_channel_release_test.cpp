// The panel channels' buffers are freed by the stack one update after their sound has stopped,
// and only while no screen is open: a click sound of the last screen is heard to its end.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "data/data_set.h"
#include "panels/panel.h"
#include "screens/system_screen_stack.h"
#include "sound/audio_device.h"
#include "sound/sound_manager.h"
#include "tests/panels/test_panel_host.h"
#include "tests/screens/recording_screen_host.h"
#include "tests/sound/sound_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(PanelChannelRelease, AStoppedPanelSoundIsReleasedOneUpdateLaterAndOnlyWithNoScreenOpen) {
  soundtest::HeadlessAt(7000);
  char tmpl[] = "/tmp/qv_screenchannels_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  fs::create_directories(root / "SE");
  {
    soundtest::WaveSpec spec;
    spec.data = soundtest::Ramp16(4000);
    const std::vector<uint8_t> bytes = soundtest::MakeWave(spec);
    std::ofstream f(root / "SE/TITLE01.wav", std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  CDataSet effects;
  ASSERT_TRUE(effects.Open((root / "SE").string(), 0, false));
  soundtest::TestHost soundHost;
  CAudioDevice device(&soundHost);
  ASSERT_EQ(device.Init(nullptr), AudioReady);
  CSoundManager* manager = device.SoundManager();
  TestPanelHost host;
  host.audio = &device;
  host.effectData = &effects;
  RecordingScreenHost screens;
  screens.sound = manager;
  CSystemScreenStack stack(host, screens);
  ASSERT_TRUE(stack.Create());
  auto loaded = [&] { return manager->ChannelBuffer(0, PanelSoundChannel) != nullptr; };

  ASSERT_TRUE(stack.PlaySound("TITLE01", false, -1));
  ASSERT_TRUE(manager->IsPlaying(PanelSoundChannel));
  stack.Update(100);  // seen playing
  stack.Update(150);
  EXPECT_TRUE(loaded()) << "not while it plays";
  manager->Stop(PanelSoundChannel, false);
  IdleDeadline due(200);
  stack.AddIdleDeadlines(due);
  EXPECT_TRUE(due.Immediate()) << "the stopped channel is released by the next update";
  stack.Update(200);
  EXPECT_FALSE(loaded());
  IdleDeadline after(250);
  stack.AddIdleDeadlines(after);
  EXPECT_FALSE(after.Any());

  // A channel that has never been seen playing is left alone.
  ASSERT_TRUE(stack.PlaySound("TITLE01", false, -1));
  manager->Stop(PanelSoundChannel, false);
  stack.Update(300);
  EXPECT_TRUE(loaded());
  fs::remove_all(root);
}

}  // namespace
