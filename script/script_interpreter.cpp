/*
 * Fetches, checks and dispatches bytecode instructions, and holds the loading, stacks, operand
 * reading, skip state and sound bookkeeping that the handlers share. TickWait polls the current
 * wait and performs the first load; Step then runs one instruction through a table of
 * member-function handlers, and does so only while state_ is Ready. The fields pos_, instrStart_
 * and instrEnd_ tie the parts together: Step sets them, the operand readers move pos_ up to
 * instrEnd_, and jumps or script loads replace it. A load failure or a malformed instruction sets
 * stopFlag_, after which Step returns 0.
 */
#include "script/script_interpreter.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/game_settings.h"
#include "core/message_box.h"
#include "data/data_set.h"
#include "platform/files.h"
#include "script/flag_bank.h"
#include "script/growable_bit_array.h"
#include "script/read_message_index.h"
#include "script/script_file.h"
#include "script/variable_bank.h"

namespace {

// Measures a fixed-width field that carries no NUL when its text fills it, so strlen would run
// past the end.
size_t BoundedLength(const char* field, size_t width) {
  size_t n = 0;
  while (n < width && field[n] != 0) ++n;
  return n;
}

// Cuts the text to the width and pads the rest with zeros. A text of width bytes or more leaves no
// terminator, so readers need BoundedLength or a spare last byte. The field is cleared before the
// copy, so text must not point into it.
void CopyField(char* field, size_t width, std::string_view text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), text.size() < width ? text.size() : width);
}

// The one place that decides which opcode runs which handler.
struct HandlerTable {
  // Value-initialised to null member pointers, which is how Step recognises an opcode without a
  // handler.
  std::array<CScriptInterpreter::Handler, 256> entries{};
  // Counts calls of set, which equals the number of handled opcodes only as long as no opcode is
  // entered twice.
  int count = 0;
  HandlerTable();
};

