// The panel channels' buffers are freed by the stack one update after their sound has stopped,
// and only while no screen is open: a click sound of the last screen is heard to its end.

#include <gtest/gtest.h>

#include "screens/system_screen_stack.h"
#include "tests/panels/test_panel_host.h"
#include "tests/screens/recording_screen_host.h"
#include "tests/screens/screen_sound.h"

namespace {

TEST(PanelChannelRelease, AStoppedPanelSoundIsReleasedOneUpdateLaterAndOnlyWithNoScreenOpen) {
  ScreenSound sound;
  sound.Put("TITLE01", 4000);
  TestPanelHost host;
  ASSERT_TRUE(sound.Start(host));
  CSoundManager* manager = sound.manager;
  RecordingScreenHost screens;
  screens.sound = manager;
  CSystemScreenStack stack(host, screens);
  ASSERT_TRUE(stack.Create());
  auto loaded = [&] { return sound.Loaded(PanelSoundChannel) != 0; };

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
}

}  // namespace
