// Flow commands: the end of the game, script jumps and calls, gosubs and switches.

#include <cstring>

#include "script/script_interpreter.h"

int CScriptInterpreter::OpEndGame() {
  // The main window asks the quit question; when the player declines, execution goes on right
  // after the instruction head.
  host_->RequestClose();
  SetReady();
  return 0;
}

int CScriptInterpreter::OpJumpScript() {
  const std::string name = ReadName();
  ResetCallStacks();
  LoadScript(name);
  SetReady();
  return 0;
}

int CScriptInterpreter::OpCallScript() {
  const std::string name = ReadName();
  PushCall(instrEnd_);
  if (stopFlag_) return 0;
  LoadScript(name);
  SetReady();
  return 0;
}

int CScriptInterpreter::OpReturnScript() {
  if (callCount_ == 0 || callDepth_ <= 0) {
    FatalError("子剧本没有返回地址");
    return 0;
  }
  --callCount_;
  --callDepth_;
  const uint32_t offset = callReturns_[callCount_];
  const std::string name = callScripts_[callCount_];
  if (LoadScript(name)) {
    if (offset > codeSize_) {
      FatalError("子剧本的返回地址不正确。");
      return 0;
    }
    pos_ = offset;
  }
  SetReady();
  return 0;
}

int CScriptInterpreter::OpGoto() {
  JumpToLabel(ReadWord());
  SetReady();
  return 0;
}

int CScriptInterpreter::OpGosub() {
  const uint16_t label = ReadWord();
  if (!PushGosub(instrEnd_)) return 0;
  JumpToLabel(label);
  SetReady();
  return 0;
}

int CScriptInterpreter::OpReturn() {
  if (gosubTop_ == 0) {
    FatalError("子程序没有返回地址");
    return 0;
  }
  --gosubTop_;
  const uint32_t offset = gosubStack_[gosubTop_];
  if (offset > codeSize_) {
    // Return offsets outlive script loads; one past the current code is a broken script.
    FatalError("子程序的返回地址不正确。");
    return 0;
  }
  pos_ = offset;
  SetReady();
  return 0;
}

int CScriptInterpreter::OpSwitchGoto() {
  const int32_t index = ReadValue();
  const uint8_t count = ReadByte();
  SetReady();
  if (index < 0 || index >= count) return 1;
  pos_ += 2 * static_cast<size_t>(index);
  JumpToLabel(ReadWord());
  return 0;
}

int CScriptInterpreter::OpSwitchGosub() {
  const int32_t index = ReadValue();
  const uint8_t count = ReadByte();
  SetReady();
  if (index < 0 || index >= count) return 1;
  pos_ += 2 * static_cast<size_t>(index);
  const uint16_t label = ReadWord();
  if (operandOverrun_) return 0;
  if (!PushGosub(instrEnd_)) return 0;
  JumpToLabel(label);
  SetReady();
  return 0;
}