HandlerTable::HandlerTable() {
  using S = CScriptInterpreter;
  auto set = [this](int op, CScriptInterpreter::Handler h) {
    entries[static_cast<size_t>(op)] = h;
    ++count;
  };
  set(0, &S::OpEndGame);
  set(1, &S::OpJumpScript);
  set(2, &S::OpCallScript);
  set(3, &S::OpReturnScript);
  set(4, &S::OpGoto);
  set(5, &S::OpGosub);
  set(6, &S::OpReturn);
  set(7, &S::OpSwitchGoto);
  set(8, &S::OpSwitchGosub);
  set(9, &S::OpRunProgram);
  set(10, &S::OpShellOpen);
  set(16, &S::OpSetFloatingWindow);
  set(17, &S::OpLoadFloatingSkin);
  set(18, &S::OpLoadFloatingIcons);
  set(19, &S::OpSetWindowColours);
  set(20, &S::OpSetFloatingItem);
  set(21, &S::OpAddChoiceItem);
  set(22, &S::OpOpenChoiceMode);
  set(23, &S::OpCloseChoiceMode);
  set(24, &S::OpChoiceControl);
  set(26, &S::OpClearChoices);
  set(27, &S::OpShuffleChoices);
  set(28, &S::OpAddLinkArea);
  set(32, &S::OpMoveMessageWindow);
  set(33, &S::OpLoadMessageWindow);
  set(34, &S::OpIgnore34);
  set(35, &S::OpIgnore35);
  set(36, &S::OpIgnore36);
  set(37, &S::OpSetWindowString);
  set(38, &S::OpSetTextSpeed);
  set(39, &S::OpSetWindowFontSize);
  set(40, &S::OpSetWindowFontStyle);
  set(41, &S::OpOpenMessageWindow);
  set(42, &S::OpCloseMessageWindow);
  set(43, &S::OpShowMessage);
  set(44, &S::OpShowVoiceOffText);
  set(45, &S::OpSlideWindowAway);
  set(46, &S::OpSlideWindowBack);
  set(48, &S::OpResizeFlags);
  set(49, &S::OpSetFlag);
  set(50, &S::OpSetFlagRange);
  set(51, &S::OpJumpIfFlag);
  set(52, &S::OpCopyFlags);
  set(53, &S::OpStoreFlagPattern);
  set(54, &S::OpJumpIfPattern);
  set(55, &S::OpSetEngineSwitch);
  set(56, &S::OpSaveFlagsPersistent);
  set(57, &S::OpLoadFlagsPersistent);
  set(58, &S::OpJumpIfEngineState);
  set(59, &S::OpJumpIfNotFlag);
  set(60, &S::OpJumpIfPatternMode);
  set(64, &S::OpResizeVariables);
  set(65, &S::OpSetVariable);
  set(66, &S::OpIncVariable);
  set(67, &S::OpDecVariable);
  set(68, &S::OpCalcVariable);
  set(69, &S::OpFillVariables);
  set(70, &S::OpCopyVariables);
  set(71, &S::OpIfChain);
  set(72, &S::OpAllocPersistent);
  set(73, &S::OpSavePersistentRange);
  set(74, &S::OpLoadPersistentRange);
  set(75, &S::OpGetEngineValue);
  set(76, &S::OpSetWindowValue);
  set(80, &S::OpCreatePage);
  set(81, &S::OpShowPage);
  set(82, &S::OpHideDisplay);
  set(83, &S::OpClearPage);
  set(84, &S::OpFadePage);
  set(85, &S::OpFadeScreen);
  set(86, &S::OpLoadPicture);
  set(87, &S::OpTransition);
  set(88, &S::OpFillRect);
  set(89, &S::OpSetFontHeight);
  set(90, &S::OpSetFontStyle);
  set(91, &S::OpDrawRichText);
  set(92, &S::OpStartAnimation);
  set(93, &S::OpDrawAnimationFrame);
  set(94, &S::OpTransitionWithBgmFadeIn);
  set(95, &S::OpTransitionWithBgmFadeOut);
  set(96, &S::OpRuleTransition);
  set(97, &S::OpStretchRect);
  set(98, &S::OpScrollView);
  set(99, &S::OpShake);
  set(100, &S::OpNop100);
  set(101, &S::OpLoadAnimation);
  set(102, &S::OpNop102);
  set(103, &S::OpNop103);
  set(104, &S::OpNop104);
  set(105, &S::OpStopAnimation);
  set(111, &S::OpDrawSlotThumbnail);
  set(112, &S::OpLoadBgm);
  set(113, &S::OpRestartBgm);
  set(114, &S::OpFadeOutBgm);
  set(115, &S::OpStopBgm);
  set(116, &S::OpLoadSound);
  set(117, &S::OpPlaySound);
  set(118, &S::OpReleaseSound);
  set(119, &S::OpPlayVoice);
  set(120, &S::OpLoadVoice);
  set(121, &S::OpFadeVoice);
  set(122, &S::OpWaitVoice);
  set(123, &S::OpFadeSound);
  set(124, &S::OpGetBgmState);
  set(125, &S::OpGetSoundState);
  set(126, &S::OpGetVoiceState);
  set(127, &S::OpKeepVoiceName);
  set(128, &S::OpLoadCursor);
  set(129, &S::OpSelectCursor);
  set(130, &S::OpClipCursor);
  set(131, &S::OpSetCursorPos);
  set(132, &S::OpDefineHotspot);
  set(133, &S::OpHotspotInput);
  set(134, &S::OpIgnore134);
  set(135, &S::OpNop135);
  set(136, &S::OpSetHotspotNavigation);
  set(137, &S::OpResetHotspotFocus);
  set(138, &S::OpLoadHitMap);
  set(139, &S::OpFreeHitMap);
  set(140, &S::OpPaintHitMap);
  set(141, &S::OpWaitClick);
  set(142, &S::OpGetCursorValue);
  set(144, &S::OpCdCommand);
  set(145, &S::OpPlayCdTrack);
  set(146, &S::OpFadeCd);
  set(159, &S::OpSetScriptVolume);
  set(160, &S::OpClearBacklog);
  set(161, &S::OpIgnore161);
  set(162, &S::OpIgnore162);
  set(163, &S::OpBeginMessage);
  set(164, &S::OpEndMessage);
  set(165, &S::OpLoadMessageFlags);
  set(166, &S::OpSetBacklogGeometry);
  set(167, &S::OpGetReadState);
  set(173, &S::OpSetFacePosition);
  set(174, &S::OpSetBacklogRect);
  set(175, &S::OpSetChoiceRect);
  set(176, &S::OpIgnore176);
  set(177, &S::OpIgnore177);
  set(179, &S::OpAskConfirm);
  set(180, &S::OpSetSampleRate);
  set(188, &S::OpReplayGraphicsLog);
  set(189, &S::OpSetWaitCursors);
  set(190, &S::OpRestoreSounds);
  set(191, &S::OpNop191);
  set(214, &S::OpSetLineProgram);
  set(215, &S::OpSetVoiceList);
  set(218, &S::OpSetVoiceGroup);
  set(224, &S::OpIgnore224);
  set(225, &S::OpIgnore225);
  set(226, &S::OpIgnore226);
  set(227, &S::OpIgnore227);
  set(228, &S::OpIgnore228);
  set(229, &S::OpOpenSaveLoadScreen);
  set(230, &S::OpOpenSettingsScreen);
  set(231, &S::OpIgnore231);
  set(232, &S::OpIgnore232);
  set(233, &S::OpOpenTitleScreen);
  set(234, &S::OpSetThumbnailPicture);
  set(235, &S::OpClearThumbnailPicture);
  set(239, &S::OpSaveDataCommand);
  set(240, &S::OpOpenDataSet);
  set(241, &S::OpWait);
  set(242, &S::OpNop242);
  set(243, &S::OpPlayMovie);
  set(244, &S::OpSetMenuAllowed);
  set(245, &S::OpSetQuickKeys);
  set(247, &S::OpSetSaveTitle);
  set(248, &S::OpSetWindowFontFlag);
  set(249, &S::OpSetWindowColour);
  set(250, &S::OpStartTimer);
  set(251, &S::OpWaitTimer);
  set(252, &S::OpGetTimer);
  set(253, &S::OpIgnore253);
  set(255, &S::OpHalt);
}

