#pragma once
// The scenario interpreter: runs one bytecode instruction per pass of the idle loop, keeps the
// gosub and script-call stacks, the mode state (skip, automatic advance, Ctrl, Shift), the waits
// and timers, and reads and writes the save slots and persistent data of "ZIR.CSA".
//
// Instructions: opcode byte, then the length L (byte 1 when its bit 7 is clear, else
// ((byte 1 & 0x7F) << 8) | byte 2); L counts the whole instruction, head included. Operands are
// read in place and never past the instruction; a bad length, a position outside the code or a
// label outside the table stops the script with a fatal error instead.
//
// Command completion: Step sets the state to the opcode before the handler runs. A handler that
// finishes calls SetReady; one whose effect outlasts the call leaves the state and the subsystem
// that runs the effect calls SetReady when it ends. Waits set a WaitState that TickWait's polls
// end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/idle_deadline.h"
#include "save/save_file.h"
#include "script/script_host.h"

class CFloatingMessageWindow;
class CDataSet;
class CFlagBank;
class CVariableBank;
class CGrowableBitArray;
class CReadMessageIndex;
class CCdAudioPlayer;

enum WaitState : int32_t {
  Ready = -1,
  InitialLoad = -2,
  ClickWait = -10,
  AutoWaitWithVoice = -11,
  AutoWait = -12,
  PlainClickWait = -13,
  TimedWait = -14,
};

class CScriptInterpreter {
 public:
  static constexpr size_t kInitialBufferSize = 0x40000;
  static constexpr int kGosubDepth = 1024;
  static constexpr int kCallLevels = 17;
  static constexpr size_t kNameSize = 13;
  static constexpr int kChannels = 41;
  static constexpr int kVoiceChannel = 32;
  static constexpr int kMusicChannel = 33;

  // host null: a StandaloneScriptHost of the interpreter's own. saveFile may be null (no
  // persistent data, saving fails).
  explicit CScriptInterpreter(ScriptHost* host = nullptr, CSaveFile* saveFile = nullptr);
  ~CScriptInterpreter();
  CScriptInterpreter(const CScriptInterpreter&) = delete;
  CScriptInterpreter& operator=(const CScriptInterpreter&) = delete;

  bool IsValid() const { return valid_; }
  bool IsStopped() const { return stopFlag_ != 0; }
  ScriptHost& Host() { return *host_; }
  CSaveFile* SaveFile() const { return saveFile_; }

  // ---- Driving ----
  int TickWait(uint32_t now);
  int Step();
  void SetReady() { state_ = Ready; }
  int32_t GetState() const { return state_; }
  void SetState(int32_t state) { state_ = state; }
  int StartScript(std::string_view name);
  int LoadScript(std::string_view name);
  void RegisterClick();
  bool IsRunning() const { return runningFlag_ != 0; }
  void SetRunning(bool b) { runningFlag_ = b ? 1 : 0; }
  void SetVariable(int i, int32_t value);
  int32_t GetVariable(int i) const;
  int GetFlag(int i) const;
  // The menu's script call ("LOADSYS" or "SAVESYS"); ends a running wait.
  void RequestScriptCall(std::string_view name);
  // A fatal script error: the message box, the stop flag, the current command completed.
  void FatalError(const std::string& message);

  // ---- Operand readers (bounded by the current instruction) ----
  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadDword();
  int32_t ReadValue();
  std::string ReadName();      // name13
  std::string ReadLongName();  // name28
  std::string ReadLine(size_t n);  // cN
  bool CopyLine(char* buffer, size_t n);
  size_t LineLength() const;
  // The unread rest of the instruction.
  const uint8_t* TailData() const { return code_.data() + pos_; }
  size_t TailSize() const { return pos_ < instrEnd_ ? instrEnd_ - pos_ : 0; }
  size_t InstructionLength() const { return instrEnd_ - instrStart_; }
  size_t HeadLength() const { return headLength_; }
  void JumpToLabel(int i);
  void ResetCallStacks();
  static bool HasExtension(std::string_view path, std::string_view extension);
  int32_t DecodeValue(uint32_t raw);

