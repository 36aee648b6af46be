// Commands on the script's own data: flags, variables and arithmetic, the persistent blocks of
// the save file, engine values, the read-message bookkeeping and the save-data command.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/byte_io.h"
#include "core/game_settings.h"
#include "graphics/frame_anim_player.h"
#include "graphics/screen_manager.h"
#include "save/save_file.h"
#include "script/flag_bank.h"
#include "script/growable_bit_array.h"
#include "script/script_interpreter.h"
#include "script/variable_bank.h"

namespace {

// Script commands take their operands from the current instruction in the order they lie there, so
// the order of the Read calls is part of the script format. The values then go to the flag and
// variable banks, the two persistent blocks of the save file, the host or the read log. A command
// handler here returns 0 only after it has jumped to a label and 1 otherwise; SetReady marks the
// command as complete. operandOverrun_ is tested where a cut instruction could otherwise jump or
// write to the file. The arithmetic helpers go through uint32_t because signed overflow is
// undefined in C++: INT32_MAX + 1 gives INT32_MIN.
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// The smallest number divided by -1 wraps to itself (its remainder is 0), as 32-bit arithmetic
// does, instead of trapping.
int32_t Div(int32_t a, int32_t b) { return (a == INT32_MIN && b == -1) ? INT32_MIN : a / b; }
// Every number leaves the remainder 0 when divided by -1, so the shortcut is right for all of
// them, not just for INT32_MIN. Neither this nor Div accepts b == 0; CmdCalcVariable sorts that
// out before it calls them.
int32_t Rem(int32_t a, int32_t b) { return (b == -1) ? 0 : a % b; }

// A null file counts as a failed read, so callers need no test of their own.
bool ReadBlock(CSaveFile* file, int entry, std::vector<uint8_t>& out) { return file && file->ReadBlock(entry, out); }

}  // namespace

// ---- flags ----