// The table is built on the first call, so it does not depend on the initialisation order of other
// static objects.
const HandlerTable& Handlers() {
  static const HandlerTable table;
  return table;
}

// A plain function, because the random source takes a function and a context pointer; the context
// must be the interpreter itself.
int DrawRandom(void* context) { return static_cast<CScriptInterpreter*>(context)->NextRandom(); }

}  // namespace

// An 8-bit opcode cannot index outside the 256 entries, so no range check is needed.
CScriptInterpreter::Handler CScriptInterpreter::HandlerFor(uint8_t opcode) {
  return Handlers().entries[opcode];
}

int CScriptInterpreter::HandledOpcodeCount() { return Handlers().count; }

// If the script set cannot be opened or has no members, the object is still constructed, but with
// stopFlag_ set and IsValid false. Callers must test IsValid, since nothing is thrown for this.
CScriptInterpreter::CScriptInterpreter(ScriptHost* host, CSaveFile* saveFile) : saveFile_(saveFile) {
  if (!host) {
    // ownHost_ keeps the fallback host alive as long as the interpreter; a host passed in stays
    // the caller's. Either way host_ is not null from here on.
    ownHost_ = std::make_unique<StandaloneScriptHost>();
    host = ownHost_.get();
  }
  host_ = host;
  cdAudio_ = host_->CdAudioPlayer();
  // Only the buffer is filled here; codeSize_ stays 0 until LoadScript succeeds, so a Step forced
  // before that would report running past the end of the code.
  code_.assign(kInitialBufferSize, 0);
  gosubStack_.assign(kGosubDepth, 0);
  // What was found in the save file (damage, a copy set aside, another program holding it): the
  // player hears of it once, before the game starts.
  if (saveFile_ && !saveFile_->Notice().empty()) host_->ShowMessageBox(saveFile_->Notice(), msgbox::IconWarning);
  ReadPersistentCount();

  const std::string base = host_->ScriptSetBase();
  scriptData_ = std::make_unique<CDataSet>();
  if (!scriptData_->Open(base, 10, false) || scriptData_->MemberCount() == 0) {
    const std::string& setName = host_->Settings().ScriptSetName;
    host_->ShowMessageBox("連結ファイル " + (setName.empty() ? std::string("CHT") : setName) +
                              " が使用できません。",
                          msgbox::Ok);
    stopFlag_ = 1;
  }
  flags_ = std::make_unique<CFlagBank>();
  variables_ = std::make_unique<CVariableBank>();
  readLog_ = std::make_unique<CGrowableBitArray>();
  messageFlags_ = std::make_unique<CFlagBank>();
  readIndex_ = std::make_unique<CReadMessageIndex>();
  // Emptying code_ is what makes valid_ false below. The banks stay allocated, so the variable and
  // flag accessors still work on a stopped interpreter.
  if (stopFlag_) {
    scriptData_.reset();
    code_.clear();
    gosubStack_.clear();
  }
  valid_ = !code_.empty();
}

// Defined here because the header only forward-declares the types its unique_ptr members own, and
// deleting them needs the complete types.
CScriptInterpreter::~CScriptInterpreter() = default;

int CScriptInterpreter::NextRandom() { return host_->Random().Next(); }