  // Where the interpreter stands (offsets from the code start).
  size_t Position() const { return pos_; }
  size_t InstructionStart() const { return instrStart_; }
  size_t CodeSize() const { return codeSize_; }
  std::string ScriptName() const;
  int GosubTop() const { return gosubTop_; }
  int CallDepth() const { return callDepth_; }

  // ---- Mode state ----
  bool IsTextSpeedOn() const { return textSpeedFlag_ != 0; }
  void SetTextSpeedFlag(bool b) { textSpeedFlag_ = b ? 1 : 0; }
  bool IsSkipping(bool menuOnly) const;
  void SetSkip(bool b);
  void StopSkipAuto();
  void SetCtrlHeld(bool b);
  bool TestSkipBits(bool strict) const;
  void SetReadBit(bool b);
  uint8_t GetSkipBits() const;
  void SetSkipBits(uint8_t bits);
  void SetShiftHeld(uint8_t b);
  bool IsAutoMode() const { return autoFlag_ != 0; }
  void SetAutoMode(bool b) { autoFlag_ = b ? 1 : 0; }
  void SetSpareSwitch(uint8_t b) { spareSwitch_ = b; }
  uint8_t GetMainFlag() { return host_->GetMainFlag(); }
  void SetMainFlag(uint8_t b) { host_->SetMainFlag(b ? 1 : 0); }
  void SetWaitQuickKeys(uint8_t b) { waitQuickKeys_ = b; }
  uint8_t GetWaitQuickKeys() const { return waitQuickKeys_; }
  bool IsShiftHeld() const { return shiftHeld_ != 0; }
  // The main window's key release: the Ctrl byte alone, without ending skip-while-held.
  void ClearCtrlHeldFlag() { ctrlHeld_ = 0; }
  bool IsCtrlHeld() const { return ctrlHeld_ != 0; }
  // A wait that began with the left button held must see it released first.
  void SetButtonGuard(uint32_t guard) { buttonGuard_ = guard; }

  // ---- Sound bookkeeping ----
  uint8_t GetMusicKind() const { return musicKind_; }
  void SetMusicKind(uint8_t kind) { musicKind_ = kind; }
  int8_t GetLoopingChannel() const { return waitedSoundChannel_; }
  void SetLoopingChannel(int8_t channel) { waitedSoundChannel_ = channel; }
  bool IsVoicePlaying() const { return voiceStarted_ != 0; }
  void SetVoicePlaying(bool b) { voiceStarted_ = b ? 1 : 0; }
  // The voice flag: 0 none, 1 a voice plays, 2 a voice plays and the command waits for it.
  uint8_t GetVoiceFlag() const { return voiceStarted_; }
  void SetVoiceFlag(uint8_t flag) { voiceStarted_ = flag; }
  uint8_t GetChannelState(int channel) const;
  void SetChannelState(int channel, uint8_t state);
  std::string GetChannelName(int channel) const;
  void SetChannelName(int channel, std::string_view name);
  bool SameVoiceName() const;
  void SetVoiceName(std::string_view name);
  void KeepVoiceName();
  std::string GetVoiceName() const;
  // The voice side of the message windows: a voice loaded for the message and played without
  // waiting (it never completes the current command), and its fade or stop.
  bool LoadVoiceFile(std::string_view name);
  bool PlayLoadedVoice(bool noWait);
  bool FadeOrStopVoice(int32_t ms);
  bool FadeOrStopCdAudio(int32_t ms);
  void StartBgmWithFadeIn(int32_t ms, bool loop, int32_t track);
  void FadeOutBgm(int32_t ms);
  // The music name is forgotten and digital music stops at once (the stop-music command
  // without its completion).
  void StopBgmAtOnce();
  void StartPendingSounds();
  // Opcodes 94 and 95 wait after their transition for the CD fade they started; the sound tick
  // of the periodic update ends the wait (and completes the command) once the fade has ended.
  bool TransitionMusicWaitPending() const { return transitionMusicWait_ != 0; }
  void PollTransitionMusicWait();
  uint32_t GetMessageId() const { return messageId_; }
  void SetMessageId(uint32_t id) { messageId_ = id; }
  uint8_t GetMusicStreamOpen() const { return musicStreamOpen_; }
  void SetMusicStreamOpen(uint8_t b) { musicStreamOpen_ = b; }
  uint32_t GetAnswerVariable() const { return answerVariable_; }
  void SetAnswerVariable(uint32_t v) { answerVariable_ = v; }
  const std::vector<uint8_t>& LoadedGraphicsLog() const { return loadedGraphicsLog_; }
  const SoundStateBlock& SoundState() const { return soundState_; }
  int32_t WaitCursor(int i) const { return (i >= 0 && i < 4) ? waitCursors_[static_cast<size_t>(i)] : -1; }
  uint32_t LastTick() const { return lastTick_; }
  uint32_t AutoDeadline() const { return autoDeadline_; }
  bool ClickPending() const { return clickPending_ != 0; }
  // The return to the title forgets a click that came while no wait ran.
  void ClearClickPending() { clickPending_ = 0; }

