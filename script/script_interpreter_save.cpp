// Save slots, the sound state saved with them, the read-message list and the message flags.
// Slots hold no scenario position: after a load the scenario "LOAD" resumes from variables.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/byte_io.h"
#include "core/game_settings.h"
#include "core/message_box.h"
#include "data/data_set.h"
#include "save/save_file.h"
#include "script/flag_bank.h"
#include "script/read_message_index.h"
#include "script/script_interpreter.h"
#include "script/variable_bank.h"
#include "sound/audio_device.h"
#include "sound/sound_manager.h"

using namespace save_layout;

namespace {

bool SlotInRange(int slot) { return slot >= 0 && slot < kSlotCount; }

// Reads n bytes at `at` inside a slot's record; false when they do not lie inside it.
bool ReadRecord(CSaveFile* file, int slot, uint32_t at, void* out, size_t n) {
  // The range test comes before EntryUsable, so the file object is never asked about a slot number
  // outside 0 .. kSlotCount - 1.
  if (!file || !SlotInRange(slot) || !file->EntryUsable(slot)) return false;
  const uint32_t size = file->BlockSize(slot);
  // Testing `at > size` first keeps the unsigned `size - at` from wrapping. With size 100, at 90
  // and n 16, only 10 bytes remain and the read is refused.
  if (at > size || size - at < n) return false;
  return file->ReadAt(uint64_t{file->Entry(slot).offset} + at, out, n);
}

void WriteTime(ByteWriter& out, const SaveTime& t) {
  // dayOfWeek stands between month and day. ParseTime reads the same eight values in this order,
  // so the two must change together.
  for (uint16_t v : {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds}) out.u16(v);
}

SaveTime ParseTime(const uint8_t* p) {
  ByteReader in(p, kTimeSize);
  SaveTime t;
  t.year = in.u16();
  t.month = in.u16();
  t.dayOfWeek = in.u16();
  t.day = in.u16();
  t.hour = in.u16();
  t.minute = in.u16();
  t.second = in.u16();
  t.milliseconds = in.u16();
  return t;
}

}  // namespace

bool CScriptInterpreter::IsSlotUsed(int slot) { return saveFile_ && SlotInRange(slot) && saveFile_->EntryUsable(slot); }

// Gives the file offset of one part of a slot's record, with 0 standing for "no such part": no
// save file, a slot outside the accepted range, an entry without an offset, or an unlisted part
// number such as 5. Parts 1 and 2 both give the record's start.
uint32_t CScriptInterpreter::SlotPartOffset(int slot, int part) {
  if (!saveFile_ || slot < 0 || slot > kSlotCount) return 0;
  const uint32_t record = saveFile_->Entry(slot).offset;
  if (record == 0) return 0;
  uint64_t at = 0;
  switch (part) {
    case 1:
    case 2: at = record; break;
    case 3: at = uint64_t{record} + kTextsOffset; break;
    case 4: at = uint64_t{record} + kBitmapHeaderOffset; break;
    case 6: at = uint64_t{record} + kFlagsOffset; break;
    // Variables follow the flags directly, so their place depends on the current size of the flag
    // bank: with 128 flag bytes they start at kFlagsOffset + 128.
    case 7: at = uint64_t{record} + kFlagsOffset + static_cast<uint32_t>(flags_->ByteSize()); break;
    default: return 0;
  }
  // The sum is made in 64 bits so that an offset beyond 32 bits becomes 0 instead of wrapping to a
  // wrong position.
  return at <= 0xFFFFFFFFull ? static_cast<uint32_t>(at) : 0;
}