void CScriptInterpreter::SetRandomSeed(uint32_t seed) { host_->Random().Seed(seed); }

// The raw operand may refer to the variable bank or draw from the host's generator, so decoding it
// twice can give different values and advance the random sequence.
int32_t CScriptInterpreter::DecodeValue(uint32_t raw) {
  return DecodeValueOperand(raw, variables_.get(), RandomSource(&DrawRandom, this));
}

std::string CScriptInterpreter::ScriptName() const {
  return std::string(scriptName_, BoundedLength(scriptName_, kNameSize));
}

// This returns to its caller, so handlers must leave by themselves afterwards. SetReady completes
// the command that failed, while stopFlag_ keeps Step from running another.
void CScriptInterpreter::FatalError(const std::string& message) {
  stopFlag_ = 1;
  host_->ShowMessageBox(message, msgbox::Ok);
  SetReady();
}

// ---- driving ----

int CScriptInterpreter::TickWait(uint32_t now) {
  // Recorded before any early return, so LastTick advances even while a screen holds the script.
  lastTick_ = now;
  if (host_->AnyScreenOpen()) return 0;
  switch (state_) {
    case TimedWait:
      if (now < waitEnd_) return 0;
      SetReady();
      return 1;
    case Ready:
      return 1;
    case PlainClickWait:
      return PollPlainClickWait() ? 1 : 0;
    case AutoWait:
    case AutoWaitWithVoice:
      return PollAutoWait(now) ? 1 : 0;
    case ClickWait:
      return PollClickWait() ? 1 : 0;
    // The initial value of state_, so the first tick with no screen open loads the start scenario.
    // The state becomes Ready even if that load fails; stopFlag_ is then what holds Step back.
    case InitialLoad:
      ReloadReadMessageList();
      LoadScript(host_->Settings().StartScenario);
      state_ = Ready;
      host_->NotifyGameLoaded();
      return 1;
    // Zero or more is the opcode of a command still in progress; it ends when something calls
    // SetReady, not through polling here.
    default:
      return 0;
  }
}

// Returns 0 only if the script was already stopped on entry. A step that waits, or that itself
// stops the script, still returns 1, and the next call reports the stop.
int CScriptInterpreter::Step() {
  if (stopFlag_) return 0;
  if (state_ != Ready || !runningFlag_ || host_->AnyScreenOpen()) return 1;
  // Handled between instructions, so pos_ is the offset of the next unexecuted one and serves as
  // the return address. The call takes up this whole step.
  if (pendingCall_) {
    CallPendingScript();
    pendingCall_ = 0;
    return 1;
  }
  // The code is followed by zero bytes that would decode as an endless opcode 0 of length 0:
  // running into them, or a length that does not cover its own head or passes the code, is a
  // broken script.
  uint8_t opcode = 0;
  uint32_t length = 0;
  size_t head = 2;
  // Checked against codeSize_, not code_.size(), because the buffer holds extra zero bytes after
  // the code. Passing this test also keeps codeSize_ - pos_ below from wrapping.
  if (pos_ + 2 > codeSize_) {
    FatalError("剧本执行超出了代码的末尾。");
    return 1;
  }
  opcode = code_[pos_];
  const uint8_t b1 = code_[pos_ + 1];
  // Lengths up to 127 fit in one byte. Bytes 0x81 0x2C give (1 << 8) | 0x2C = 300, with a 3-byte
  // head included in the 300.
  if (b1 & 0x80) {
    head = 3;
    if (pos_ + 3 > codeSize_) {
      FatalError("剧本指令的长度不正确。");
      return 1;
    }
    length = (static_cast<uint32_t>(b1 & 0x7F) << 8) | code_[pos_ + 2];
  } else {
    length = b1;
  }
  if (length < head || length > codeSize_ - pos_) {
    FatalError("剧本指令的长度不正确。");
    return 1;
  }
  instrStart_ = pos_;
  instrEnd_ = pos_ + length;
  headLength_ = head;
  pos_ += head;
  state_ = opcode;
  // LoadScript sets this again. It tells the code after the handler that pos_ and instrEnd_ now
  // belong to another script and must not be advanced.
  scriptReplaced_ = 0;
  operandOverrun_ = false;

  const Handler handler = Handlers().entries[opcode];
  // An opcode without a handler is stepped over by its encoded length, without a message.
  if (!handler) {
    SetReady();
    pos_ = instrEnd_;
    return 1;
  }
  const int result = (this->*handler)();
  // A stopped script keeps its position; nothing after this may move it.
  if (stopFlag_) return 1;
  // The readers gave the handler zeros for the missing bytes and only raised this flag, so the
  // error is reported once, here, after the handler has run.
  if (operandOverrun_ && !scriptReplaced_) {
    FatalError("剧本指令的操作数不完整。");
    return 1;
  }
  // A handler that returns 0 has placed pos_ itself, for instance through JumpToLabel; a nonzero
  // result discards any position it left.
  if (result != 0 && !scriptReplaced_) pos_ = instrEnd_;
  return 1;
}