  // ---- Programs ----
  // Runs a program; the exit code, 0 when it does not start (after the message box).
  uint32_t RunProgram(const std::string& path, const std::string& arguments);
  // The command line passed when a program gets no arguments of the script's.
  std::string DefaultProgramArguments();

  // ---- Waits (commands_wait.cpp) ----
  int CmdWaitClick();
  bool PollClickWait();
  bool PollAutoWait(uint32_t now);
  bool PollPlainClickWait();
  void EndWait();
  bool IsSkipActive() const;
  bool PollClick();
  void SetAutoDeadline();
  void FlushKeyState();
  void SetCursorShape(int32_t id) { host_->SetCursorShape(id); }
  int CmdWait();
  int CmdStartTimer();
  int CmdWaitTimer();
  int CmdGetTimer();
  int SetWaitCursors();
  // When TickWait would next let a step run, or change the wait, without new input (see
  // core/idle_deadline.h); nothing while the script waits for a click or a completion.
  void AddIdleDeadlines(IdleDeadline& due) const;

  // ---- Save data (save_slots.cpp) ----
  bool SaveSlot(int slot, int32_t page);
  bool LoadSlot(int slot);
  bool LoadSlotAndResume(int slot);
  bool IsSlotUsed(int slot);
  // The file offset of a part of slot 0..60's record: 1 or 2 the record (its time stamp), 4 the
  // thumbnail header, 3 the texts, 6 the flags, 7 the variables; 0 for any other part or slot,
  // and for an empty slot.
  uint32_t SlotPartOffset(int slot, int part);
  bool ReadSlotTexts(int slot, char* buffer160);
  bool ReadSlotTime(int slot, SaveTime& time);
  void SetSaveTexts(const char* buffer160);
  void GetSaveTexts(char* buffer160) const;
  void SetSaveTitle(std::string_view text);
  bool SetLastMessageText(const char* text);
  int FindNewestSlot();
  void StoreNewestSlot(int variable);
  void CopyFlagBitsFromSlot(int32_t destination, int32_t slot, int32_t source, int32_t count, int32_t kind);
  void CopyVariablesFromSlot(int32_t destination, int32_t slot, int32_t source, int32_t count);
  void GetSlotsUsed(int32_t destination, int32_t first, int32_t count, int32_t kind);
  void SnapshotSoundState();
  void WriteSoundState(std::vector<uint8_t>& out) const;
  void ReadSoundState(const uint8_t* bytes);  // 574 bytes
  void RestoreSoundState(int32_t fadeMs);
  bool ReadMessageFlags();
  bool WriteReadMessageList();
  bool ReloadReadMessageList();
  void ReadPersistentCount();
  bool StorePersistentRange(int32_t blockOffset, int32_t bankStart, int32_t count, int32_t kind);
  uint32_t PersistentFlagCount() const { return persistentFlagCount_; }
  uint32_t PersistentVariableCount() const { return persistentVariableCount_; }

