// "ZIR.CSA": the new file's layout, slot placement, and that no failure ever costs another slot:
// a writer that fails at every step in turn, and damaged files that are never rewritten.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/byte_io.h"
#include "core/game_settings.h"
#include "save/save_file.h"
#include "script/script_host.h"
#include "script/script_interpreter.h"
#include "script/variable_bank.h"

namespace {

using namespace save_layout;

// The file's bytes in memory; writes fail from the `failAt`th on (counting from 0), and a failing
// write may leave half its bytes behind, as a full disk would.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  int writes = 0;
  int failAt = -1;
};

class MemoryStorage : public SaveFileStorage {
 public:
  explicit MemoryStorage(std::shared_ptr<MemoryFile> file) : file_(std::move(file)) {}
  bool ReadAt(uint64_t offset, void* buffer, size_t n) override {
    if (offset > file_->bytes.size() || file_->bytes.size() - offset < n) return false;
    std::memcpy(buffer, file_->bytes.data() + offset, n);
    return true;
  }
  bool WriteAt(uint64_t offset, const void* buffer, size_t n) override {
    const int index = file_->writes++;
    size_t keep = n;
    const bool fail = file_->failAt >= 0 && index >= file_->failAt;
    if (fail) keep = n / 2;
    if (file_->bytes.size() < offset + keep) file_->bytes.resize(offset + keep, 0);
    std::memcpy(file_->bytes.data() + offset, buffer, keep);
    return !fail;
  }
  bool Flush() override { return !(file_->failAt >= 0 && file_->writes > file_->failAt); }
  int64_t Size() override { return static_cast<int64_t>(file_->bytes.size()); }

 private:
  std::shared_ptr<MemoryFile> file_;
};

struct Fixture {
  std::shared_ptr<MemoryFile> file = std::make_shared<MemoryFile>();
  StandaloneScriptHost host;
  std::unique_ptr<CSaveFile> save;
  std::unique_ptr<CScriptInterpreter> interp;

  void Open() {
    interp.reset();
    save = std::make_unique<CSaveFile>();
    ASSERT_TRUE(save->OpenStorage(std::make_unique<MemoryStorage>(file)));
    host.Settings().SaveDir = "/nonexistent-qv-folder/";
    interp = std::make_unique<CScriptInterpreter>(&host, save.get());
  }
  // Slot i holds variable 0 = 1000 + i; LoadSlot starts "LOAD", which this fixture lacks, so
  // loading is checked through the copy-from-slot query instead.
  int32_t StoredValue(int slot) {
    interp->SetVariable(1, -1);
    interp->CopyVariablesFromSlot(1, slot, 0, 1);
    return interp->GetVariable(1);
  }
};

TEST(SaveFile, NewFileLayout) {
  Fixture f;
  f.Open();
  ASSERT_EQ(f.file->bytes.size(), kFirstDataOffset);
  ByteReader in(f.file->bytes);
  EXPECT_EQ(in.u32(), 7440u);
  EXPECT_EQ(in.u32(), 64u);
  EXPECT_EQ(f.file->bytes[8], 0) << "reserved bytes are 0 in a new file";
  EXPECT_EQ(f.file->bytes[kAutoSpeedOffset], 13);
  EXPECT_EQ(f.file->bytes[kSkipKindOffset], 1);
  EXPECT_EQ(f.file->bytes[kVoiceBytesOffset + 254], 3);
  for (uint32_t i = kHeaderSize; i < kFirstDataOffset; ++i) ASSERT_EQ(f.file->bytes[i], 0);
  EXPECT_TRUE(f.save->Flush());
  EXPECT_EQ(f.file->bytes[8], 255) << "the reserved bytes reach the file at the first flush";
}

TEST(SaveFile, SlotsArePlacedInOrderOfSavingAndGrowSafely) {
  Fixture f;
  f.Open();
  ASSERT_TRUE(f.interp->SaveSlot(3, 0));
  ASSERT_TRUE(f.interp->SaveSlot(0, 0));
  EXPECT_EQ(f.save->Entry(3).offset, 7440u);
  EXPECT_EQ(f.save->Entry(3).tag, 6u);
  EXPECT_EQ(f.save->Entry(3).size, 37726u);
  EXPECT_EQ(f.save->Entry(0).offset, 7440u + 37726u);
  // A bigger bank makes slot 3's record larger: it moves, slot 0 stays.
  f.interp->Variables()->Resize(3000);
  f.interp->SetVariable(0, 1003);
  ASSERT_TRUE(f.interp->SaveSlot(3, 0));
  EXPECT_EQ(f.save->Entry(0).offset, 7440u + 37726u);
  EXPECT_GT(f.save->Entry(3).offset, f.save->Entry(0).offset);
  EXPECT_EQ(f.StoredValue(3), 1003);
}