// Takes the opcode from state_, where Step put it, so call it before anything changes the state.
int CScriptInterpreter::NotBuilt(const char* name) {
  const uint8_t op = static_cast<uint8_t>(state_ >= 0 ? state_ : 0);
  const bool always = std::getenv("QV_DEBUG") != nullptr;
  // One bit per opcode, 32 bytes for 256 values: opcode 100 uses byte 100 >> 3 = 12 and bit 100 &
  // 7 = 4.
  uint8_t& logged = notBuiltLogged_[op >> 3];
  const uint8_t bit = static_cast<uint8_t>(1u << (op & 7));
  if (always || !(logged & bit)) {
    std::fprintf(stderr, "quorvane: script command %s (opcode %u) is not available yet; skipped\n", name,
                 static_cast<unsigned>(op));
    logged |= bit;
  }
  SetReady();
  return 1;
}

// ---- loading ----

bool CScriptInterpreter::HasExtension(std::string_view path, std::string_view extension) {
  // '.' is never the second byte of a double-byte character, so the last one is the extension's.
  const size_t dot = path.rfind('.');
  // The extension is compared with its dot, as in ".isf"; a path without one matches only an empty
  // extension.
  if (dot == std::string_view::npos) return extension.empty();
  const std::string_view ext = path.substr(dot);
  // A dot in a directory name is no extension: for "a.b/c" the piece is ".b/c", which holds a
  // separator.
  if (ext.find('\\') != std::string_view::npos || ext.find('/') != std::string_view::npos)
    return extension.empty();
  return plat::EqualsNoCase(ext, extension);
}

// Loads a script from the script set and makes it current at offset 0. Code, labels and position
// are replaced only after decoding succeeds; on failure it sets stopFlag_, shows a message and
// returns 0. The call stacks are untouched, so a caller that wants to return must push first, and
// one that starts afresh must reset them.
int CScriptInterpreter::LoadScript(std::string_view name) {
  // callCount_ can reach kCallLevels, one past the last index, so the deepest level shares the
  // last entry.
  debugKind_[callCount_ < kCallLevels ? callCount_ : kCallLevels - 1] = 0;
  std::string fileName(name);
  {
    // The default extension is added only if the last path component has no dot: "START" becomes
    // "START.isf", and "a.b/START" becomes "a.b/START.isf".
    const size_t dot = fileName.rfind('.');
    const size_t sep = fileName.find_last_of("\\/");
    if (dot == std::string::npos || (sep != std::string::npos && sep > dot)) fileName += ".isf";
  }
  auto fail = [&]() {
    stopFlag_ = 1;
    host_->ShowMessageBox(CScriptFile::LoadFailedText(fileName), msgbox::Ok);
    return 0;
  };
  if (!scriptData_) return fail();
  uint32_t size = 0;
  const uint8_t* data = scriptData_->LoadWhole(fileName, size);
  if (!data || size < 10) {
    scriptData_->FreeWhole();
    return fail();
  }
  // Copied before FreeWhole gives up the data set's buffer, because Decode needs the bytes after
  // that.
  std::vector<uint8_t> bytes(data, data + size);
  scriptData_->FreeWhole();
  // Set before decoding, so from here on a calling handler's instruction no longer counts as the
  // current one.
  scriptReplaced_ = 1;

  ScriptFile file;
  const ScriptFileResult result = CScriptFile::Decode(fileName, std::move(bytes), file);
  if (!result.ok()) {
    if (result.status == ScriptFileStatus::DebugKind)
      debugKind_[callCount_ < kCallLevels ? callCount_ : kCallLevels - 1] = 1;
    stopFlag_ = 1;
    for (const ScriptFileMessage& m : result.messages)
      host_->ShowMessageBox(m.text, m.errorIcon ? msgbox::IconStop : msgbox::Ok);
    // Guarantees at least one message box for a failed decode that brought no text of its own.
    if (result.messages.empty()) host_->ShowMessageBox(CScriptFile::LoadFailedText(fileName), msgbox::Ok);
    return 0;
  }
  codeSize_ = file.code.size();
  code_ = std::move(file.code);
  // codeSize_ keeps the true size: 100 code bytes give a buffer of 104, and the bounds checks
  // still stop at 100.
  code_.resize(codeSize_ + 4, 0);
  labels_ = std::move(file.labels);
  // Start and end both at 0 describe an empty instruction, so operand reads fail until Step
  // fetches the first one.
  pos_ = 0;
  instrStart_ = 0;
  instrEnd_ = 0;
  // The field keeps 13 bytes, so "scenario_0001.isf" becomes "scenario_0001", and ScriptName
  // passes that cut name to the read index. currentScript_ keeps the full name for returning from
  // calls.
  CopyField(scriptName_, kNameSize, fileName);
  currentScript_ = fileName;
  host_->StopMessageWaiting();
  readIndex_->Register(ScriptName(), file.messageCount);
  return 1;
}