  // ---- Data commands (commands_flags.cpp) ----
  int CmdResizeFlags();
  int CmdSetFlag();
  int CmdSetFlagRange();
  int CmdJumpOnFlag();
  int CmdCopyFlags();
  int CmdStoreFlagPattern();
  int CmdJumpOnPattern();
  int CmdSaveFlagsPersistent();
  int CmdLoadFlagsPersistent();
  int CmdJumpIfEngineState();
  int CmdResizeVariables();
  int CmdSetVariable();
  int CmdIncVariable();
  int CmdDecVariable();
  int CmdCalcVariable();
  int CmdFillVariables();
  int CmdCopyVariables();
  int CmdIfChain();
  int CmdAllocPersistent();
  int CmdSavePersistentRange();
  int CmdLoadPersistentRange();
  int CmdGetEngineValue();
  int CmdSetWindowValue();
  int CmdBeginMessage();
  int CmdEndMessage();
  int CmdLoadMessageFlags();
  int CmdGetReadState();
  int CmdSaveDataCommand();

  CFlagBank* Flags() const { return flags_.get(); }
  CVariableBank* Variables() const { return variables_.get(); }
  CGrowableBitArray* ReadLog() const { return readLog_.get(); }
  CFlagBank* MessageFlags() const { return messageFlags_.get(); }
  CReadMessageIndex* ReadMessageIndex() const { return readIndex_.get(); }

  // ---- System commands (commands_system.cpp) ----
  // The engine switch `id` set to `value` as opcode 55 sets it (ids above 23, and values above
  // an id's maximum, do nothing); the settings screen's switches go the same way.
  void ApplyEngineSwitch(uint8_t id, uint8_t value);
  // The confirmation's answer (1 yes, 0 no) into the answer variable; the command completes.
  void StoreChoiceResult(int32_t answer);

  // A command whose handler belongs to a subsystem not built yet: completes without effect and
  // says so once per opcode (always with QV_DEBUG set).
  int NotBuilt(const char* name);

