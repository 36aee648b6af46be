// The sound commands against a channel manager rendered headless: the operands in their order,
// the sub-cases of each command, what it leaves in the channels and in the interpreter's
// bookkeeping, and whether it completes at once or stays current.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "platform/audio_output.h"
#include "sound/cd_audio_player.h"
#include "sound/sound_host.h"
#include "sound/system_mixer.h"
#include "tests/script/interpreter_fixture.h"
#include "tests/sound/sound_fixture.h"

using interp_test::Rig;

namespace {

constexpr const char* kEffectLoadFailed = "効果音ファイルの読み込みに失敗しました。";
constexpr const char* kMusicLoadFailed = "读取音乐文件失败。";

// The channel manager's side of the interpreter: the channels a fade ended, the music data set.
class DeviceHost : public SoundHost {
 public:
  GameSettings* settings = nullptr;
  CScriptInterpreter* interp = nullptr;
  CDataSetBase* stream = nullptr;
  GameSettings& Settings() override { return *settings; }
  void SetChannelState(int channel, uint8_t state) override {
    if (interp) interp->SetChannelState(channel, state);
  }
  CDataSetBase* StreamData() override { return stream; }
};

// A second of 16-bit mono sound at 22050 Hz (or `ms` of it).
std::vector<uint8_t> Wave(uint32_t ms = 1000) {
  soundtest::WaveSpec s;
  s.data = soundtest::Ramp16(22050 * ms / 1000, 0, 8000);
  return soundtest::MakeWave(s);
}

// A scenario folder with the data sets "SE" (BEEP.WAV, BAD.WAV that is no sound), "VOICE"
// (V001.ogg) and "WMSC" (M.WAV), CD tracks 1 and 2 of 3 seconds (the folder is the current one,
// where the ripped disc is looked for), the audio device, the mixer and the CD player.
struct SoundRig : Rig {
  DeviceHost deviceHost;
  CDataSet sets[3];
  std::unique_ptr<CAudioDevice> device;
  CSystemMixer mixer{&host.settings};
  CCdAudioPlayer cd;
  char* oldDir = nullptr;