// Builds the whole record in memory and hands it to WriteBlock in one piece. The order of the
// writes below is the record format: LoadSlot, ReadSlotTexts, ReadSlotTime and the two
// CopyFromSlot methods depend on it.
bool CScriptInterpreter::SaveSlot(int slot, int32_t page) {
  if (!SlotInRange(slot)) return false;
  if (!saveFile_ || !saveFile_->IsWritable()) {
    host_->ShowMessageBox("保存失败。", msgbox::IconStop);
    return false;
  }
  const uint32_t flagBytes = static_cast<uint32_t>(flags_->ByteSize());
  const uint32_t varCount = static_cast<uint32_t>(variables_->Count());
  const std::vector<uint8_t> graphics = host_->SaveGraphicsLog();

  ByteWriter out;
  out.bytes().reserve(SlotRecordSize(flagBytes, varCount, static_cast<uint32_t>(graphics.size())));
  WriteTime(out, host_->LocalTime());
  // BITMAPINFOHEADER of a 112 x 84 top-down 24-bit picture.
  out.u32(40);
  out.i32(kThumbnailWidth);
  out.i32(-kThumbnailHeight);
  out.u16(1);
  out.u16(24);
  // The fields above take 16 of the header's 40 bytes. These 24 zeros are the rest, where a
  // compression value of 0 means plain uncompressed pixels.
  out.zeros(24);
  // Kept as an offset rather than a pointer, since appending the pixel area may move the buffer.
  const size_t pixelsAt = out.size();
  out.zeros(kThumbnailBytes);
  // Without a screen to take it from, the thumbnail stays black.
  host_->MakeThumbnail(out.bytes().data() + pixelsAt, page);
  out.bytes(saveTexts_, sizeof(saveTexts_));
  out.bytes(flags_->Bytes().data(), flagBytes);
  variables_->Write(out);
  // This writes soundState_ as it was last filled, not what is playing at this moment.
  // SnapshotSoundState must have run earlier for the record to hold current sounds.
  WriteSoundState(out.bytes());
  out.fixedName(host_->GetThumbnailPictureName(), kPictureNameSize);
  // The graphics log is the only part whose length is stored with it, because LoadSlot cannot
  // derive that length from the banks.
  out.u32(static_cast<uint32_t>(graphics.size()));
  out.bytes(graphics.data(), graphics.size());

  if (!saveFile_->WriteBlock(slot, static_cast<uint32_t>(slot + 3), out.bytes())) {
    host_->ShowMessageBox("保存失败。", msgbox::IconStop);
    return false;
  }
  return true;
}

// Parses and checks the whole record before touching texts, flags, variables or sound state, so a
// record that fails those checks leaves the running game's data as it was. Only clickPending_ is
// cleared before that.
bool CScriptInterpreter::LoadSlot(int slot) {
  if (!IsSlotUsed(slot)) {
    host_->ShowMessageBox("没有存档数据。", msgbox::IconStop);
    return false;
  }
  clickPending_ = 0;
  const uint64_t recordSize = saveFile_->BlockSize(slot);
  const uint32_t flagBytes = static_cast<uint32_t>(flags_->ByteSize());
  const uint32_t varCount = static_cast<uint32_t>(variables_->Count());
  // The record holds no bank sizes: it is read with the sizes current now, and must be long
  // enough for them.
  const uint64_t fixedPart = uint64_t{kTextsOffset} + 2 * kTextSize + flagBytes + 4ull * varCount +
                             kSoundNamesSize + kSoundStatesSize + kPictureNameSize + 4;
  std::vector<uint8_t> rest;
  // fixedPart includes kTextsOffset, so passing this test also guarantees that the subtraction
  // below cannot go under zero.
  if (recordSize < fixedPart) {
    host_->ShowMessageBox("读取存档数据失败。", msgbox::IconStop);
    return false;
  }
  // Time stamp and thumbnail are not needed for loading, so `rest` starts at the texts and
  // positions in it are relative to kTextsOffset.
  rest.resize(recordSize - kTextsOffset);
  if (!saveFile_->ReadAt(uint64_t{saveFile_->Entry(slot).offset} + kTextsOffset, rest.data(), rest.size())) {
    host_->ShowMessageBox("读取存档数据失败。", msgbox::IconStop);
    return false;
  }
  ByteReader in(rest);
  const uint8_t* texts = in.span(2 * kTextSize);
  const uint8_t* flagBits = in.span(flagBytes);
  // The variables are only skipped here and their position remembered. A second reader decodes
  // them once the remaining parts have been checked.
  const size_t varsAt = in.pos();
  in.skip(4ull * varCount);
  const uint8_t* sound = in.span(kSoundNamesSize + kSoundStatesSize);
  const std::string picture = in.fixedName(kPictureNameSize);
  const uint32_t n = in.u32();
  const uint8_t* graphics = in.span(n);
  if (!in.ok() || !texts || !flagBits || !sound || !graphics) {
    host_->ShowMessageBox("读取存档数据失败。", msgbox::IconStop);
    return false;
  }
  SetSaveTexts(reinterpret_cast<const char*>(texts));
  // Texts from the file are used as C strings later: keep each inside its field.
  saveTexts_[0][kTextSize - 1] = 0;
  saveTexts_[1][kTextSize - 1] = 0;
  std::memcpy(flags_->Bytes().data(), flagBits, flagBytes);
  ByteReader vars(rest.data() + varsAt, 4ull * varCount);
  variables_->Read(vars);
  // Only fills soundState_. No channel changes until RestoreSoundState is called.
  ReadSoundState(sound);
  host_->SetThumbnailPictureName(picture);
  loadedGraphicsLog_.assign(graphics, graphics + n);
  // Started last, so that the scenario finds the restored variables, flags, texts and graphics log
  // in place.
  StartScript("LOAD");
  return true;
}

