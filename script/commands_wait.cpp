// Click waits, timed waits, the script timer and automatic advance. Clicks are found by polling
// the input state (a press and its release), not from window messages.

#include "core/game_settings.h"
#include "save/save_file.h"
#include "script/script_interpreter.h"
#include "script/variable_bank.h"

namespace {
constexpr int kLeftButton = 1;
constexpr int kEnter = 13;
constexpr int kAlt = 18;
constexpr int kMessageWindowHidden = 2;
}  // namespace

void CScriptInterpreter::EndWait() {
  clickPending_ = 0;
  host_->SetMenuAllowed(0);
  host_->SetQuickSaveAllowed(0);
  SetReady();
}

bool CScriptInterpreter::IsSkipActive() const { return GetSkipBits() == 3 || IsSkipping(false); }

void CScriptInterpreter::FlushKeyState() {
  // The platform's asynchronous "pressed since last asked" latch has no counterpart here: the
  // input state is polled, so dropping the detector's memory is all that is needed.
  buttonWord_ = 0;
  enterWord_ = 0;
  thirdWord_ = 0;
}

bool CScriptInterpreter::PollClick() {
  const bool button = host_->IsKeyDown(kLeftButton);
  const bool enter = host_->IsKeyDown(kEnter);
  const bool alt = host_->IsKeyHeldNow(kAlt);
  bool click = false;
  switch (enterWord_) {
    case 0:
      if (alt)
        enterWord_ = 2;
      else if (enter)
        enterWord_ = 1;
      break;
    case 1:
      if (!enter) click = true;
      break;
    default:
      if (!enter) enterWord_ = 0;
      break;
  }
  if (buttonWord_ == 0) {
    if (button) buttonWord_ = 1;
  } else if (!button) {
    click = true;
  }
  if (click) {
    buttonWord_ = 0;
    enterWord_ = 0;
    thirdWord_ = 0;
  }
  return click;
}

void CScriptInterpreter::SetAutoDeadline() {
  const uint32_t speed = saveFile_ ? saveFile_->AutoSpeed() : 13u;
  int32_t shown = host_->GetShownTextLength();
  if (shown < 20) shown = 20;
  const uint32_t delay = speed * 10u * static_cast<uint32_t>(shown / 2);
  const uint32_t now = lastTick_;
  deadlineBase_ = now;
  autoDeadline_ = now + delay;
}

int CScriptInterpreter::CmdWaitClick() {
  const uint8_t mode = ReadByte();
  clickTime_ = ReadValue();
  FlushKeyState();
  autoDeadline_ = 0;
  GameSettings& settings = host_->Settings();
  if (clickPending_) {
    settings.BacklogEnabled = 1;
    FlushKeyState();
    EndWait();
    return 1;
  }
  if (mode == 0) {
    SetCursorShape(waitCursors_[0]);
    state_ = PlainClickWait;
    return 1;
  }
  if (waitQuickKeys_ == 1) {
    host_->SetQuickSaveAllowed(1);
    host_->SetQuickLoadAllowed(1);
  }
  settings.BacklogEnabled = 1;
  if (IsSkipActive()) {
    SetCursorShape(waitCursors_[2]);
    EndWait();
  } else if (autoFlag_) {
    SetAutoDeadline();
    SetCursorShape(waitCursors_[1]);
    state_ = voiceStarted_ ? AutoWaitWithVoice : AutoWait;
    buttonGuard_ = 1;
  } else {
    SetCursorShape(waitCursors_[0]);
    state_ = ClickWait;
    buttonGuard_ = 1;
  }
  return 1;
}

bool CScriptInterpreter::PollPlainClickWait() {
  if (host_->GetMessageWindowState() == kMessageWindowHidden) {
    FlushKeyState();
    return false;
  }
  if (!PollClick()) return false;
  EndWait();
  return true;
}

bool CScriptInterpreter::PollClickWait() {
  if (host_->GetMessageWindowState() == kMessageWindowHidden) {
    FlushKeyState();
    return false;
  }
  if (IsSkipActive()) {
    SetCursorShape(waitCursors_[2]);
    EndWait();
    return true;
  }
  if (autoFlag_) {
    if (voiceStarted_) {
      SetCursorShape(waitCursors_[1]);
      state_ = AutoWaitWithVoice;
    } else {
      SetAutoDeadline();
      SetCursorShape(waitCursors_[1]);
      state_ = AutoWait;
    }
    buttonGuard_ = 1;
    return false;
  }
  if (buttonGuard_) {
    if (!host_->IsKeyDown(kLeftButton)) {
      buttonWord_ = 0;
      buttonGuard_ = 0;
    }
    return false;
  }
  if (!PollClick()) return false;
  EndWait();
  return true;
}

