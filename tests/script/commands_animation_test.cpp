// The animation commands: the file name the script gives becomes its stem's ".Gan", the level
// reaches the player's jumps, freezing and unloading end what the script sees as playing, and a
// missing animation lets the script go on.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/frame_anim_player.h"
#include "graphics/screen_host.h"
#include "graphics/screen_manager.h"
#include "tests/script/interpreter_fixture.h"
#include "tools/gan/gan_writer.h"

using interp_test::Rig;

namespace {

class FileHost : public ScreenHost {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<std::string> asked;
  std::unique_ptr<uint8_t[]> ReadPictureEntry(const std::string& name, size_t& size) override {
    asked.push_back(name);
    size = 0;
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    auto bytes = std::make_unique<uint8_t[]>(it->second.size());
    std::memcpy(bytes.get(), it->second.data(), it->second.size());
    size = it->second.size();
    return bytes;
  }
};

TEST(CommandsAnimation, LoadStartFreezeAndUnload) {
  Rig rig;
  rig.folder.Write("START", R"(LoadAnimation 0, 0, 0, 0, "NONE"
LoadAnimation 0, 0, 0, 0, "ANIM.XYZ"
StartAnimation 0, 0, 0, 0, 0, 2
GetEngineValue 5, 9
DrawAnimationFrame
GetEngineValue 6, 9
StartAnimation 0, 0, 0, 0, 0, 0
GetEngineValue 7, 9
StopAnimation
GetEngineValue 8, 9
Halt
)");
  FileHost files;
  // Command 1 jumps to command 4 (frame 2) at level 2 or more, else frame 1 is shown.
  qvgan::Animation a;
  a.commands = {{0, 0}, {7, 4}, {1, 1}, {2, 0}, {1, 2}, {2, 0}, {3, 1}};
  for (uint32_t c : {0x112233u, 0x445566u}) a.frames.push_back({qvgan::SolidFrame(c), 0});
  std::string error;
  ASSERT_TRUE(qvgan::WriteGan(a, files.files["ANIM.Gan"], error)) << error;
  CScreenManager sm;
  sm.SetHost(&files);
  rig.host.screen = &sm;
  CScriptInterpreter& in = rig.Start();
  rig.Run(3);  // both loads and the start
  const std::vector<std::string> asked{"NONE.Gan", "ANIM.Gan"};
  EXPECT_EQ(files.asked, asked);
  ASSERT_TRUE(sm.StepAnimation(0));
  EXPECT_EQ(sm.AnimPlayer().FrontFrameNumber(), 2);
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(5), 1);
  EXPECT_EQ(in.GetVariable(6), 0);
  EXPECT_EQ(in.GetVariable(7), 1);
  EXPECT_EQ(in.GetVariable(8), 0);
  EXPECT_FALSE(sm.AnimPlayer().IsLoaded());
  EXPECT_TRUE(rig.host.messages.empty());
}

}  // namespace