TEST(SaveFile, AFailingWriterAtEveryStepLosesNoOtherSlot) {
  // Count the writes one save needs, then fail each of them in turn.
  int writesPerSave = 0;
  {
    Fixture f;
    f.Open();
    for (int s = 0; s < 2; ++s) {
      f.interp->SetVariable(0, 1000 + s);
      ASSERT_TRUE(f.interp->SaveSlot(s, 0));
    }
    const int before = f.file->writes;
    f.interp->SetVariable(0, 1002);
    ASSERT_TRUE(f.interp->SaveSlot(2, 0));
    writesPerSave = f.file->writes - before;
  }
  ASSERT_GT(writesPerSave, 1);
  for (bool grow : {false, true}) {
    for (int fail = 0; fail <= writesPerSave; ++fail) {
      Fixture f;
      f.Open();
      for (int s = 0; s < 3; ++s) {
        f.interp->SetVariable(0, 1000 + s);
        ASSERT_TRUE(f.interp->SaveSlot(s, 0));
      }
      // Re-save slot 1 (in place, or grown and moved) with a writer that gives out.
      if (grow) f.interp->Variables()->Resize(2100);
      f.interp->SetVariable(0, 2001);
      f.file->failAt = f.file->writes + fail;
      const bool ok = f.interp->SaveSlot(1, 0);
      f.file->failAt = -1;
      // Another run opens what is left.
      f.Open();
      f.interp->Variables()->Resize(grow ? 2100 : 2048);
      EXPECT_EQ(f.StoredValue(0), 1000) << "fail at " << fail << (grow ? " (grow)" : "");
      EXPECT_EQ(f.StoredValue(2), 1002) << "fail at " << fail << (grow ? " (grow)" : "");
      if (ok) {
        EXPECT_EQ(f.StoredValue(1), 2001);
      } else if (grow) {
        // A moved slot keeps its old record until the directory points at the new one; the old
        // record was shorter than the current banks, so it reads as not loadable rather than
        // as garbage.
        EXPECT_TRUE(f.interp->IsSlotUsed(1));
      }
    }
  }
}

// Slots 0..2 saved with variable 0 = 1000 + slot, then the file closed and cut 100 bytes short,
// in the middle of slot 2's record.
void SaveThreeSlotsAndCut(Fixture& f) {
  f.Open();
  for (int s = 0; s < 3; ++s) {
    f.interp->SetVariable(0, 1000 + s);
    ASSERT_TRUE(f.interp->SaveSlot(s, 0));
  }
  f.interp.reset();
  f.save.reset();
  f.file->bytes.resize(f.file->bytes.size() - 100);
}

TEST(SaveFile, TruncatedFileKeepsItsGoodSlotsAndIsNeverRewritten) {
  Fixture f;
  SaveThreeSlotsAndCut(f);
  const std::vector<uint8_t> cut = f.file->bytes;
  f.Open();
  EXPECT_FALSE(f.save->DamageMessage().empty());
  EXPECT_TRUE(f.interp->IsSlotUsed(0)) << "told, and the good slots kept";
  EXPECT_FALSE(f.save->IsDamaged()) << "a short last block does not make the rest unwritable";
  EXPECT_EQ(f.StoredValue(0), 1000);
  EXPECT_EQ(f.StoredValue(1), 1001);
  EXPECT_FALSE(f.interp->IsSlotUsed(2));
  f.interp.reset();
  f.save.reset();
  EXPECT_EQ(f.file->bytes.size(), cut.size());

  // A file cut inside its directory: read-only for the run, its bytes untouched.
  f.file->bytes.resize(5000);
  const std::vector<uint8_t> header = f.file->bytes;
  f.Open();
  EXPECT_TRUE(f.save->IsDamaged());
  EXPECT_FALSE(f.interp->SaveSlot(0, 0));
  f.interp.reset();
  f.save.reset();
  EXPECT_EQ(f.file->bytes, header);
}

