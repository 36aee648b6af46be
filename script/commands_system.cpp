// The system commands: the engine switches, the cursors, the confirmation question, the system
// screens, the save thumbnail's picture, data sets opened again on other names, the main window's
// permissions, the opcodes that only complete, and the halt. Commands whose subsystem is not built
// yet complete without effect and say so (NotBuilt).

#include <memory>
#include <string>

#include "core/game_settings.h"
#include "core/language.h"
#include "core/message_box.h"
#include "data/data_set.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "script/script_interpreter.h"

namespace {

// The largest value each of the switches 0..19 takes; a larger one leaves the switch alone.
// Id 17 does nothing with any value; ids 20..23 take any value.
constexpr uint8_t kSwitchMaximum[20] = {2, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 3, 1, 1, 255, 1, 1};

int32_t Flag(bool b) { return b ? 1 : 0; }

}  // namespace

void CScriptInterpreter::ApplyEngineSwitch(uint8_t id, uint8_t v) {
  if (id < 20 && v > kSwitchMaximum[id]) return;
  GameSettings& s = host_->Settings();
  const bool sound = host_->HasSoundManager();
  switch (id) {
    case 0:
      s.TextPermitted = Flag(v != 2);
      s.VoicePermitted = Flag(v != 2);
      s.VoiceAndTextPermitted = Flag(v == 0);
      // Only Japanese has voices to keep; a language past the known four changes nothing.
      if (v == 1 && static_cast<uint32_t>(LanguageIndex) <= 3) {
        const bool keepVoice = LanguageIndex == 0 && sound && s.VoiceOn;
        s.VoiceOn = Flag(keepVoice);
        s.TextWithVoice = Flag(!keepVoice);
      }
      s.VoiceMode = v;
      break;
    case 1:
      if (s.VoiceMode == 2) break;
      if (v == 0 && sound) s.TextWithVoice = 0;
      else s.TextWithVoice = Flag(s.TextPermitted || s.VoiceAndTextPermitted);
      if (v == 1) s.VoiceOn = 0;
      else s.VoiceOn = Flag(sound && (s.VoicePermitted || s.VoiceAndTextPermitted));
      break;
    case 2: s.EngineSwitch2 = Flag(v == 0); break;
    case 3: {
      const bool on = sound && v == 0 && !(!s.VoiceOn && s.VoiceMode == 2);
      s.VoiceLinkedRequest = Flag(on);
      s.VoiceLinkedSwitch = Flag(on);
      break;
    }
    case 4:
      s.EffectLinkedRequest = Flag(sound && v == 0);
      s.EffectLinkedSwitch = Flag(sound && v == 0);
      break;
    case 5: s.SoundLinkedSwitch = Flag(sound && v == 0); break;
    case 6: s.VoiceLinkedSwitch = (s.VoiceOn && v == 0) ? s.VoiceLinkedRequest : 0; break;
    case 7: s.EffectLinkedSwitch = (s.EffectsOn && v == 0) ? s.EffectLinkedRequest : 0; break;
    case 8:
      SetSkip(v != 1);
      if (v == 0 && sound) host_->StopChannel(kVoiceChannel, false);
      break;
    case 10: s.ClickStopsSkipAuto = Flag(v != 0); break;
    case 12: SetAutoMode(v == 1); break;
    case 13: host_->SetMessageWindowState(v == 0 ? 2 : 1); break;
    case 14: SetSkipBits(v); break;
    case 15: SetMainFlag(v != 0 ? 1 : 0); break;
    case 16: SetSpareSwitch(v != 0 ? 1 : 0); break;
    case 18: s.SystemCommandsAllowed = v != 0 ? 1 : 0; break;
    case 19: s.BacklogEnabled = v != 0 ? 1 : 0; break;
    case 20: SetWaitQuickKeys(v != 0 ? 1 : 0); break;
    case 21: s.RightClickHides = v != 0 ? 1 : 0; break;
    case 22: s.MessageAsSaveTitle = v != 0 ? 1 : 0; break;
    case 23: s.FacePictureVariant = v; break;
    default: break;  // 9, 11, 17 and every id above 23
  }
}