  SoundRig() {
    soundtest::HeadlessAt(1000);
    Put("SE/BEEP.WAV", Wave());
    Put("SE/BAD.WAV", std::vector<uint8_t>(64, 0x55));
    Put("VOICE/V001.ogg", Wave());
    Put("WMSC/M.WAV", Wave(2000));
    Put("CD/Track01.wav", Wave(3000));
    Put("CD/Track02.wav", Wave(3000));
    GameSettings& s = host.settings;
    s.EffectVolume = s.VoiceVolume = s.MusicVolume = 128;
    s.EffectsOn = s.VoiceOn = s.MusicOn = 1;
    oldDir = ::getcwd(nullptr, 0);
    EXPECT_EQ(::chdir(folder.Root().c_str()), 0);
  }
  ~SoundRig() {
    host.audio = nullptr;
    host.cd = nullptr;
    host.mixer = nullptr;
    deviceHost.interp = nullptr;
    cd.Close();
    device.reset();
    EXPECT_EQ(::chdir(oldDir), 0);
    std::free(oldDir);
  }
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = folder.Root() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  // soundOutput false: the audio device is there without its output (no channel manager).
  CScriptInterpreter& Begin(const std::string& script, bool soundOutput = true) {
    folder.Write("START", script + "\nHalt\n");
    const char* names[3] = {"SE", "VOICE", "WMSC"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(sets[i].Open(folder.Root().string() + "/" + names[i], 0, i == 2)) << names[i];
      host.soundSets[i] = &sets[i];
    }
    deviceHost.settings = &host.settings;
    deviceHost.stream = &sets[2];
    device = std::make_unique<CAudioDevice>(&deviceHost);
    if (soundOutput) {
      EXPECT_EQ(device->Init(nullptr), AudioReady);
    }
    mixer.Open();
    cd.Init(nullptr, -1, 2, 17);
    cd.SetMixer(&mixer);
    host.audio = device.get();
    host.cd = &cd;
    host.mixer = &mixer;
    CScriptInterpreter& in = Start();
    deviceHost.interp = &in;
    return in;
  }
  CSoundManager& Sound() { return *device->SoundManager(); }
  // Time passes on the sound clock, and the fades step as the periodic update steps them.
  void Wait(uint32_t ms) {
    Tick();
    plat::headless::AdvanceTime(ms);
    Tick();
  }
  void Tick() {
    Sound().FadeTick(0);
    cd.FadeTick(0);
    interp->PollTransitionMusicWait();
  }
  bool Completed() const { return interp->GetState() == Ready; }
};

// Opcode 117: the code says the channel (mod 32), whether the script waits (below 32) and
// whether the sound loops (64 and up); a waited sound is not played while skipping, the others are.
TEST(CommandsSound, PlaySoundCodesSayTheChannelTheWaitAndTheLoop) {
  struct Case {
    int code;
    bool ctrl;
    uint8_t state;
    uint8_t loopFlag;
    bool playing;
    bool current;
  } const cases[] = {
      {5, false, 4, 0, true, true},    {37, false, 4, 0, true, false}, {69, false, 2, 1, true, false},
      {5, true, 4, 0, false, false},   {37, true, 4, 0, true, false},  {69, true, 2, 1, true, false},
      {96, false, 1, 0, false, false}, {-1, false, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    SoundRig rig;
    const int channel = c.code >= 0 && c.code <= 95 ? c.code % 32 : 0;
    CScriptInterpreter& in = rig.Begin("LoadSound \"BEEP.WAV\", " + std::to_string(channel) + "\nPlaySound " +
                                       std::to_string(c.code) + ", 0");
    in.SetCtrlHeld(c.ctrl);
    rig.Run(2);
    const std::string what = std::to_string(c.code) + (c.ctrl ? " with Ctrl" : "");
    EXPECT_EQ(in.GetChannelState(channel), c.state) << what;
    EXPECT_EQ(rig.Sound().GetLoopFlag(channel), c.loopFlag) << what;
    EXPECT_EQ(rig.Sound().IsPlaying(channel), c.playing) << what;
    EXPECT_EQ(!rig.Completed(), c.current) << what;
    EXPECT_EQ(in.GetLoopingChannel(), c.current ? channel : -1) << what;
    EXPECT_EQ(rig.host.cursorOverrides, c.current ? std::vector<int32_t>{1} : std::vector<int32_t>{}) << what;
  }
}

// Opcodes 116 and 118: the channel operand is taken mod 32 with the sign of the operand, and a
// negative channel does nothing; a missing effect keeps its name and state silently, one that
// cannot be decoded shows the message.
TEST(CommandsSound, LoadAndReleaseSoundTakeTheChannelMod32) {
  struct Case {
    std::string name;
    int operand;
    int channel;  // -1: none
    bool loaded;
    std::vector<std::string> messages;
  } const cases[] = {
      {"BEEP.WAV", -32, 0, true, {}}, {"BEEP.WAV", -5, -1, false, {}},  {"BEEP.WAV", 40, 8, true, {}},
      {"NONE.WAV", 3, 3, false, {}},  {"BAD.WAV", 3, 3, false, {kEffectLoadFailed}},
  };
  for (const Case& c : cases) {
    SoundRig rig;
    CScriptInterpreter& in = rig.Begin("LoadSound \"" + c.name + "\", " + std::to_string(c.operand));
    rig.Run(1);
    const std::string what = c.name + " " + std::to_string(c.operand);
    EXPECT_TRUE(rig.Completed()) << what;
    EXPECT_EQ(rig.host.messages, c.messages) << what;
    for (int ch = 0; ch < 32; ++ch) {
      EXPECT_EQ(in.GetChannelName(ch), ch == c.channel ? c.name : "") << what << " channel " << ch;
      EXPECT_EQ(in.GetChannelState(ch), ch == c.channel ? 1 : 0) << what << " channel " << ch;
      EXPECT_EQ(rig.Sound().ChannelBuffer(0, ch) != nullptr, ch == c.channel && c.loaded) << what << " " << ch;
    }
  }
  SoundRig rig;
  CScriptInterpreter& in = rig.Begin("LoadSound \"BEEP.WAV\", 0\nPlaySound 64, 0\nReleaseSound -5\nReleaseSound -32");
  rig.Run(3);
  EXPECT_TRUE(rig.Sound().IsPlaying(0)) << "a negative channel releases nothing";
  EXPECT_EQ(in.GetChannelState(0), 2);
  rig.Run(1);
  EXPECT_TRUE(rig.Completed());
  EXPECT_EQ(rig.Sound().ChannelBuffer(0, 0), nullptr);
  EXPECT_EQ(in.GetChannelState(0), 0);
}

// Opcode 123: the fade lasts ms x (100 - effect speed) / 100, nothing while skipping (the channel
// stops at the next tick and reads idle), and 0 ms stops the channel at once.
TEST(CommandsSound, FadeSoundIsScaledByTheEffectSpeedAndCutBySkipping) {
  struct Case {
    uint8_t speed;
    bool skip;
    int ms;
    int volumeAfter250;  // -1: stopped
  } const cases[] = {
      {0, false, 1000, 96}, {50, false, 1000, 64}, {100, false, 1000, -1}, {0, true, 1000, -1}, {0, false, 0, -1},
  };
  for (const Case& c : cases) {
    SoundRig rig;
    CScriptInterpreter& in = rig.Begin("LoadSound \"BEEP.WAV\", 7\nPlaySound 71, 0\nFadeSound 39, " + std::to_string(c.ms));
    rig.save->SetHeaderByte(2889, c.speed);
    in.SetSkip(c.skip);
    rig.Run(3);
    const std::string what = std::to_string(c.speed) + (c.skip ? " skipping " : " ") + std::to_string(c.ms);
    EXPECT_TRUE(rig.Completed()) << what;
    rig.Wait(250);
    if (c.volumeAfter250 < 0) {
      EXPECT_FALSE(rig.Sound().IsPlaying(7)) << what;
      EXPECT_EQ(in.GetChannelState(7), c.ms > 0 ? 0 : 2) << what;
    } else {
      EXPECT_TRUE(rig.Sound().IsPlaying(7)) << what;
      EXPECT_EQ(rig.Sound().GetVolume(7), c.volumeAfter250) << what;
    }
  }
}

// Opcode 112: a name ending in ".WAV" or ".ogg" (any case) streams from "WMSC" by its mode; any
// other name is only kept; a streamed music that is missing shows the message.
TEST(CommandsSound, LoadBgmStreamsByNameAndMode) {
  struct Case {
    std::string name;
    int mode;
    uint8_t kind;
    uint8_t state;
    bool playing;
    bool entry;
    std::vector<std::string> messages;
  } const cases[] = {
      {"M.WAV", 0, 2, 2, true, true, {}},   {"m.wav", 2, 2, 4, true, true, {}},
      {"M.WAV", 1, 2, 1, false, true, {}},  {"M.WAV", 3, 2, 0, false, true, {}},
      {"SONG.MID", 0, 1, 2, false, false, {}}, {"NONE.OGG", 0, 2, 0, false, false, {kMusicLoadFailed}},
  };
  for (const Case& c : cases) {
    SoundRig rig;
    CScriptInterpreter& in = rig.Begin("LoadBgm \"" + c.name + "\", " + std::to_string(c.mode));
    rig.Run(1);
    const std::string what = c.name + " " + std::to_string(c.mode);
    EXPECT_TRUE(rig.Completed()) << what;
    EXPECT_EQ(in.GetMusicKind(), c.kind) << what;
    EXPECT_EQ(in.GetChannelState(33), c.state) << what;
    EXPECT_EQ(in.GetChannelName(33), c.name) << what;
    EXPECT_EQ(rig.Sound().IsPlaying(33), c.playing) << what;
    EXPECT_EQ(in.GetMusicStreamOpen(), c.entry ? 1 : 0) << what;
    EXPECT_EQ(rig.host.messages, c.messages) << what;
  }
  // Loaded only, then restarted looping; the fade-out forgets the name.
  SoundRig rig;
  CScriptInterpreter& in = rig.Begin("LoadBgm \"M.WAV\", 1\nRestartBgm 0, 0\nFadeOutBgm 500\nStopBgm");
  rig.Run(2);
  EXPECT_TRUE(rig.Sound().IsPlaying(33));
  rig.Run(1);
  EXPECT_EQ(in.GetChannelName(33), "");
  EXPECT_TRUE(rig.Completed()) << "nothing waits for the music's fade";
}

// Opcodes 119 and 122: a voice the script waits for keeps the command current; no-wait 1 plays
// it beside the script; a voice switched off, or Ctrl held, plays nothing and completes.
TEST(CommandsSound, PlayVoiceWaitsUnlessToldNotTo) {
  struct Case {
    int noWait;
    bool voiceOn;
    bool ctrl;
    uint8_t flag;
    uint8_t state;
    bool current;
  } const cases[] = {
      {0, true, false, 2, 4, true},  {1, true, false, 1, 2, false}, {2, true, false, 2, 4, true},
      {0, false, false, 0, 0, false}, {0, true, true, 0, 0, false},
  };
  for (const Case& c : cases) {
    SoundRig rig;
    rig.host.settings.VoiceOn = c.voiceOn ? 1 : 0;
    CScriptInterpreter& in = rig.Begin("LoadVoice \"V001\"\nPlayVoice " + std::to_string(c.noWait));
    if (c.ctrl) rig.host.heldNow.insert(17);
    rig.Run(2);
    const std::string what = std::to_string(c.noWait) + (c.voiceOn ? "" : " off") + (c.ctrl ? " Ctrl" : "");
    EXPECT_EQ(in.GetVoiceName(), "V001.ogg") << what;
    EXPECT_EQ(in.GetVoiceFlag(), c.flag) << what;
    EXPECT_EQ(in.GetChannelState(32), c.state) << what;
    EXPECT_EQ(rig.Sound().IsPlaying(32), c.flag != 0) << what;
    EXPECT_EQ(!rig.Completed(), c.current) << what;
  }
  // Waiting for a voice that is not playing completes; for one that plays, the command stays.
  SoundRig rig;
  CScriptInterpreter& in = rig.Begin("WaitVoice\nLoadVoice \"NONE\"\nLoadVoice \"V001\"\nPlayVoice 1\nWaitVoice");
  rig.Run(2);
  EXPECT_TRUE(rig.Completed());
  EXPECT_EQ(in.GetVoiceName(), "") << "a missing voice leaves no name and no message";
  EXPECT_TRUE(rig.host.messages.empty());
  rig.Run(3);
  EXPECT_FALSE(rig.Completed());
  EXPECT_EQ(in.GetVoiceFlag(), 2);
}

// Without sound output a voice loads as far as the message windows care, and a voice the script
// would wait for completes at once.
TEST(CommandsSound, WithoutSoundOutputVoicesLoadAndPlayNothing) {
  SoundRig rig;
  CScriptInterpreter& in = rig.Begin("LoadVoice \"V001\"\nPlayVoice 0\nPlaySound 5, 0", false);
  EXPECT_TRUE(in.LoadVoiceFile("V001"));
  EXPECT_EQ(in.GetVoiceName(), "");
  ASSERT_TRUE(rig.RunToHalt(10));
  EXPECT_EQ(in.GetVoiceFlag(), 0);
  EXPECT_TRUE(rig.host.messages.empty());
}

// Opcodes 124 to 126: a value into a variable, or a flag that says whether it is nonzero; a sound
// that has just started (position 0) counts as playing.
TEST(CommandsSound, StateQueriesStoreAValueOrAFlag) {
  SoundRig rig;
  CScriptInterpreter& in = rig.Begin(
      "LoadSound \"BEEP.WAV\", 4\nPlaySound 68, 0\nLoadVoice \"V001\"\nPlayVoice 1\n"
      "GetSoundState 4, 1, 10\nGetSoundState 4, 0, 11\nGetSoundState 5, 1, 12\nGetSoundState 41, 0, 13\n"
      "GetVoiceState 1, 14\nGetVoiceState 0, 15\nGetBgmState 1, 16\nGetBgmState 0, 17");
  in.SetVariable(12, 9);
  in.SetVariable(16, 9);
  ASSERT_TRUE(rig.RunToHalt(50));
  EXPECT_EQ(in.GetVariable(10), 1);
  EXPECT_EQ(in.GetFlag(11), 1);
  EXPECT_EQ(in.GetVariable(12), 0) << "a channel that does not play";
  EXPECT_EQ(in.GetFlag(13), 0) << "a channel outside 0..40";
  EXPECT_EQ(in.GetVariable(14), 1);
  EXPECT_EQ(in.GetFlag(15), 1);
  EXPECT_EQ(in.GetVariable(16), 0) << "no music yet";
  EXPECT_EQ(in.GetFlag(17), 0);
}

// Opcode 159: the percentage is clamped to 0..100 and goes to the kind's setting; opcode 180
// restarts the output only for another known rate.
TEST(CommandsSound, ScriptVolumeClampsAndTheRateChangesOnlyWhenItDiffers) {
  struct Case {
    int kind;
    int percent;
    uint8_t voice, music, effects;
  } const cases[] = {
      {0, 150, 100, 100, 100}, {0, -20, 0, 100, 100}, {1, 50, 100, 50, 100}, {2, 30, 100, 100, 30}, {3, 10, 100, 100, 100},
  };
  for (const Case& c : cases) {
    SoundRig rig;
    rig.Begin("SetScriptVolume " + std::to_string(c.kind) + ", " + std::to_string(c.percent));
    rig.Run(1);
    const GameSettings& s = rig.host.settings;
    EXPECT_EQ(s.VoicePercent, c.voice) << c.kind << " " << c.percent;
    EXPECT_EQ(s.MusicPercent, c.music) << c.kind << " " << c.percent;
    EXPECT_EQ(s.EffectPercent, c.effects) << c.kind << " " << c.percent;
  }
  for (int rate : {1, 2}) {
    SoundRig rig;
    rig.Begin("LoadSound \"BEEP.WAV\", 1\nPlaySound 65, 0\nSetSampleRate " + std::to_string(rate));
    plat::AudioOutput* before = rig.Sound().Output();
    rig.Run(3);
    EXPECT_EQ(rig.Sound().Output(), before) << rate;
    EXPECT_EQ(rig.Sound().OutputRate(), 44100u) << rate;
  }
  // At another rate the pending sounds start again: a looping effect plays, a once-played one is
  // only reloaded, the music plays in its mode.
  SoundRig rig;
  CScriptInterpreter& in = rig.Begin(
      "LoadSound \"BEEP.WAV\", 1\nPlaySound 65, 0\nLoadSound \"BEEP.WAV\", 2\nPlaySound 34, 0\nLoadBgm \"M.WAV\", 0\n"
      "SetSampleRate 0");
  ASSERT_TRUE(rig.RunToHalt(50));
  EXPECT_EQ(rig.Sound().OutputRate(), 22050u);
  EXPECT_TRUE(rig.Sound().IsPlaying(1));
  EXPECT_EQ(rig.Sound().GetLoopFlag(1), 1);
  EXPECT_FALSE(rig.Sound().IsPlaying(2));
  EXPECT_NE(rig.Sound().ChannelBuffer(0, 2), nullptr);
  EXPECT_TRUE(rig.Sound().IsPlaying(33));
  EXPECT_EQ(in.GetMusicStreamOpen(), 1) << "the restarted music can be restarted again";
  EXPECT_TRUE(rig.host.messages.empty());
}

// Opcodes 145, 146 and 124 with CD audio: the track plays by its loop byte, the state is the time
// since it started, a fade of 0 stops it; a missing track leaves the script going in silence.
TEST(CommandsSound, CdTracksPlayReportTheirTimeAndStop) {
  SoundRig rig;
  CScriptInterpreter& in = rig.Begin("PlayCdTrack 1, 1, 0\nGetBgmState 1, 3\nFadeCd 0\nPlayCdTrack 9, 0, 0\nGetBgmState 1, 4");
  in.SetVariable(4, 9);
  rig.Run(1);
  EXPECT_EQ(in.GetMusicKind(), 4);
  ASSERT_TRUE(rig.cd.IsOpen());
  EXPECT_TRUE(rig.cd.IsLooping());
  EXPECT_EQ(rig.cd.WantedTrack(), 1);
  rig.Wait(400);
  rig.Run(1);
  EXPECT_GE(in.GetVariable(3), 390);
  EXPECT_LE(in.GetVariable(3), 410);
  rig.Run(1);
  EXPECT_FALSE(rig.cd.IsOpen());
  ASSERT_TRUE(rig.RunToHalt(20));
  EXPECT_EQ(in.GetVariable(4), 0) << "no track open";
  EXPECT_TRUE(rig.host.messages.empty());
}

// A CD track started with a fade-in (by opcode 145 or 94) while another plays fades in from
// silence to the music volume, as one started after silence does.
TEST(CommandsSound, ACdTrackFadesInAlsoWhenAnotherPlays) {
  for (const char* start : {"PlayCdTrack 2, 0, 1000", "TransitionWithBgmFadeIn 3, 0, 0, 0, 800, 600, 1000, 0, 0, 1, 2"}) {
    for (const bool first : {false, true}) {
      SoundRig rig;
      rig.Begin(std::string(first ? "PlayCdTrack 1, 0, 0\n" : "") + start);
      rig.Run(first ? 2 : 1);
      const std::string what = std::string(start) + (first ? " after track 1" : "");
      ASSERT_TRUE(rig.cd.IsOpen()) << what;
      EXPECT_EQ(rig.cd.WantedTrack(), 2) << what;
      EXPECT_TRUE(rig.cd.IsFading()) << what;
      EXPECT_EQ(rig.mixer.GetLevel(CdLine), 0) << what;
      rig.Wait(500);
      EXPECT_NEAR(rig.mixer.GetLevel(CdLine), 64, 1) << what;
      rig.Wait(600);
      rig.Tick();
      EXPECT_FALSE(rig.cd.IsFading()) << what;
      EXPECT_EQ(rig.mixer.GetLevel(CdLine), 128) << what;
      EXPECT_TRUE(rig.Completed()) << what;
    }
  }
}

// Opcodes 94 and 95: the type's extra values come before the loop and the track; a positive track
// makes the music CD audio, and the command waits after the transition for the CD fade it began.
TEST(CommandsSound, TransitionsWithMusicReadTheirOperandsAndWaitForTheCdFade) {
  struct Case {
    std::string extras;
    int loop;
  } const cases[] = {{"", 0}, {", 5, 6", 1}, {", 1, 2, 3, 4", 0}};
  const int types[] = {3, 15, 28};
  for (int i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SoundRig rig;
    CScriptInterpreter& in = rig.Begin("TransitionWithBgmFadeIn " + std::to_string(types[i]) +
                                       ", 0, 0, 0, 800, 600, 1000, 0, 0" + c.extras + ", " + std::to_string(c.loop) +
                                       ", 2");
    rig.Run(1);
    EXPECT_EQ(in.GetMusicKind(), 4) << types[i];
    EXPECT_EQ(rig.cd.WantedTrack(), 2) << types[i];
    EXPECT_EQ(rig.cd.IsLooping(), c.loop == 0) << types[i];
    EXPECT_FALSE(rig.Completed()) << types[i];
    rig.Wait(1000);
    rig.Tick();
    EXPECT_TRUE(rig.Completed()) << types[i];
  }
  // The fade-out of streamed music runs on by itself: the command completes after the transition.
  SoundRig rig;
  CScriptInterpreter& in = rig.Begin("LoadBgm \"M.WAV\", 0\nTransitionWithBgmFadeOut 3, 0, 0, 0, 800, 600, 500, 0, 0");
  rig.Run(2);
  EXPECT_TRUE(rig.Completed());
  EXPECT_EQ(in.GetMusicKind(), 2);
}

}  // namespace