// The message windows and choices are closed and the wait is ended whether or not the load worked;
// the caller learns the outcome from the result alone.
bool CScriptInterpreter::LoadSlotAndResume(int slot) {
  const bool ok = LoadSlot(slot);
  host_->CloseAllMessageWindows();
  host_->CloseAllChoiceModes();
  EndWait();
  return ok;
}

// Slot -1 stands for the texts of the running game. The buffer must hold both fields, 2 *
// kTextSize bytes, since they are copied whole and not just up to their terminators.
bool CScriptInterpreter::ReadSlotTexts(int slot, char* buffer160) {
  if (!buffer160) return false;
  if (slot == -1) {
    GetSaveTexts(buffer160);
    return true;
  }
  if (!ReadRecord(saveFile_, slot, kTextsOffset, buffer160, 2 * kTextSize)) return false;
  buffer160[kTextSize - 1] = 0;
  buffer160[2 * kTextSize - 1] = 0;
  return true;
}

// `time` is reset first, so a failed call leaves a default value and not the caller's old one.
// Slot -1 gives the current local time.
bool CScriptInterpreter::ReadSlotTime(int slot, SaveTime& time) {
  time = SaveTime{};
  if (slot == -1) {
    time = host_->LocalTime();
    return true;
  }
  uint8_t raw[kTimeSize];
  if (!ReadRecord(saveFile_, slot, 0, raw, sizeof(raw))) return false;
  time = ParseTime(raw);
  return true;
}

// Copies the full size of both fields whatever the strings' lengths, so the source must be that
// large.
void CScriptInterpreter::SetSaveTexts(const char* buffer160) {
  std::memcpy(saveTexts_, buffer160, sizeof(saveTexts_));
}

void CScriptInterpreter::GetSaveTexts(char* buffer160) const { std::memcpy(buffer160, saveTexts_, sizeof(saveTexts_)); }

void CScriptInterpreter::SetSaveTitle(std::string_view text) {
  // The whole field is cleared first, so nothing of a longer earlier title remains behind a
  // shorter one. A 100-byte title keeps its first 79 bytes.
  std::memset(saveTexts_[0], 0, kTextSize);
  std::memcpy(saveTexts_[0], text.data(), text.size() < 79 ? text.size() : 79);
}

bool CScriptInterpreter::SetLastMessageText(const char* text) {
  if (!text) return false;
  std::memset(saveTexts_[1], 0, kTextSize);
  // The length is counted with a limit so that no more than 79 bytes of a long text are examined.
  size_t n = 0;
  while (n < 79 && text[n]) ++n;
  std::memcpy(saveTexts_[1], text, n);
  return true;
}

// Returns the slot with the latest time stamp, or -1 when no slot scanned is used. Slots from
// kQuickSlotFirst on are left out. On equal stamps the lower slot wins, because a later one must
// be strictly newer.
int CScriptInterpreter::FindNewestSlot() {
  int best = -1;
  uint32_t bestDay = 0, bestTime = 0;
  for (int slot = 0; slot < kQuickSlotFirst; ++slot) {
    SaveTime t;
    if (!IsSlotUsed(slot) || !ReadSlotTime(slot, t)) continue;
    // Packing makes one comparison order whole dates: 2024-03-05 becomes 2024 * 65536 + 3 * 256 +
    // 5 = 132645637. The time is packed likewise, without milliseconds, so two saves within one
    // second count as equal.
    const uint32_t day = (uint32_t{t.year} << 16) + (uint32_t{t.month} << 8) + t.day;
    const uint32_t time = (uint32_t{t.hour} << 16) + (uint32_t{t.minute} << 8) + t.second;
    if (best < 0 || day > bestDay || (day == bestDay && time > bestTime)) {
      best = slot;
      bestDay = day;
      bestTime = time;
    }
  }
  return best;
}

// Stores -1 when no slot was found; a variable index outside the bank is ignored.
void CScriptInterpreter::StoreNewestSlot(int variable) {
  if (variable < 0 || variable >= variables_->Count()) return;
  variables_->Set(variable, FindNewestSlot());
}