bool CScriptInterpreter::PollAutoWait(uint32_t now) {
  if (host_->GetMessageWindowState() == kMessageWindowHidden) {
    FlushKeyState();
    return false;
  }
  const GameSettings& settings = host_->Settings();
  if (!autoFlag_ && !(settings.VoiceOn == 1 && settings.TextWithVoice == 0)) {
    SetCursorShape(waitCursors_[0]);
    state_ = ClickWait;
    buttonGuard_ = 1;
  }
  if (IsSkipActive()) {
    SetCursorShape(waitCursors_[2]);
    EndWait();
    return true;
  }
  if (buttonGuard_) {
    if (host_->IsKeyDown(kLeftButton)) return false;
    autoDeadline_ = autoDeadline_ - deadlineBase_ + now;
    deadlineBase_ = now;
    buttonWord_ = 0;
    buttonGuard_ = 0;
    return false;
  }
  if (PollClick()) {
    EndWait();
    return true;
  }
  if (state_ == ClickWait) return false;
  if (now < autoDeadline_) return false;
  if (!voiceStarted_ || !host_->HasSoundManager()) {
    EndWait();
    return true;
  }
  if (host_->IsChannelPlaying(kVoiceChannel)) return false;
  SetChannelState(kVoiceChannel, 1);
  EndWait();
  return true;
}

void CScriptInterpreter::RegisterClick() {
  switch (state_) {
    case 141:
    case ClickWait:
    case AutoWaitWithVoice:
    case AutoWait:
    case PlainClickWait:
      SetReady();
      break;
    default:
      clickPending_ = 1;
      break;
  }
}

int CScriptInterpreter::CmdWait() {
  const int32_t ms = ReadValue();
  const uint32_t now = lastTick_;
  timerBase_ = 0;
  timerStart_ = now;
  waitEnd_ = now + static_cast<uint32_t>(ms);
  state_ = TimedWait;
  return 1;
}

int CScriptInterpreter::CmdStartTimer() {
  timerBase_ = ReadValue();
  timerStart_ = lastTick_;
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdWaitTimer() {
  const int32_t ms = ReadValue();
  waitEnd_ = timerStart_ + static_cast<uint32_t>(timerBase_) + static_cast<uint32_t>(ms);
  state_ = TimedWait;
  return 1;
}

int CScriptInterpreter::CmdGetTimer() {
  const uint16_t var = ReadWord();
  SetVariable(var, static_cast<int32_t>(static_cast<uint32_t>(timerBase_) + lastTick_ - timerStart_));
  SetReady();
  return 1;
}

int CScriptInterpreter::SetWaitCursors() {
  for (int i = 0; i < 4; ++i) waitCursors_[static_cast<size_t>(i)] = ReadValue();
  SetReady();
  return 1;
}

// Mirrors TickWait and the polls above: what their next call would do with the input as it is.
// A click, a key, a completion or a closed screen comes as an event and needs no deadline.
void CScriptInterpreter::AddIdleDeadlines(IdleDeadline& due) const {
  if (stopFlag_ || host_->AnyScreenOpen()) return;
  switch (state_) {
    case InitialLoad:
      due.Now();
      return;
    case Ready:
      if (runningFlag_) due.Now();
      return;
    case TimedWait:
      due.At(waitEnd_);
      return;
    case ClickWait:
      if (host_->GetMessageWindowState() == kMessageWindowHidden) return;
      // Skip ends the wait, and automatic advance turns it into a timed one, on the next poll.
      if (IsSkipActive() || autoFlag_) due.Now();
      return;
    case AutoWait:
    case AutoWaitWithVoice:
      if (host_->GetMessageWindowState() == kMessageWindowHidden) return;
      if (!autoFlag_ && !(host_->Settings().VoiceOn == 1 && host_->Settings().TextWithVoice == 0)) {
        due.Now();
      } else if (IsSkipActive()) {
        due.Now();
      } else if (buttonGuard_) {
        // The release of the button that started the wait moves the deadline: it must be seen
        // on the pass it happens, not later.
        if (!host_->IsKeyDown(kLeftButton)) due.Now();
      } else if (!voiceStarted_ || !host_->HasSoundManager() ||
                 static_cast<int32_t>(autoDeadline_ - due.GameNow()) > 0) {
        due.At(autoDeadline_);
      }
      // Past the deadline the wait lasts as long as the voice plays; when that may end is the
      // sound manager's deadline.
      return;
    default:
      // A click wait without automatic advance, or a command that another part completes.
      return;
  }
}