// Starts a script from scratch rather than as a call: it stops the voice and the waited sound and
// drops the return addresses. The result is that of LoadScript; the state is Ready even when it is
// 0.
int CScriptInterpreter::StartScript(std::string_view name) {
  if (voiceStarted_) {
    host_->StopChannel(kVoiceChannel, true);
    voiceStarted_ = 0;
    channelStates_[kVoiceChannel] = 0;
  }
  if (waitedSoundChannel_ >= 0) {
    const int channel = waitedSoundChannel_;
    host_->StopChannel(channel, false);
    waitedSoundChannel_ = -1;
    // The value is a signed byte and may exceed the 41 tracked channels, so the upper bound is
    // checked before indexing.
    if (channel < kChannels) channelStates_[channel] = 0;
  }
  host_->ClearCursorOverride();
  // Must precede LoadScript, which records its debug mark at the current call level and should do
  // so at level 0 here.
  ResetCallStacks();
  const int result = LoadScript(name);
  SetReady();
  return result;
}

// Only the counters are reset; old entries stay in the arrays until later pushes overwrite them.
void CScriptInterpreter::ResetCallStacks() {
  callDepth_ = 0;
  callCount_ = 0;
  gosubTop_ = 0;
}

// The calling handler must return 0, or Step overwrites the new position with instrEnd_. A bad
// label leaves pos_ alone and stops the script.
void CScriptInterpreter::JumpToLabel(int i) {
  if (i < 0 || static_cast<size_t>(i) >= labels_.size()) {
    FatalError("剧本标签 " + std::to_string(i) + " 不存在。");
    return;
  }
  pos_ = labels_[static_cast<size_t>(i)];
}

// Saves the current script and the offset to resume at, so it has to run before LoadScript
// replaces both. It returns nothing: callers must test stopFlag_ to learn that all 17 levels were
// in use.
void CScriptInterpreter::PushCall(size_t returnOffset) {
  if (callCount_ >= kCallLevels) {
    FatalError("子剧本调用层次过深");
    return;
  }
  std::memcpy(callNames_[callCount_], scriptName_, kNameSize);
  callScripts_[callCount_] = currentScript_;
  callReturns_[callCount_] = static_cast<uint32_t>(returnOffset);
  ++callCount_;
  ++callDepth_;
  // Clears the mark of the level just entered. The 17th push raises callCount_ to 17, which is
  // clamped to index 16.
  debugKind_[callCount_ < kCallLevels ? callCount_ : kCallLevels - 1] = 0;
}

// On false the script is already stopped, and the caller should not jump. The offset carries no
// script name, so it is meaningful only within the script that pushed it.
bool CScriptInterpreter::PushGosub(size_t returnOffset) {
  if (gosubTop_ >= kGosubDepth) {
    FatalError("堆栈溢出");
    return false;
  }
  gosubStack_[gosubTop_++] = static_cast<uint32_t>(returnOffset);
  return true;
}

// Only records the request; Step makes the call at the next instruction boundary. The name is cut
// to 8 bytes to leave room for the terminator, and a second request before that step replaces the
// first.
void CScriptInterpreter::RequestScriptCall(std::string_view name) {
  CopyField(pendingCallName_, sizeof(pendingCallName_) - 1, name);
  pendingCallName_[sizeof(pendingCallName_) - 1] = 0;
  pendingCall_ = 1;
  RegisterClick();
}

void CScriptInterpreter::CallPendingScript() {
  PushCall(pos_);
  // With no level free there would be no way back, so the script is not loaded.
  if (stopFlag_) return;
  LoadScript(std::string_view(pendingCallName_, BoundedLength(pendingCallName_, sizeof(pendingCallName_))));
}