// Copies saved flags into the live flags (kind 0), or into variables as 0 or 1 (kind 1). The
// slot's flags are read into a separate buffer, so overlapping source and destination ranges do
// not disturb each other.
void CScriptInterpreter::CopyFlagBitsFromSlot(int32_t destination, int32_t slot, int32_t source, int32_t count,
                                              int32_t kind) {
  if (!IsSlotUsed(slot) || (kind != 0 && kind != 1)) return;
  const uint32_t flagBytes = static_cast<uint32_t>(flags_->ByteSize());
  std::vector<uint8_t> bits(flagBytes);
  if (!ReadRecord(saveFile_, slot, kFlagsOffset, bits.data(), bits.size())) return;
  const int64_t flagCount = flags_->Count();
  const int64_t end = kind == 0 ? flags_->Count() : variables_->Count();
  // The 64-bit counters cannot overflow even when destination or source lies near the 32-bit
  // limit. A count of 0 or less copies nothing.
  for (int64_t i = destination, done = 0; done < count && i < end; ++i, ++done) {
    const int64_t bit = int64_t{source} + (i - destination);
    if (bit >= flagCount) break;
    // Negative positions are skipped but still use up the count: destination -2, source 0 and
    // count 5 write flags 0 to 2 from bits 2 to 4.
    if (bit < 0 || i < 0) continue;
    // Flags are packed lowest bit first: bit 102 is bit 6 of byte 12.
    const int value = (bits[static_cast<size_t>(bit >> 3)] >> (bit & 7)) & 1;
    if (kind == 0)
      flags_->Apply(static_cast<int>(i), value);
    else
      variables_->Set(static_cast<int>(i), value);
  }
}

// Works like CopyFlagBitsFromSlot, but on 32-bit variables: the copy stops at the end of the bank
// on either side, and pairs with a negative index are passed over.
void CScriptInterpreter::CopyVariablesFromSlot(int32_t destination, int32_t slot, int32_t source, int32_t count) {
  if (!IsSlotUsed(slot)) return;
  const uint32_t varCount = static_cast<uint32_t>(variables_->Count());
  std::vector<uint8_t> raw(4ull * varCount);
  if (!ReadRecord(saveFile_, slot, kFlagsOffset + static_cast<uint32_t>(flags_->ByteSize()), raw.data(), raw.size()))
    return;
  for (int64_t k = 0; k < count; ++k) {
    const int64_t i = int64_t{destination} + k;
    const int64_t j = int64_t{source} + k;
    if (i >= varCount || j >= varCount) break;
    if (i < 0 || j < 0) continue;
    ByteReader in(raw.data() + 4 * j, 4);
    variables_->Set(static_cast<int>(i), in.i32());
  }
}

// Writes 1 or 0 per slot into flags (kind 0) or variables (kind 1). Slot and destination advance
// together, so with first -1 and destination 5, slot 0 is reported at 6.
void CScriptInterpreter::GetSlotsUsed(int32_t destination, int32_t first, int32_t count, int32_t kind) {
  const int64_t end = kind == 0 ? flags_->Count() : variables_->Count();
  for (int64_t i = 0; i < count; ++i) {
    const int64_t slot = int64_t{first} + i;
    const int64_t d = int64_t{destination} + i;
    if (slot >= kSlotCount || d >= end) break;
    if (slot < 0 || d < 0) continue;
    const int used = IsSlotUsed(static_cast<int>(slot)) ? 1 : 0;
    if (kind == 1)
      variables_->Set(static_cast<int>(d), used);
    else if (kind == 0)
      flags_->Apply(static_cast<int>(d), used);
  }
}

// ---- sound state ----

void CScriptInterpreter::SnapshotSoundState() {
  // Without a sound manager the earlier snapshot stays, and a later save writes that one.
  if (!host_->HasSoundManager()) return;
  std::memcpy(soundState_.names, channelNames_, sizeof(soundState_.names));
  for (int c = 0; c < kChannels; ++c) {
    const bool playing = host_->IsChannelPlaying(c);
    // Music counts whenever it plays, other channels only while looping. A one-shot effect is thus
    // not started again, as a loop, by RestoreSoundState.
    soundState_.states[c] = (c == kMusicChannel ? playing : (playing && host_->IsChannelLooped(c))) ? 1 : 0;
  }
}

void CScriptInterpreter::WriteSoundState(std::vector<uint8_t>& out) const {
  const uint8_t* names = reinterpret_cast<const uint8_t*>(&soundState_.names[0][0]);
  out.insert(out.end(), names, names + kSoundNamesSize);
  out.insert(out.end(), soundState_.states, soundState_.states + kSoundStatesSize);
}