  // ---- Opcode handlers (nonzero: advance past the instruction; 0: the position is placed) ----
  // Flow (commands_flow.cpp)
  int OpEndGame();
  int OpJumpScript();
  int OpCallScript();
  int OpReturnScript();
  int OpGoto();
  int OpGosub();
  int OpReturn();
  int OpSwitchGoto();
  int OpSwitchGosub();
  int OpRunProgram();
  int OpShellOpen();
  // Windows (commands_window.cpp)
  int OpSetFloatingWindow();
  int OpLoadFloatingSkin();
  int OpLoadFloatingIcons();
  int OpSetWindowColours();
  int OpSetFloatingItem();
  int OpAddChoiceItem();
  int OpOpenChoiceMode();
  int OpCloseChoiceMode();
  int OpChoiceControl();
  int OpClearChoices();
  int OpShuffleChoices();
  int OpAddLinkArea();
  int OpMoveMessageWindow();
  int OpLoadMessageWindow();
  int OpIgnore34();
  int OpIgnore35();
  int OpIgnore36();
  int OpSetWindowString();
  int OpSetTextSpeed();
  int OpSetWindowFontSize();
  int OpSetWindowFontStyle();
  int OpOpenMessageWindow();
  int OpCloseMessageWindow();
  int OpShowMessage();
  int OpShowVoiceOffText();
  int OpSlideWindowAway();
  int OpSlideWindowBack();
  int OpClearBacklog();
  int OpSetBacklogGeometry();
  int OpSetFacePosition();
  int OpSetBacklogRect();
  int OpSetChoiceRect();
  int OpIgnore176();
  int OpSetLineProgram();
  int OpSetVoiceList();
  int OpSetVoiceGroup();
  int OpSetWindowFontFlag();
  int OpSetWindowColour();
  // Data (commands_flags.cpp)
  int OpResizeFlags() { return CmdResizeFlags(); }
  int OpSetFlag() { return CmdSetFlag(); }
  int OpSetFlagRange() { return CmdSetFlagRange(); }
  int OpJumpIfFlag() { return CmdJumpOnFlag(); }
  int OpCopyFlags() { return CmdCopyFlags(); }
  int OpStoreFlagPattern() { return CmdStoreFlagPattern(); }
  int OpJumpIfPattern() { return CmdJumpOnPattern(); }
  int OpSaveFlagsPersistent() { return CmdSaveFlagsPersistent(); }
  int OpLoadFlagsPersistent() { return CmdLoadFlagsPersistent(); }
  int OpJumpIfEngineState() { return CmdJumpIfEngineState(); }
  int OpJumpIfNotFlag() { return CmdJumpOnFlag(); }
  int OpJumpIfPatternMode() { return CmdJumpOnPattern(); }
  int OpResizeVariables() { return CmdResizeVariables(); }
  int OpSetVariable() { return CmdSetVariable(); }
  int OpIncVariable() { return CmdIncVariable(); }
  int OpDecVariable() { return CmdDecVariable(); }
  int OpCalcVariable() { return CmdCalcVariable(); }
  int OpFillVariables() { return CmdFillVariables(); }
  int OpCopyVariables() { return CmdCopyVariables(); }
  int OpIfChain() { return CmdIfChain(); }
  int OpAllocPersistent() { return CmdAllocPersistent(); }
  int OpSavePersistentRange() { return CmdSavePersistentRange(); }
  int OpLoadPersistentRange() { return CmdLoadPersistentRange(); }
  int OpGetEngineValue() { return CmdGetEngineValue(); }
  int OpSetWindowValue() { return CmdSetWindowValue(); }
  int OpBeginMessage() { return CmdBeginMessage(); }
  int OpEndMessage() { return CmdEndMessage(); }
  int OpLoadMessageFlags() { return CmdLoadMessageFlags(); }
  int OpGetReadState() { return CmdGetReadState(); }
  int OpSaveDataCommand() { return CmdSaveDataCommand(); }
  // Waits (commands_wait.cpp)
  int OpWaitClick() { return CmdWaitClick(); }
  int OpSetWaitCursors() { return SetWaitCursors(); }
  int OpWait() { return CmdWait(); }
  int OpStartTimer() { return CmdStartTimer(); }
  int OpWaitTimer() { return CmdWaitTimer(); }
  int OpGetTimer() { return CmdGetTimer(); }
  // Display (commands_display.cpp)
  int OpCreatePage();
  int OpShowPage();
  int OpHideDisplay();
  int OpClearPage();
  int OpFadePage();
  int OpFadeScreen();
  int OpLoadPicture();
  int OpTransition();
  int OpFillRect();
  int OpSetFontHeight();
  int OpSetFontStyle();
  int OpDrawRichText();
  int OpStartAnimation();
  int OpDrawAnimationFrame();
  int OpRuleTransition();
  int OpStretchRect();
  int OpScrollView();
  int OpShake();
  int OpLoadAnimation();
  int OpStopAnimation();
  int OpDrawSlotThumbnail();
  int OpReplayGraphicsLog();
  // Sound (commands_sound.cpp)
  int OpTransitionWithBgmFadeIn();
  int OpTransitionWithBgmFadeOut();
  int OpLoadBgm();
  int OpRestartBgm();
  int OpFadeOutBgm();
  int OpStopBgm();
  int OpLoadSound();
  int OpPlaySound();
  int OpReleaseSound();
  int OpPlayVoice();
  int OpLoadVoice();
  int OpFadeVoice();
  int OpWaitVoice();
  int OpFadeSound();
  int OpGetBgmState();
  int OpGetSoundState();
  int OpGetVoiceState();
  int OpKeepVoiceName();
  int OpCdCommand();
  int OpPlayCdTrack();
  int OpFadeCd();
  int OpSetScriptVolume();
  int OpSetSampleRate();
  int OpRestoreSounds();
  // Hotspots (commands_hotspot.cpp)
  int CmdDefineHotspot();
  int CmdHotspotInput();
  int CmdSetHotspotNavigation();
  int CmdResetHotspotFocus();
  int CmdLoadHitMap();
  int CmdFreeHitMap();
  int CmdPaintHitMap();
  int OpDefineHotspot() { return CmdDefineHotspot(); }
  int OpHotspotInput() { return CmdHotspotInput(); }
  int OpSetHotspotNavigation() { return CmdSetHotspotNavigation(); }
  int OpResetHotspotFocus() { return CmdResetHotspotFocus(); }
  int OpLoadHitMap() { return CmdLoadHitMap(); }
  int OpFreeHitMap() { return CmdFreeHitMap(); }
  int OpPaintHitMap() { return CmdPaintHitMap(); }
  // System (commands_system.cpp)
  int OpSetEngineSwitch();
  int OpNop100();
  int OpNop102();
  int OpNop103();
  int OpNop104();
  int OpLoadCursor();
  int OpSelectCursor();
  int OpClipCursor();
  int OpSetCursorPos();
  int OpIgnore134();
  int OpNop135();
  int OpGetCursorValue();
  int OpIgnore161();
  int OpIgnore162();
  int OpIgnore177();
  int OpAskConfirm();
  int OpNop191();
  int OpIgnore224();
  int OpIgnore225();
  int OpIgnore226();
  int OpIgnore227();
  int OpIgnore228();
  int OpOpenSaveLoadScreen();
  int OpOpenSettingsScreen();
  int OpIgnore231();
  int OpIgnore232();
  int OpOpenTitleScreen();
  int OpSetThumbnailPicture();
  int OpClearThumbnailPicture();
  int OpOpenDataSet();
  int OpNop242();
  int OpPlayMovie();
  int OpSetMenuAllowed();
  int OpSetQuickKeys();
  int OpSetSaveTitle();
  int OpIgnore253();
  int OpHalt();