TEST(SaveFile, NewBlocksNeverLandInsideACutBlock) {
  // Slot 2's entry still claims the bytes cut off the end of the file. A block saved after the
  // cut must not go there: once the file grew over the claim, re-saving slot 2 in place would
  // overwrite it.
  Fixture f;
  SaveThreeSlotsAndCut(f);
  f.Open();
  f.interp->SetVariable(0, 1005);
  ASSERT_TRUE(f.interp->SaveSlot(5, 0));
  EXPECT_GE(f.save->Entry(5).offset, f.save->Entry(2).offset + f.save->Entry(2).size);
  f.interp->SetVariable(0, 2002);
  ASSERT_TRUE(f.interp->SaveSlot(2, 0));
  f.Open();
  EXPECT_EQ(f.StoredValue(2), 2002);
  EXPECT_EQ(f.StoredValue(5), 1005);
  uint8_t header[4] = {};
  ASSERT_TRUE(f.save->ReadAt(f.save->Entry(5).offset + kBitmapHeaderOffset, header, 4));
  EXPECT_EQ(header[0], 40) << "slot 5's record is whole";
}

TEST(SaveFile, GrowEntryMovesOrExtendsOnlyBlocksInsideTheFile) {
  Fixture f;
  f.Open();
  ASSERT_TRUE(f.save->WriteBlock(5, 1, std::vector<uint8_t>(100, 7)));
  ASSERT_TRUE(f.save->WriteBlock(6, 1, std::vector<uint8_t>(100, 8)));
  ASSERT_TRUE(f.save->GrowEntry(5, 200)) << "a block followed by another moves to the end";
  EXPECT_EQ(f.save->Entry(5).offset, kFirstDataOffset + 200);
  ASSERT_TRUE(f.save->GrowEntry(5, 300)) << "the last block grows where it is";
  EXPECT_EQ(f.save->Entry(5).offset, kFirstDataOffset + 200);
  EXPECT_EQ(f.save->FileSize(), kFirstDataOffset + 500);
  // Damaged entries: one pointing into the header, one claiming far more than the file holds.
  const std::vector<uint8_t> before = f.file->bytes;
  struct Case { uint32_t offset, size, newSize; } cases[] = {
      {100, 50, 60}, {kFirstDataOffset + 400, 0xFFFF0000u, 0xFFFF0001u}};
  for (const Case& c : cases) {
    ASSERT_TRUE(f.save->SetEntry(9, {c.offset, c.size, 0}));
    const std::vector<uint8_t> withEntry = f.file->bytes;
    EXPECT_FALSE(f.save->GrowEntry(9, c.newSize)) << c.offset;
    EXPECT_EQ(f.file->bytes, withEntry) << "nothing written for " << c.offset;
  }
  EXPECT_EQ(f.file->bytes.size(), before.size());
}

TEST(SaveFile, ForeignHeaderIsLeftAlone) {
  Fixture f;
  f.file->bytes.assign(9000, 0xAB);
  const std::vector<uint8_t> original = f.file->bytes;
  f.Open();
  EXPECT_TRUE(f.save->IsDamaged());
  EXPECT_FALSE(f.save->Flush());
  f.interp.reset();
  f.save.reset();
  EXPECT_EQ(f.file->bytes, original);
}

TEST(SaveFile, RealFileRoundTrip) {
  const auto dir = std::filesystem::temp_directory_path() / "qv_save_roundtrip";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "ZIR.CSA").string();
  std::filesystem::remove(path);
  {
    CSaveFile save;
    ASSERT_TRUE(save.Open(path));
    std::vector<uint8_t> block(100, 7);
    ASSERT_TRUE(save.WriteBlock(5, 8, block));
  }
  {
    CSaveFile save;
    ASSERT_TRUE(save.Open(path));
    EXPECT_TRUE(save.EntryUsable(5));
    EXPECT_EQ(save.Entry(5).tag, 8u);
    uint8_t b = 0;
    ASSERT_TRUE(save.ReadAt(save.Entry(5).offset + 99, &b, 1));
    EXPECT_EQ(b, 7);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