int CScriptInterpreter::CmdResizeFlags() {
  // The operand is the highest flag number, not the count: 99 asks for 100 flags. The sum is an
  // int, so 65535 gives 65536 and does not wrap to 0.
  const uint16_t n = ReadWord();
  if (!flags_->Resize(n + 1)) {
    FatalError("标志分配失败");
    return 1;
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdSetFlag() {
  const uint16_t i = ReadWord();
  const uint8_t op = ReadByte();
  flags_->Apply(i, op);
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdSetFlagRange() {
  const uint16_t from = ReadWord();
  const uint16_t to = ReadWord();
  const uint8_t op = ReadByte();
  flags_->ApplyRange(from, to, op);
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdJumpOnFlag() {
  // Two opcodes share this handler: state 51 jumps when the flag is set, the other one when it is
  // clear. A clear flag under the other state compares false == false and jumps.
  const bool whenSet = state_ == 51;
  const uint16_t flag = ReadWord();
  const uint16_t label = ReadWord();
  SetReady();
  if ((flags_->Get(flag) != 0) == whenSet && !operandOverrun_) {
    JumpToLabel(label);
    return 0;
  }
  return 1;
}

int CScriptInterpreter::CmdCopyFlags() {
  const uint16_t src = ReadWord();
  const uint16_t dst = ReadWord();
  const uint16_t count = ReadWord();
  flags_->CopyRange(src, dst, count);
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdStoreFlagPattern() {
  const uint8_t index = ReadByte();
  // The instruction holds no length for the pattern; what is left of it after the index byte is
  // the pattern.
  flags_->StorePattern(index, TailData(), TailSize());
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdJumpOnPattern() {
  const uint8_t index = ReadByte();
  // Only state 60 carries a mode byte. Reading one for the other opcode would take the first byte
  // of the label.
  const uint8_t mode = state_ == 60 ? ReadByte() : 0;
  const uint16_t label = ReadWord();
  SetReady();
  if (!operandOverrun_ && flags_->TestPattern(index, mode)) {
    JumpToLabel(label);
    return 0;
  }
  return 1;
}

// Writes the range into a buffer, lays that over the block as the file holds it and writes the
// whole block back. SetReady has run by then, so a failed write shows a message and the script
// still goes on.
int CScriptInterpreter::CmdSaveFlagsPersistent() {
  const uint16_t from = ReadWord();
  const uint16_t to = ReadWord();
  SetReady();
  // A cut instruction stops the script; its zeroed operands must not reach the file first.
  if (!saveFile_ || operandOverrun_) return 1;
  ByteWriter out;
  flags_->WriteRange(out, from, to);
  if (saveFile_->EntryLost(save_layout::kEntryPersistentFlags)) {
    host_->ShowMessageBox("标志保存失败。", 0);
    return 1;
  }
  // The count and bits go over the start of the block; whatever it held beyond them stays. A new
  // block goes into free space, never over the slots that may already lie where older versions
  // put it.
  const SaveDirectoryEntry e = saveFile_->Entry(save_layout::kEntryPersistentFlags);
  std::vector<uint8_t> block;
  ReadBlock(saveFile_, save_layout::kEntryPersistentFlags, block);
  // The block may grow but is never shortened: with 20 bytes of output, a stored block of 100
  // stays at 100. The copy below relies on there being room for all of the output.
  if (block.size() < out.size()) block.resize(out.size());
  std::copy(out.bytes().begin(), out.bytes().end(), block.begin());
  // Offset 0 stands for no block yet. An existing block keeps its tag, and a new one gets 0, the
  // tag CmdAllocPersistent gives to the flags block as well.
  if (!saveFile_->WriteBlock(save_layout::kEntryPersistentFlags, e.offset ? e.tag : 0, block))
    host_->ShowMessageBox("标志保存失败。", 0);
  return 1;
}

int CScriptInterpreter::CmdLoadFlagsPersistent() {
  const uint16_t from = ReadWord();
  const uint16_t to = ReadWord();
  SetReady();
  std::vector<uint8_t> block;
  if (ReadBlock(saveFile_, save_layout::kEntryPersistentFlags, block)) {
    ByteReader in(block);
    flags_->ReadRange(in, from, to);
  } else {
    // Without a readable block the range gets operation 0 instead of keeping what it held in
    // memory.
    flags_->ApplyRange(from, to, 0);
  }
  return 1;
}

// Works out one yes or no from the engine state chosen by kind and the wanted value v, then jumps
// on yes. A kind without a case leaves jump false, and the script goes on with the next command.
int CScriptInterpreter::CmdJumpIfEngineState() {
  const uint8_t kind = ReadByte();
  const uint8_t v = ReadByte();
  const uint16_t label = ReadWord();
  SetReady();
  const GameSettings& s = host_->Settings();
  // The wanted value has two senses. Cases that compare with zero jump for v = 0 when the state is
  // on: with EngineSwitch2 at 1, true == true. Cases 11, 15, 17 and 20 compare with v != 0
  // instead, so there v = 1 asks for on.
  const bool zero = v == 0;
  bool jump = false;
  switch (kind) {
    case 0: jump = s.VoiceMode == v; break;
    case 1:
      // 0 asks for VoiceOn alone, 1 for TextWithVoice alone and 2 for both. With both off no value
      // matches, and neither does a v above 2.
      if (v == 0) jump = s.VoiceOn && !s.TextWithVoice;
      else if (v == 1) jump = s.TextWithVoice && !s.VoiceOn;
      else if (v == 2) jump = s.VoiceOn && s.TextWithVoice;
      break;
    case 2: jump = (s.EngineSwitch2 != 0) == zero; break;
    case 3: jump = (s.VoiceLinkedRequest != 0) == zero; break;
    case 4: jump = (s.EffectLinkedRequest != 0) == zero; break;
    case 5: jump = (s.SoundLinkedSwitch != 0) == zero; break;
    case 6: jump = (s.VoiceLinkedSwitch != 0) == zero; break;
    case 7: jump = (s.EffectLinkedSwitch != 0) == zero; break;
    case 8: jump = IsSkipping(false) == zero; break;
    case 9: jump = host_->HasSoundManager() == zero; break;
    // No state is looked at here; the operand alone decides.
    case 10: jump = v != 0; break;
    case 11: jump = (s.FullScreen != 0) == (v != 0); break;
    case 12: jump = (autoFlag_ != 0) == zero; break;
    // Window state 2 answers to v = 0 and state 1 to any other v, so a third state jumps for
    // neither.
    case 13: jump = host_->GetMessageWindowState() == (zero ? 2 : 1); break;
    // The bits are compared as a whole: v = 1 does not match when both bits are set and the value
    // is 3.
    case 14: jump = GetSkipBits() == v; break;
    case 15: jump = (host_->GetMainFlag() != 0) == (v != 0); break;
    case 17: jump = host_->VoiceArchiveExists() == (v != 0); break;
    // Without a save file the byte counts as 0, so v = 0 jumps.
    case 20: jump = ((saveFile_ ? saveFile_->HeaderByte(save_layout::kSwitch2892Offset) : 0) != 0) == (v != 0); break;
    default: break;
  }
  if (jump && !operandOverrun_) {
    JumpToLabel(label);
    return 0;
  }
  return 1;
}

// ---- variables ----

int CScriptInterpreter::CmdResizeVariables() {
  // As with the flags, this is the highest index, so one more variable than the operand is
  // allocated.
  const uint16_t n = ReadWord();
  if (!variables_->Resize(n + 1)) {
    FatalError("变量分配失败。");
    return 1;
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdSetVariable() {
  const uint16_t i = ReadWord();
  const int32_t v = ReadValue();
  variables_->Set(i, v);
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdIncVariable() {
  variables_->Increment(ReadWord());
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdDecVariable() {
  variables_->Decrement(ReadWord());
  SetReady();
  return 1;
}

// Operators are 0 add, 1 subtract, 2 multiply, 3 divide and 4 remainder. For + 2 + 3 * 4 the 2 is
// followed by an add and goes into sum; the 3 is followed by a multiply, so its term stays open
// and becomes 12, and the result is 14.
int CScriptInterpreter::CmdCalcVariable() {
  // One pass with a running sum and a running product term: the operator after a pair (looked
  // at, not consumed) tells whether the pair closes its term.
  const uint16_t target = ReadWord();
  // The end of the instruction reads as 0xFF, which is above 4 and so ends the loop just as a
  // terminator byte does, without running over the operands.
  auto peek = [this]() -> uint8_t { return pos_ < instrEnd_ ? code_[pos_] : 0xFF; };
  uint8_t op = ReadByte();
  int32_t sum = 0;
  int32_t term = 0;
  // Dividing by zero makes the whole term 0, whatever follows in it: 7 / 0 * 5 adds nothing. A
  // flag is needed because term itself keeps its old value.
  bool termZero = false;
  while (op <= 4 && !operandOverrun_) {
    const int32_t value = ReadValue();
    switch (op) {
      case 0: term = value; termZero = false; break;
      // The sign goes into the term before any division. In 10 - 7 / 2 the term is -7, then -3 as
      // division truncates toward zero, and the sum is 7.
      case 1: term = Sub(0, value); termZero = false; break;
      case 2: term = Mul(term, value); break;
      case 3:
        if (value == 0) termZero = true; else term = Div(term, value);
        break;
      default:
        if (value == 0) termZero = true; else term = Rem(term, value);
        break;
    }
    const uint8_t next = peek();
    // A terminator whose low four bits are 0 or 1, such as 0x10, closes the term here; term is
    // then 0 and the addition after the loop counts nothing twice. Other terminators leave the
    // term open for that last addition.
    if ((next & 0x0F) <= 1) {
      sum = Add(sum, termZero ? 0 : term);
      term = 0;
      termZero = false;
    }
    if (next > 4) break;
    op = ReadByte();
  }
  variables_->Set(target, Add(sum, termZero ? 0 : term));
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdFillVariables() {
  const uint16_t from = ReadWord();
  const uint16_t to = ReadWord();
  // Kept undecoded so that a random operand can be decoded afresh for each variable.
  const uint32_t raw = ReadDword();
  const bool random = (raw & value_operand::kRandomBit) != 0;
  const int32_t value = DecodeValue(raw);
  // With 100 variables and to = 200 the loop ends at 99. An empty bank gives -1, and the loop does
  // not run.
  const int last = to < variables_->Count() ? to : variables_->Count() - 1;
  // The first variable takes the value decoded above, so a random fill of 5 to 7 decodes three
  // times, not four.
  for (int i = from; i <= last; ++i) variables_->Set(i, random && i != from ? DecodeValue(raw) : value);
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdCopyVariables() {
  const uint16_t src = ReadWord();
  const uint16_t dst = ReadWord();
  const uint16_t count = ReadWord();
  variables_->CopyRange(src, dst, count);
  SetReady();
  return 1;
}

// Reads conditions until one fails or an action follows. After a condition that holds, 0 jumps, 1
// assigns a variable, 255 ends the command, and any other byte leads into the next condition, so
// the conditions are joined by AND.
int CScriptInterpreter::CmdIfChain() {
  SetReady();
  for (;;) {
    const int32_t left = ReadValue();
    const uint8_t relation = ReadByte();
    const int32_t right = ReadValue();
    // Also what ends a chain without a closing action: each round consumes operands, and the loop
    // stops once the instruction has run out of them.
    if (operandOverrun_) return 1;
    bool holds = false;
    // An unknown relation leaves holds false and so counts as a failed condition.
    switch (relation) {
      case 0: holds = left == right; break;
      case 1: holds = left < right; break;
      case 2: holds = left <= right; break;
      case 3: holds = left > right; break;
      case 4: holds = left >= right; break;
      case 5: holds = left != right; break;
      default: break;
    }
    if (!holds) {
      // The rest of the instruction is skipped, whatever it holds.
      pos_ = instrEnd_;
      return 1;
    }
    const uint8_t next = ReadByte();
    if (operandOverrun_) return 1;
    if (next == 0) {
      const uint16_t label = ReadWord();
      if (operandOverrun_) return 1;
      JumpToLabel(label);
      return 0;
    }
    if (next == 1) {
      const uint16_t var = ReadWord();
      const int32_t value = ReadValue();
      if (!operandOverrun_) variables_->Set(var, value);
      return 1;
    }
    if (next == 255) return 1;
  }
}

// ---- persistent blocks ----

void CScriptInterpreter::ReadPersistentCount() {
  // Cleared first, so a block that cannot be read leaves 0. The range commands then find every
  // index out of range and copy nothing.
  persistentFlagCount_ = 0;
  persistentVariableCount_ = 0;
  if (!saveFile_) return;
  uint8_t b[4];
  for (int entry : {save_layout::kEntryPersistentFlags, save_layout::kEntryPersistentVariables}) {
    if (!saveFile_->EntryUsable(entry) || saveFile_->BlockSize(entry) < 4) continue;
    if (!saveFile_->ReadAt(saveFile_->Entry(entry).offset, b, 4)) continue;
    // Little-endian, with only the low 16 bits used, which is enough for the word operands
    // CmdAllocPersistent stores. Bytes 2C 01 00 00 give 44 + 256 = 300.
    const uint32_t n = static_cast<uint32_t>(b[0] | (b[1] << 8));
    (entry == save_layout::kEntryPersistentFlags ? persistentFlagCount_ : persistentVariableCount_) = n;
  }
}

int CScriptInterpreter::CmdAllocPersistent() {
  const uint16_t nf = ReadWord();
  const uint16_t nv = ReadWord();
  SetReady();
  // A count above 0 means the blocks are already in use, so repeating the command does not clear
  // stored data.
  if (persistentFlagCount_ > 0 || persistentVariableCount_ > 0 || !saveFile_ || operandOverrun_) return 1;
  const bool flagsThere = saveFile_->EntryUsable(save_layout::kEntryPersistentFlags);
  const bool varsThere = saveFile_->EntryUsable(save_layout::kEntryPersistentVariables);
  // An entry that pointed outside the file is not free: it counts as a block outside the file.
  auto isFree = [this](int entry) { return saveFile_->Entry(entry).offset == 0 && !saveFile_->EntryLost(entry); };
  if (isFree(save_layout::kEntryPersistentFlags) || isFree(save_layout::kEntryPersistentVariables)) {
    const uint32_t b = (uint32_t{nf} + 7) / 8;
    ByteWriter flagsBlock;
    flagsBlock.u32(nf);
    // The division rounds down and the 8 more than makes up for it. For 100 flags b is 13, and 4 *
    // 3 + 8 gives 20 bytes after the count.
    flagsBlock.zeros(4 * (b / 4) + 8);
    ByteWriter varsBlock;
    varsBlock.u32(nv);
    varsBlock.zeros(4 * size_t{nv});
    if (!saveFile_->WriteBlock(save_layout::kEntryPersistentFlags, 0, flagsBlock.bytes()) ||
        !saveFile_->WriteBlock(save_layout::kEntryPersistentVariables, 1, varsBlock.bytes())) {
      host_->ShowMessageBox("保存区域分配失败。", 0);
      return 1;
    }
    // Set only once both blocks are written. After a failure the counts stay 0, and the range
    // commands leave the file alone.
    persistentFlagCount_ = nf;
    persistentVariableCount_ = nv;
    return 1;
  }
  if (flagsThere && varsThere) {
    ReadPersistentCount();
    return 1;
  }
  host_->ShowMessageBox("保存区域分配失败。", 0);
  return 1;
}

// Copies c items from index s of the bank to index k of the block. Having nothing to do counts as
// success; false means a bad kind or a failed read or write.
bool CScriptInterpreter::StorePersistentRange(int32_t k, int32_t s, int32_t c, int32_t kind) {
  if (kind != 0 && kind != 1) {
    host_->ShowMessageBox("保存标志/变量失败。", 0);
    return false;
  }
  if (!saveFile_) return true;
  const int entry = kind == 0 ? save_layout::kEntryPersistentFlags : save_layout::kEntryPersistentVariables;
  if (saveFile_->Entry(entry).offset == 0) return true;
  const uint32_t count = kind == 0 ? persistentFlagCount_ : persistentVariableCount_;
  // A negative offset would write in front of the block.
  if (k < 0 || static_cast<uint32_t>(k) >= count || c <= 0) return true;
  int64_t m = c;
  // Cuts the range at the end of the block: with a count of 100, k = 90 and c = 50, ten items
  // remain, and for s = 200 the last index is 209.
  if (m > int64_t{count} - k) m = int64_t{count} - k;
  std::vector<uint8_t> block;
  if (!ReadBlock(saveFile_, entry, block)) return false;
  const int to = static_cast<int>(int64_t{s} + m - 1);
  // The bank edits the copy in memory and reports whether that made a difference; if it did not,
  // the file is not written at all.
  const bool changed = kind == 0 ? flags_->WriteRangeAt(block, s, to, k) : variables_->WriteRangeAt(block, s, to, k);
  if (!changed) return true;
  return saveFile_->WriteBlock(entry, saveFile_->Entry(entry).tag, block);
}

int CScriptInterpreter::CmdSavePersistentRange() {
  const int32_t k = ReadValue();
  const int32_t s = ReadValue();
  const int32_t c = ReadValue();
  const uint8_t kind = ReadByte();
  SetReady();
  if (!operandOverrun_) StorePersistentRange(k, s, c, kind);
  return 1;
}

// The reverse of StorePersistentRange, with the same operand order and the same cut at the end of
// the block: k counts in the block, s in the bank.
int CScriptInterpreter::CmdLoadPersistentRange() {
  const int32_t k = ReadValue();
  const int32_t s = ReadValue();
  const int32_t c = ReadValue();
  const uint8_t kind = ReadByte();
  SetReady();
  if (kind != 0 && kind != 1) {
    host_->ShowMessageBox("标志/变量加载失败。", 0);
    return 1;
  }
  const int entry = kind == 0 ? save_layout::kEntryPersistentFlags : save_layout::kEntryPersistentVariables;
  // Without a block the bank keeps its values, unlike in CmdLoadFlagsPersistent, which applies 0
  // to the range.
  if (!saveFile_ || saveFile_->Entry(entry).offset == 0) return 1;
  const uint32_t count = kind == 0 ? persistentFlagCount_ : persistentVariableCount_;
  if (k < 0 || static_cast<uint32_t>(k) >= count || c <= 0) return 1;
  int64_t m = c;
  if (m > int64_t{count} - k) m = int64_t{count} - k;
  std::vector<uint8_t> block;
  if (!ReadBlock(saveFile_, entry, block)) return 1;
  const int to = static_cast<int>(int64_t{s} + m - 1);
  if (kind == 0)
    flags_->ReadRangeAt(block, s, to, k);
  else
    variables_->ReadRangeAt(block, s, to, k);
  return 1;
}

// ---- engine values ----

int CScriptInterpreter::CmdGetEngineValue() {
  const uint16_t var = ReadWord();
  const uint8_t kind = ReadByte();
  SetReady();
  int32_t value = 0;
  switch (kind) {
    case 0: value = lastTick_ >= autoDeadline_ ? 1 : 0; break;
    // The variable is input and output at once: it holds the channel number beforehand and the
    // answer afterwards.
    case 4: value = GetChannelState(variables_->Get(var)) == 2 ? 1 : 0; break;
    case 5: value = voiceStarted_ ? 0 : 1; break;
    case 8: value = host_->ScrollSkipRequested() ? 1 : 0; break;
    case 9: value = host_->ScreenManager() && host_->ScreenManager()->AnimPlayer().IsRunning() ? 1 : 0; break;
    // 17 and 16 are the Windows key codes of Ctrl and Shift. Both held gives 3.
    case 10: value = (host_->IsKeyHeldNow(17) ? 1 : 0) | (host_->IsKeyHeldNow(16) ? 2 : 0); break;
    case 11: value = saveFile_ ? saveFile_->EffectSpeed() : 0; break;
    case 12: value = (saveFile_ && saveFile_->HeaderByte(save_layout::kSwitch2890Offset)) ? 1 : 0; break;
    case 16: value = host_->ScrollViewActive() ? 1 : 0; break;
    case 20: value = host_->GetShownTextLength(); break;
    // An unknown kind leaves the variable untouched instead of storing 0.
    default: return 1;
  }
  variables_->Set(var, value);
  return 1;
}

int CScriptInterpreter::CmdSetWindowValue() {
  const uint16_t var = ReadWord();
  const uint8_t kind = ReadByte();
  // Of the kinds CmdGetEngineValue can read, only the shown text length can be written back.
  if (kind == 20) host_->SetShownTextLength(variables_->Get(var));
  SetReady();
  return 1;
}

// ---- read messages ----

int CScriptInterpreter::CmdBeginMessage() {
  SetReady();
  // A second begin does not replace the open message, so CmdEndMessage still marks the first one's
  // number.
  if (messageOpen_) return 1;
  openMessageId_ = ReadDword();
  const bool read = readLog_->GetBit(openMessageId_) != 0;
  messageOpen_ = 1;
  SetReadBit(read);
  if (read) skipFlag_ = 0;
  return 1;
}

// A message counts as read only once it ends; one that is left while open stays unread. An end
// without a begin does nothing.
int CScriptInterpreter::CmdEndMessage() {
  SetReady();
  if (!messageOpen_) return 1;
  messageOpen_ = 0;
  readLog_->SetBit(openMessageId_, 1);
  return 1;
}

int CScriptInterpreter::CmdLoadMessageFlags() {
  // The highest message number, so 1000 asks for 1001 flags. The limit below is tested before the
  // addition, which would wrap to 0 for 0xFFFFFFFF.
  const uint32_t n = ReadDword();
  // The count is the scenario's; beyond what a flag bank can index it is refused like a failed
  // allocation.
  if (!messageFlags_ || n >= static_cast<uint32_t>(INT32_MAX) || n > (1u << 24) ||
      !messageFlags_->Resize(static_cast<int>(n + 1))) {
    FatalError("消息标志分配失败。");
    return 1;
  }
  ReadMessageFlags();
  messageFlagsLoaded_ = 1;
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdGetReadState() {
  const uint16_t var = ReadWord();
  const int32_t message = ReadValue();
  // Bit 1 is kept from the current skip bits and bit 0 is replaced by the message's flag: 3
  // becomes 2 for a message whose flag is clear.
  const uint8_t bits = static_cast<uint8_t>((GetSkipBits() & 2) | (messageFlags_->Get(message) ? 1 : 0));
  SetSkipBits(bits);
  variables_->Set(var, bits);
  SetReady();
  return 1;
}

// ---- the save-data command ----

int CScriptInterpreter::CmdSaveDataCommand() {
  const uint8_t sub = ReadByte();
  // Set before the subcommands run, so that each early return below leaves a completed command.
  SetReady();
  switch (sub) {
    case 1: {
      const int32_t slot = ReadValue();
      const int32_t page = ReadValue();
      if (operandOverrun_) return 1;
      SaveSlot(slot, page);
      SetReady();
      return 1;
    }
    case 2: {
      const int32_t slot = ReadValue();
      if (operandOverrun_) return 1;
      // A loaded slot starts "LOAD", which places the position.
      LoadSlot(slot);
      SetReady();
      return 1;
    }
    case 3: {
      const uint8_t kind = ReadByte();
      if (kind == 0) {
        // Separate declarations are evaluated from left to right, which keeps the operands in
        // instruction order. As arguments of the call itself they could be read in any order.
        const int32_t d = ReadValue(), slot = ReadValue(), src = ReadValue(), count = ReadValue(), target = ReadValue();
        CopyFlagBitsFromSlot(d, slot, src, count, target);
      } else if (kind == 1) {
        const int32_t d = ReadValue(), slot = ReadValue(), src = ReadValue(), count = ReadValue();
        CopyVariablesFromSlot(d, slot, src, count);
      } else if (kind == 2) {
        const int32_t d = ReadValue(), first = ReadValue(), count = ReadValue(), target = ReadValue();
        GetSlotsUsed(d, first, count, target);
      } else if (kind == 3) {
        StoreNewestSlot(ReadValue());
      }
      return 1;
    }
    case 4: {
      const int32_t slot = ReadValue();
      int32_t vars[6];
      for (int32_t& v : vars) v = ReadValue();
      SaveTime t;
      // When the slot's time cannot be read, the six variables keep their values.
      if (!ReadSlotTime(slot, t)) return 1;
      const int32_t values[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
      for (int i = 0; i < 6; ++i) SetVariable(vars[i], values[i]);
      return 1;
    }
    case 5: {
      const int32_t page = ReadValue(), x = ReadValue(), y = ReadValue(), slot = ReadValue();
      char texts[160];
      if (operandOverrun_) return 1;
      // -1 is let through without the test; any other slot must be in use.
      if (slot != -1 && !IsSlotUsed(slot)) return 1;
      if (!ReadSlotTexts(slot, texts)) return 1;
      // Draws at most the first 80 bytes. A text that fills them has no terminating zero there, so
      // the length is counted instead of relying on one.
      size_t n = 0;
      while (n < 80 && texts[n]) ++n;
      if (CScreenManager* sm = host_->ScreenManager()) sm->DrawWrappedText(page, x, y, std::string_view(texts, n));
      return 1;
    }
    case 6: {
      const int32_t perLine = ReadValue(), firstIndented = ReadValue(), indent = ReadValue(), limit = ReadValue(),
                    flag = ReadValue();
      if (operandOverrun_) return 1;
      if (CScreenManager* sm = host_->ScreenManager()) sm->SetTextLayout(perLine, firstIndented, indent, limit, flag ? 1 : 0);
      return 1;
    }
    case 7: {
      const int32_t screen = ReadValue(), mode = ReadValue();
      // Both operands are shifted for the host: screen 1 with mode 0 arrives as 0 and 5.
      host_->SetScreenMode(screen - 1, mode + 5);
      return 1;
    }
    case 8: {
      const int32_t screen = ReadValue();
      const uint16_t count = ReadWord();
      // The end of the instruction also ends the list, so a count larger than the names present
      // leaves the remaining pictures as they were.
      for (int i = 0; i < count && pos_ < instrEnd_ && !operandOverrun_; ++i) {
        const size_t len = LineLength();
        std::vector<char> buffer(len + 1, 0);
        CopyLine(buffer.data(), len);
        host_->SetScreenPictureName(screen, i, std::string(buffer.data(), len));
      }
      return 1;
    }
    default:
      return 1;
  }
}