  using Handler = int (CScriptInterpreter::*)();
  // The handler of an opcode, null for the values without one.
  static Handler HandlerFor(uint8_t opcode);
  static int HandledOpcodeCount();

  // Tests: the random generator (15-bit values) and seed.
  void SetRandomSeed(uint32_t seed);
  int NextRandom();

 private:
  void CallPendingScript();
  // Opcode 240 on the script set: the set made again on base; false when it has no member.
  bool ReopenScriptData(const std::string& base);
  void PushCall(size_t returnOffset);
  // Message windows (commands_window.cpp): the screen manager when it holds the window set and
  // the number is one of its eight windows, else null (the command then does nothing).
  CScreenManager* MessageWindows(int32_t window);
  // The floating window for window numbers of 5 or more; null otherwise or without one.
  CFloatingMessageWindow* FloatingWindow(uint8_t window);
  bool SlidesSkipped() const;
  int32_t SlideTime() const;
  // Ops 43 and 44: the rest of the instruction as the window's text program.
  int StartMessage(uint8_t window);
  bool PushGosub(size_t returnOffset);
  bool ReadOperandBytes(void* out, size_t n);
  void ReadNameField(size_t width, std::string& out);
  // Sound (commands_sound.cpp).
  bool SoundSkipping(bool menuOnly) const;
  int32_t ScaledSoundTime(int32_t ms) const;
  void SetMusicLevel();
  void SetCdLevel();
  // Before the play of a CD track: the fade-in from silence over ms.
  void FadeInCdTrack(CCdAudioPlayer& cd, int32_t ms);
  // Loads channel 33's music from "WMSC" and plays it by mode (0 loop, 1 load only, 2 once);
  // false after the failure's message box.
  bool LoadMusic(const std::string& name, int mode);
  void ReleaseMusicEntry();
  void StoreSoundValue(uint8_t toVariable, uint16_t index, int64_t value);
  int TransitionWithMusic(bool fadeIn);