// Only the low byte of each operand counts.
int CScriptInterpreter::OpSetEngineSwitch() {
  const uint8_t id = static_cast<uint8_t>(ReadValue() & 0xFF);
  const uint8_t value = static_cast<uint8_t>(ReadValue() & 0xFF);
  SetReady();
  ApplyEngineSwitch(id, value);
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop100() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop102() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop103() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop104() {
  SetReady();
  return 1;
}

// A cursor that cannot be loaded leaves its slot as it was; the script is not told.
int CScriptInterpreter::OpLoadCursor() {
  const uint8_t number = ReadByte();
  const std::string name = ReadName();
  host_->LoadCursor(number, name);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSelectCursor() {
  host_->SetCursorShape(ReadByte());
  SetReady();
  return 1;
}

// (0, 0, 0, 0) frees the pointer; any other rectangle confines it.
int CScriptInterpreter::OpClipCursor() {
  GameRect r;
  r.left = ReadValue();
  r.top = ReadValue();
  r.right = ReadValue();
  r.bottom = ReadValue();
  const bool none = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
  host_->ClipCursor(none ? nullptr : &r);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetCursorPos() {
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  host_->SetCursorPos(x, y);
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore134() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop135() {
  SetReady();
  return 1;
}

// The number of the cursor last shown: -15 while none has been.
int CScriptInterpreter::OpGetCursorValue() {
  const int32_t variable = ReadValue();
  SetVariable(variable, host_->CurrentCursorSlot() - 14);
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore161() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore162() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore177() {
  SetReady();
  return 1;
}

int ScriptConfirmCallback(int answer, void* interpreter) {
  if (interpreter) static_cast<CScriptInterpreter*>(interpreter)->StoreChoiceResult(answer);
  return 1;
}

void CScriptInterpreter::StoreChoiceResult(int32_t answer) {
  SetVariable(static_cast<int32_t>(answerVariable_), answer);
  SetReady();
}

// The text is not shown: the confirmation screen shows the kind's picture. The command stays
// current until the player answers. A question that cannot be asked (a kind the screen does not
// know, its pictures missing, the screen already up) is answered no at once, so the scenario
// goes on instead of waiting for an answer that never comes.
int CScriptInterpreter::OpAskConfirm() {
  const int32_t variable = ReadValue();
  ReadLine(255);
  const uint8_t kind = ReadByte();
  answerVariable_ = static_cast<uint32_t>(variable);
  bool asked = false;
  if (!host_->IsScreenOpen(ScreenConfirm)) {
    host_->SetScreenMode(ScreenConfirm, kind);
    asked = host_->ShowConfirmDialog(std::string(), ScriptConfirmCallback, this);
  }
  if (!asked) StoreChoiceResult(0);
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop191() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore224() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore225() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore226() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore227() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore228() {
  SetReady();
  return 1;
}

// Modes 0 and 2 save, 1 and 3 load, any other opens nothing. The open screen holds the
// interpreter until it closes.
int CScriptInterpreter::OpOpenSaveLoadScreen() {
  const uint8_t mode = ReadByte();
  if (mode == 0 || mode == 2) host_->OpenSaveScreen();
  else if (mode == 1 || mode == 3) host_->OpenLoadScreen();
  SetReady();
  return 1;
}

int CScriptInterpreter::OpOpenSettingsScreen() {
  host_->OpenSettingsScreen();
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore231() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore232() {
  SetReady();
  return 1;
}

// The argument is the variable that receives the title screen's choice.
int CScriptInterpreter::OpOpenTitleScreen() {
  host_->OpenTitleScreen(ReadValue());
  SetReady();
  return 1;
}

// The picture whose name every save slot keeps.
int CScriptInterpreter::OpSetThumbnailPicture() {
  host_->SetThumbnailPictureName(ReadLongName());
  SetReady();
  return 1;
}

int CScriptInterpreter::OpClearThumbnailPicture() {
  host_->SetThumbnailPictureName(std::string());
  SetReady();
  return 1;
}

bool CScriptInterpreter::ReopenScriptData(const std::string& base) {
  scriptData_ = std::make_unique<CDataSet>();
  return scriptData_->Open(base, 10, false) && scriptData_->IsOpen();
}

namespace {
struct ReopenedSet {
  GameDataSet set;
  int32_t cacheEntries;
  const char* message;
};
}  // namespace

// The named data set is made again on its folder followed by the name. A set without a member
// ends the program after the message: nothing the game needs could be read from it. A name that
// would leave the folder names no set.
int CScriptInterpreter::OpOpenDataSet() {
  const uint8_t kind = ReadByte();
  const std::string name = ReadName();
  const GameSettings& s = host_->Settings();
  static constexpr ReopenedSet kSets[] = {
      {GameDataSet::Pictures, 10, "无法使用图形文件 %s。"}, {GameDataSet::Effects, 3, "无法使用音效文件 %s。"},
      {GameDataSet::Music, 0, "无法使用音乐文件 %s。"},     {GameDataSet::Voices, 0, "无法使用语音文件 %s。"},
      {GameDataSet::Stream, 0, "无法使用音乐文件 %s。"},    {GameDataSet::Other, 3, "无法使用数据文件 %s。"},
  };
  const bool safe = plat::IsSafeEntryName(name);
  bool ok = false;
  const char* message = "无法使用剧本文件 %s。";
  if (kind == 0) {
    scriptData_.reset();
    ok = safe && ReopenScriptData(s.SaveDir + name);
  } else {
    const ReopenedSet& r = kSets[kind <= 5 ? kind - 1 : 5];
    message = r.message;
    const std::string& folder = (r.set == GameDataSet::Music || r.set == GameDataSet::Stream) ? s.MusicDir
                                : r.set == GameDataSet::Voices                                ? s.VoiceDir
                                                                                              : s.DataDir;
    if (r.set == GameDataSet::Stream && musicStreamOpen_) ReleaseMusicEntry();
    ok = safe && host_->ReopenDataSet(r.set, folder + name, r.cacheEntries);
  }
  if (ok) {
    SetReady();
    return 1;
  }
  std::string text(message);
  text.replace(text.find("%s"), 2, plat::Cp932ToUtf8Lossy(name));
  FatalError(text);
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop242() {
  SetReady();
  return 1;
}

// A right click may open the in-game menu until the next wait ends.
int CScriptInterpreter::OpSetMenuAllowed() {
  host_->SetMenuAllowed(ReadByte() != 0 ? 1 : 0);
  SetReady();
  return 1;
}

// Quick save as asked; quick load too when the value is 1.
int CScriptInterpreter::OpSetQuickKeys() {
  const uint8_t b = ReadByte();
  host_->SetQuickSaveAllowed(b != 0 ? 1 : 0);
  if (b == 1) host_->SetQuickLoadAllowed(1);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetSaveTitle() {
  SetSaveTitle(ReadLine(255));
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore253() {
  SetReady();
  return 1;
}

// Never completes: the interpreter stays busy for good.
int CScriptInterpreter::OpHalt() { return 1; }