void CScriptInterpreter::SetVariable(int i, int32_t value) {
  if (variables_) variables_->Set(i, value);
}

int32_t CScriptInterpreter::GetVariable(int i) const { return variables_ ? variables_->Get(i) : 0; }

int CScriptInterpreter::GetFlag(int i) const { return flags_ ? flags_->Get(i) : 0; }

// ---- operands ----

bool CScriptInterpreter::ReadOperandBytes(void* out, size_t n) {
  // The first test guards the unsigned subtraction, which would wrap to a huge size if pos_ were
  // past instrEnd_.
  if (pos_ > instrEnd_ || instrEnd_ - pos_ < n) {
    // A short read gives zeros, not the bytes that remain: with 3 bytes left, ReadDword returns 0.
    // Moving to instrEnd_ makes the later reads of this instruction fail as well.
    std::memset(out, 0, n);
    pos_ = instrEnd_;
    operandOverrun_ = true;
    return false;
  }
  std::memcpy(out, code_.data() + pos_, n);
  pos_ += n;
  return true;
}

uint8_t CScriptInterpreter::ReadByte() {
  uint8_t b[1];
  ReadOperandBytes(b, 1);
  return b[0];
}

// Operands are little-endian whatever the machine: bytes 34 12 read as 0x1234.
uint16_t CScriptInterpreter::ReadWord() {
  uint8_t b[2];
  ReadOperandBytes(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t CScriptInterpreter::ReadDword() {
  uint8_t b[4];
  ReadOperandBytes(b, 4);
  // Each byte is widened to unsigned before shifting, since a high byte of 0x80 or more shifted by
  // 24 would overflow int.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

int32_t CScriptInterpreter::ReadValue() { return DecodeValue(ReadDword()); }

// The field is variable in length: reading ends after a NUL or after width bytes. With width 13,
// "ABC" and its NUL take 4 bytes, while a 13-character name takes exactly 13 and has no NUL to
// skip.
void CScriptInterpreter::ReadNameField(size_t width, std::string& out) {
  out.clear();
  size_t n = 0;
  while (n < width) {
    if (pos_ >= instrEnd_) {
      // A name without its terminator at the end of the instruction is cut there.
      if (n == 0) operandOverrun_ = true;
      return;
    }
    const uint8_t c = code_[pos_++];
    ++n;
    if (c == 0) return;
    out.push_back(static_cast<char>(c));
  }
}

std::string CScriptInterpreter::ReadName() {
  std::string s;
  ReadNameField(13, s);
  return s;
}

std::string CScriptInterpreter::ReadLongName() {
  std::string s;
  ReadNameField(28, s);
  return s;
}

// Reads at most n text bytes, ending at NUL, CR or the end of the instruction, then steps over one
// byte more. With n = 4, "ABCD" and a CR consume five bytes.
std::string CScriptInterpreter::ReadLine(size_t n) {
  std::string s;
  size_t p = pos_;
  while (s.size() < n && p < instrEnd_ && code_[p] != 0 && code_[p] != '\r') s.push_back(static_cast<char>(code_[p++]));
  if (s.empty()) return s;  // the position stays on the terminator
  pos_ = p < instrEnd_ ? p + 1 : instrEnd_;
  return s;
}

// Unlike ReadLine, this consumes the terminator of an empty line too. A null buffer returns false
// and consumes nothing.
bool CScriptInterpreter::CopyLine(char* buffer, size_t n) {
  if (!buffer) return false;
  size_t copied = 0;
  while (copied < n && pos_ < instrEnd_ && code_[pos_] != 0 && code_[pos_] != '\r')
    buffer[copied++] = static_cast<char>(code_[pos_++]);
  // The buffer holds n + 1 bytes: the copy is always terminated.
  buffer[copied] = 0;
  if (pos_ < instrEnd_) ++pos_;
  return true;
}

// Measures without moving pos_, so it can size a CopyLine buffer; that buffer needs one byte more
// than the result.
size_t CScriptInterpreter::LineLength() const {
  size_t p = pos_;
  while (p < instrEnd_ && code_[p] != 0 && code_[p] != '\r') ++p;
  return p - pos_;
}

// ---- mode state ----

bool CScriptInterpreter::IsSkipping(bool menuOnly) const { return skipFlag_ || (!menuOnly && ctrlHeld_); }

// Turning skip on drops bit 1 of skipBits_; turning it off leaves the bits as they are.
void CScriptInterpreter::SetSkip(bool b) {
  skipFlag_ = b ? 1 : 0;
  if (b) skipBits_ &= static_cast<uint8_t>(~2u);
}

// Does nothing unless the player's setting asks for it. Bit 0 of skipBits_ and autoFlag_ are not
// changed here.
void CScriptInterpreter::StopSkipAuto() {
  if (!host_->Settings().ClickStopsSkipAuto) return;
  skipFlag_ = 0;
  skipBits_ &= static_cast<uint8_t>(~2u);
}

// Releasing also ends a skip begun through SetSkip, because both share skipFlag_.
void CScriptInterpreter::SetCtrlHeld(bool b) {
  ctrlHeld_ = b ? 1 : 0;
  if (b)
    skipBits_ &= static_cast<uint8_t>(~2u);
  else
    skipFlag_ = 0;
}

// True when bits 0 and 1 are both set. If not strict, Shift without Ctrl stands in for bit 1:
// skipBits_ of 1 with Shift held is true, but false when strict.
bool CScriptInterpreter::TestSkipBits(bool strict) const {
  if (skipBits_ == 3) return true;
  return !strict && shiftHeld_ && !ctrlHeld_ && (skipBits_ & 1);
}

void CScriptInterpreter::SetReadBit(bool b) {
  skipBits_ = static_cast<uint8_t>((skipBits_ & ~2u) | (b ? 2u : 0u));
}

// Shift is merged into the result, not stored: skipBits_ of 1 reads as 3 while Shift is held
// without Ctrl. Passing the result back to SetSkipBits would make that bit permanent.
uint8_t CScriptInterpreter::GetSkipBits() const {
  return static_cast<uint8_t>(skipBits_ | ((shiftHeld_ && !ctrlHeld_) ? 2 : 0));
}

// The counterpart of SetSkip: setting bit 1 here ends the plain skip, as starting the plain skip
// clears bit 1.
void CScriptInterpreter::SetSkipBits(uint8_t bits) {
  if (bits & 2) skipFlag_ = 0;
  skipBits_ = bits;
}

void CScriptInterpreter::SetShiftHeld(uint8_t b) {
  // Acts on changes only, so a repeated key-down does not stop a voice started since the first
  // one.
  if (b == shiftHeld_) return;
  shiftHeld_ = b;
  if (b == 1) {
    skipFlag_ = 0;
    host_->StopChannel(kVoiceChannel, false);
  } else {
    skipBits_ &= static_cast<uint8_t>(~2u);
  }
}

// ---- sound bookkeeping ----

uint8_t CScriptInterpreter::GetChannelState(int channel) const {
  return (channel >= 0 && channel < kChannels) ? channelStates_[channel] : 0;
}

void CScriptInterpreter::SetChannelState(int channel, uint8_t state) {
  // Numbers outside 0 to 40 are ignored, and the matching getter returns 0 for them, so callers
  // need no check of their own.
  if (channel >= 0 && channel < kChannels) channelStates_[channel] = state;
}

std::string CScriptInterpreter::GetChannelName(int channel) const {
  if (channel < 0 || channel >= kChannels) return {};
  // A 13-byte name fills its field without a terminator, hence the bounded length.
  return std::string(channelNames_[channel], BoundedLength(channelNames_[channel], kNameSize));
}

void CScriptInterpreter::SetChannelName(int channel, std::string_view name) {
  if (channel >= 0 && channel < kChannels) CopyField(channelNames_[channel], kNameSize, name);
}

// An empty name on either side counts as the same, so a difference is reported only once both
// names are known.
bool CScriptInterpreter::SameVoiceName() const {
  const size_t a = BoundedLength(voiceName_, sizeof(voiceName_));
  const size_t b = BoundedLength(keptVoiceName_, sizeof(keptVoiceName_));
  if (a == 0 || b == 0) return true;
  return a == b && std::memcmp(voiceName_, keptVoiceName_, a) == 0;
}

void CScriptInterpreter::SetVoiceName(std::string_view name) {
  // The width leaves out the last byte, which stays zero from initialisation, so the stored name
  // is terminated even when cut to 259 bytes.
  CopyField(voiceName_, sizeof(voiceName_) - 1, name);
}

std::string CScriptInterpreter::GetVoiceName() const {
  return std::string(voiceName_, BoundedLength(voiceName_, sizeof(voiceName_)));
}

void CScriptInterpreter::KeepVoiceName() { std::memcpy(keptVoiceName_, voiceName_, sizeof(voiceName_)); }