  // ---- fields, in the order of the original object ----
  uint32_t stopFlag_ = 0;
  std::unique_ptr<CDataSet> scriptData_;
  uint8_t scriptReplaced_ = 0;
  std::vector<uint32_t> labels_;  // code offsets
  std::vector<uint8_t> code_;     // the code, then zero bytes
  size_t codeSize_ = 0;
  size_t pos_ = 0;
  size_t instrStart_ = 0;
  size_t instrEnd_ = 0;
  size_t headLength_ = 0;
  bool operandOverrun_ = false;
  int32_t state_ = InitialLoad;
  char scriptName_[kNameSize] = {};  // not NUL-terminated when 13 bytes long
  uint8_t debugKind_[kCallLevels] = {};
  int32_t callDepth_ = 0;
  std::vector<uint32_t> gosubStack_;
  uint16_t gosubTop_ = 0;
  uint8_t callCount_ = 0;
  char callNames_[kCallLevels][kNameSize] = {};
  uint32_t callReturns_[kCallLevels] = {};
  int32_t timerBase_ = 0;
  uint32_t timerStart_ = 0;
  uint32_t waitEnd_ = 0;
  char saveTexts_[2][80] = {};
  uint8_t textSpeedFlag_ = 1;
  uint8_t skipFlag_ = 0;
  uint8_t autoFlag_ = 0;
  uint8_t spareSwitch_ = 1;
  uint8_t ctrlHeld_ = 0;
  uint8_t skipBits_ = 0;
  uint8_t shiftHeld_ = 0;
  CCdAudioPlayer* cdAudio_ = nullptr;
  std::unique_ptr<CVariableBank> variables_;
  std::unique_ptr<CFlagBank> flags_;
  std::unique_ptr<CGrowableBitArray> readLog_;
  uint32_t openMessageId_ = 0;
  uint8_t messageOpen_ = 0;
  std::unique_ptr<CFlagBank> messageFlags_;
  uint8_t messageFlagsLoaded_ = 0;
  std::unique_ptr<CReadMessageIndex> readIndex_;
  uint32_t messageId_ = 0;
  uint8_t musicKind_ = 0;
  uint8_t channelStates_[kChannels] = {};
  char channelNames_[kChannels][kNameSize] = {};
  uint8_t musicStreamOpen_ = 0;
  int8_t waitedSoundChannel_ = -1;
  uint8_t voiceStarted_ = 0;
  uint32_t lastTick_ = 0;
  uint32_t autoDeadline_ = 0;
  uint32_t deadlineBase_ = 0;
  uint32_t buttonGuard_ = 0;
  uint32_t persistentFlagCount_ = 0;
  uint32_t persistentVariableCount_ = 0;
  char voiceName_[260] = {};
  char keptVoiceName_[260] = {};
  uint8_t pendingCall_ = 0;
  char pendingCallName_[9] = {};
  uint32_t answerVariable_ = 0;
  uint8_t runningFlag_ = 1;
  uint8_t waitQuickKeys_ = 1;
  std::vector<uint8_t> loadedGraphicsLog_;
  std::array<int32_t, 4> waitCursors_ = {0, 0, 0, -1};
  int32_t clickTime_ = 0;
  uint16_t buttonWord_ = 0;
  uint16_t enterWord_ = 0;
  uint16_t thirdWord_ = 0;
  uint8_t clickPending_ = 0;
  SoundStateBlock soundState_;

  // ---- ours ----
  uint8_t transitionMusicWait_ = 0;
  ScriptHost* host_ = nullptr;
  std::unique_ptr<ScriptHost> ownHost_;
  CSaveFile* saveFile_ = nullptr;
  bool valid_ = false;
  std::array<uint8_t, 32> notBuiltLogged_ = {};
  // Full names of the current script and of each call level: the 13-byte fields above cut
  // longer names, which could then never be returned to.
  std::string currentScript_;
  std::array<std::string, kCallLevels> callScripts_;
};

// The confirmation callback of opcode 179: the answer goes to the interpreter given as `user`
// (StoreChoiceResult). Returns 1.
int ScriptConfirmCallback(int answer, void* interpreter);