void CScriptInterpreter::ReadSoundState(const uint8_t* bytes) {
  std::memcpy(&soundState_.names[0][0], bytes, kSoundNamesSize);
  std::memcpy(soundState_.states, bytes + kSoundNamesSize, kSoundStatesSize);
}

// Makes the channels match soundState_ in two passes: the first loads the saved sounds, the second
// starts them and fades out every channel not marked in the state.
void CScriptInterpreter::RestoreSoundState(int32_t fadeMs) {
  CSoundManager* sound = host_->SoundManager();
  CAudioDevice* device = host_->AudioDevice();
  if (!sound) return;
  const GameSettings& settings = host_->Settings();
  auto savedName = [this](int c) {
    const char* n = soundState_.names[c];
    // A saved name may fill its field without a terminator, so the length is bounded by kNameSize.
    return std::string(n, strnlen(n, kNameSize));
  };
  for (int c = 0; c < kChannels; ++c) {
    if (!soundState_.states[c]) continue;
    const std::string name = savedName(c);
    if (c == kMusicChannel) {
      CDataSet* set = host_->SoundData(SoundDataSet::Stream);
      // Cleared first, so a missing data set, a missing file or a failed LoadWave leaves it 0. The
      // stream set is released here only when loading fails, while the effect set below is
      // released right after LoadSound.
      musicStreamOpen_ = 0;
      if (CEntryFile* entry = set ? set->OpenFile(name) : nullptr) {
        if (sound->LoadWave(entry, set->Size(), c, name))
          musicStreamOpen_ = 1;
        else
          set->Release();
      }
      // The restored music is streamed music: the stop and fade commands must reach it.
      musicKind_ = MusicKindDigital;
    } else if (device) {
      CDataSet* set = host_->SoundData(SoundDataSet::Effect);
      if (CEntryFile* entry = set ? set->OpenFile(name) : nullptr) {
        device->LoadSound(entry, set->Size(), c);
        set->Release();
      }
    }
  }
  for (int c = 0; c < kChannels; ++c) {
    if (soundState_.states[c]) {
      sound->SetVolume(c, c == kMusicChannel ? settings.MusicVolume : settings.EffectVolume);
      sound->FadeIn(c, fadeMs);
      sound->Play(c, true, false);
      // What plays looping now says so, as after the play command (a rate change reloads it).
      channelStates_[c] = 2;
    } else {
      sound->FadeOut(c, fadeMs);
    }
  }
  // The live names are replaced for silent channels too, so the next SnapshotSoundState copies
  // names that agree with the restored state.
  std::memcpy(channelNames_, soundState_.names, sizeof(channelNames_));
}

// ---- message flags and the read-message list ----

bool CScriptInterpreter::ReadMessageFlags() {
  if (!saveFile_ || !messageFlags_) return false;
  if (!saveFile_->EntryUsable(kEntryMessageFlags)) return false;
  // The whole bank is read from the block's start: what writes this block lies outside the
  // program, and its recorded size says nothing of the flags. Flags past the end of the file
  // are clear.
  std::vector<uint8_t>& bits = messageFlags_->Bytes();
  // From here on a failure leaves cleared flags, whereas the returns above leave the bank
  // untouched.
  std::fill(bits.begin(), bits.end(), 0);
  const uint32_t offset = saveFile_->Entry(kEntryMessageFlags).offset;
  const int64_t size = saveFile_->FileSize();
  if (size <= static_cast<int64_t>(offset)) return false;
  const uint64_t avail = static_cast<uint64_t>(size) - offset;
  // With a bank of 1000 bytes and 300 left in the file, 300 are read and the other 700 stay zero.
  const size_t n = bits.size() < avail ? bits.size() : static_cast<size_t>(avail);
  return saveFile_->ReadAt(offset, bits.data(), n);
}

bool CScriptInterpreter::WriteReadMessageList() {
  if (!saveFile_ || !readIndex_) return false;
  return saveFile_->WriteBlock(kEntryReadMessages, 2, readIndex_->Save());
}

// The block is read into a temporary image first, so a failed read leaves the index as it was.
bool CScriptInterpreter::ReloadReadMessageList() {
  std::vector<uint8_t> image;
  if (!saveFile_ || !readIndex_ || !saveFile_->ReadBlock(kEntryReadMessages, image)) return false;
  return readIndex_->Load(image);
}
