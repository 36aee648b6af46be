// "ZIR.CSA": the new file's layout, where blocks go, and that nothing the player keeps is lost or
// mixed: a crash at every byte of every write, a writer that fails at every step, directories
// whose entries share, overlap or point past the end of the file or past 4 GiB, a short file,
// and a second program opening the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/byte_io.h"
#include "core/game_settings.h"
#include "save/save_file.h"
#include "script/read_message_index.h"
#include "script/script_host.h"
#include "script/script_interpreter.h"
#include "script/variable_bank.h"
#include "tests/save/save_image.h"
#include "tests/script/interpreter_fixture.h"

namespace {

using namespace save_layout;

// The file's bytes in memory. Writes fail from the `failAt`th on (counting from 0), leaving half
// their bytes behind as a full disk would; while `logging`, every write is kept in `log`.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  int writes = 0;
  int failAt = -1;
  bool logging = false;
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> log;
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
    const bool fail = file_->failAt >= 0 && index >= file_->failAt;
    const size_t keep = fail ? n / 2 : n;
    if (file_->logging) file_->log.emplace_back(offset, std::vector<uint8_t>(static_cast<const uint8_t*>(buffer),
                                                                             static_cast<const uint8_t*>(buffer) + n));
    if (file_->bytes.size() < offset + keep) file_->bytes.resize(offset + keep, 0);
    std::memcpy(file_->bytes.data() + offset, buffer, keep);
    return !fail;
  }
  bool Flush() override { return !(file_->failAt >= 0 && file_->writes > file_->failAt); }
  int64_t Size() override { return static_cast<int64_t>(file_->bytes.size()); }

 private:
  std::shared_ptr<MemoryFile> file_;
};

// The bytes a stopped run left behind, as the next run finds them; read in place, never written.
class LeftBytes : public SaveFileStorage {
 public:
  explicit LeftBytes(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool ReadAt(uint64_t offset, void* buffer, size_t n) override {
    if (offset > bytes_.size() || bytes_.size() - offset < n) return false;
    std::memcpy(buffer, bytes_.data() + offset, n);
    return true;
  }
  bool WriteAt(uint64_t, const void*, size_t) override { return false; }
  bool Flush() override { return true; }
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  bool HeldElsewhere() const override { return true; }

 private:
  const std::vector<uint8_t>& bytes_;
};

bool SameEntry(const SaveDirectoryEntry& a, const SaveDirectoryEntry& b) {
  return a.offset == b.offset && a.size == b.size && a.tag == b.tag;
}

std::vector<uint8_t> BlockOf(CSaveFile& save, int entry) {
  std::vector<uint8_t> block;
  save.ReadBlock(entry, block);
  return block;
}

struct Fixture {
  std::shared_ptr<MemoryFile> file = std::make_shared<MemoryFile>();
  StandaloneScriptHost host;
  std::unique_ptr<CSaveFile> save;
  std::unique_ptr<CScriptInterpreter> interp;

  // Another run: the last one's file closed, the file opened again.
  void Open() {
    interp.reset();
    save.reset();
    save = std::make_unique<CSaveFile>();
    ASSERT_TRUE(save->OpenStorage(std::make_unique<MemoryStorage>(file)));
    host.Settings().SaveDir = "/nonexistent-qv-folder/";
    interp = std::make_unique<CScriptInterpreter>(&host, save.get());
  }
  void Close() {
    interp.reset();
    save.reset();
  }
  // Slot s holds variable 0 = the value it was saved with; read through the copy-from-slot query
  // (LoadSlot would start "LOAD", which this fixture lacks).
  int32_t StoredValue(int slot) {
    interp->SetVariable(1, -1);
    interp->CopyVariablesFromSlot(1, slot, 0, 1);
    return interp->GetVariable(1);
  }
  void SaveSlots(std::initializer_list<int> slots, int32_t base = 1000) {
    for (int s : slots) {
      interp->SetVariable(0, base + s);
      ASSERT_TRUE(interp->SaveSlot(s, 0));
    }
  }
};

TEST(SaveFile, NewFileLayoutAndASaveWritesTheHeaderWithIt) {
  Fixture f;
  f.Open();
  ASSERT_EQ(f.file->bytes.size(), kFirstDataOffset);
  EXPECT_EQ(f.file->bytes, save_image::NewFile()) << "header words, settings defaults, empty directory";
  EXPECT_EQ(f.save->HeaderByte(8), 255) << "the image's reserved bytes are 255";
  f.save->SetHeaderByte(kEffectSpeedOffset, 50);
  ASSERT_TRUE(f.interp->SaveSlot(0, 0));
  EXPECT_EQ(f.file->bytes[8], 255) << "the reserved bytes reach the file with the first save";
  EXPECT_EQ(f.file->bytes[kEffectSpeedOffset], 50) << "so do the settings, not only at exit";
}

TEST(SaveFile, SlotsArePlacedInOrderAndReSavesReuseFreedSpace) {
  Fixture f;
  f.Open();
  f.SaveSlots({3, 0});
  EXPECT_EQ(f.save->Entry(3).offset, 7440u);
  EXPECT_EQ(f.save->Entry(3).tag, 6u);
  EXPECT_EQ(f.save->Entry(3).size, 37726u);
  EXPECT_EQ(f.save->Entry(0).offset, 7440u + 37726u);
  // A re-save never goes over the record it replaces; the record it frees takes the next one.
  f.SaveSlots({3}, 2000);
  EXPECT_NE(f.save->Entry(3).offset, 7440u);
  EXPECT_EQ(f.save->Entry(0).offset, 7440u + 37726u);
  const int64_t size = f.save->FileSize();
  for (int round = 0; round < 6; ++round) f.SaveSlots({3, 0}, 3000 + 10 * round);
  EXPECT_EQ(f.save->FileSize(), size) << "the file does not grow with re-saves";
  f.Open();
  EXPECT_EQ(f.StoredValue(3), 3053);
  EXPECT_EQ(f.StoredValue(0), 3050);
  // A larger record finds room; a smaller one keeps the recorded size.
  f.interp->Variables()->Resize(3000);
  f.SaveSlots({3}, 4000);
  const uint32_t larger = f.save->Entry(3).size;
  EXPECT_EQ(larger, SlotRecordSize(256, 3000, 0));
  f.interp->Variables()->Resize(2048);
  f.SaveSlots({3}, 5000);
  EXPECT_EQ(f.save->Entry(3).size, larger);
  f.Open();
  EXPECT_EQ(f.StoredValue(3), 5003);
  EXPECT_EQ(f.StoredValue(0), 3050);
}

// Runs `act` once, keeping every write; then replays the writes from the bytes before, cut after
// every single byte, and opens what a crash at that point would leave: the entry must read as
// its old block or its new one, and no byte may change where any entry claimed one, nor in the
// directory outside the entry's own 64 bytes.
void ExpectOldOrNewAtEveryCut(Fixture& f, int entry, const std::function<bool(Fixture&)>& act) {
  const std::vector<uint8_t> base = f.file->bytes;
  std::vector<int> owner(base.size(), -1);  // entry claiming the byte; 64 for foreign directory bytes
  for (uint64_t at = kHeaderSize; at < kFirstDataOffset; ++at)
    if ((at - kHeaderSize) / kEntrySize != static_cast<uint64_t>(entry)) owner[at] = 64;
  std::vector<SaveDirectoryEntry> entriesBefore;
  for (int e = 0; e < static_cast<int>(kEntryCount); ++e) {
    entriesBefore.push_back(f.save->Entry(e));
    if (!f.save->EntryUsable(e)) continue;
    for (uint64_t i = 0; i < f.save->BlockSize(e); ++i) owner[f.save->Entry(e).offset + i] = e;
  }
  const std::vector<uint8_t> oldBlock = BlockOf(*f.save, entry);
  f.file->log.clear();
  f.file->logging = true;
  ASSERT_TRUE(act(f));
  f.file->logging = false;
  const std::vector<uint8_t> newBlock = BlockOf(*f.save, entry);
  ASSERT_NE(oldBlock, newBlock);

  std::vector<uint8_t> image = base;
  int failures = 0;
  auto fail = [&](const std::string& what) {
    if (++failures <= 3) ADD_FAILURE() << what;
  };
  SaveDirectoryEntry seen{~0u, ~0u, ~0u};
  bool sawNew = false;
  auto check = [&](uint64_t cut) {
    CSaveFile after;
    if (!after.OpenStorage(std::make_unique<LeftBytes>(image))) return fail("cannot open at " + std::to_string(cut));
    const SaveDirectoryEntry now = after.Entry(entry);
    if (SameEntry(now, seen)) return;
    seen = now;
    const std::vector<uint8_t> block = BlockOf(after, entry);
    if (block == newBlock) sawNew = true;
    else if (block != oldBlock) fail("a mixed block after " + std::to_string(cut) + " bytes");
  };
  uint64_t cut = 0;
  for (const auto& [offset, bytes] : f.file->log) {
    for (size_t k = 0; k < bytes.size(); ++k, ++cut) {
      check(cut);
      const uint64_t at = offset + k;
      if (at >= image.size()) image.resize(at + 1, 0);
      if (image[at] != bytes[k] && at < owner.size() && owner[at] >= 0)
        fail("byte " + std::to_string(at) + " of entry " + std::to_string(owner[at]) + " written over");
      image[at] = bytes[k];
    }
  }
  check(cut);
  EXPECT_TRUE(sawNew) << "the whole stream leaves the new block";
  CSaveFile after;
  ASSERT_TRUE(after.OpenStorage(std::make_unique<LeftBytes>(image)));
  for (int e = 0; e < static_cast<int>(kEntryCount); ++e)
    EXPECT_TRUE(e == entry || SameEntry(after.Entry(e), entriesBefore[e])) << "entry " << e;
  EXPECT_EQ(failures, 0);
}

TEST(SaveFile, ACrashAtAnyByteOfAnyWriteLeavesTheOldBlockOrTheNew) {
  struct Case {
    const char* what;
    int entry;
    std::function<bool(Fixture&)> act;
  } cases[] = {
      {"re-save", 1, [](Fixture& f) { f.interp->SetVariable(0, 2001); return f.interp->SaveSlot(1, 0); }},
      {"larger re-save", 1,
       [](Fixture& f) {
         f.interp->Variables()->Resize(2100);
         f.interp->SetVariable(0, 2001);
         return f.interp->SaveSlot(1, 0);
       }},
      {"smaller re-save", 1,
       [](Fixture& f) {
         f.interp->Variables()->Resize(2000);
         f.interp->SetVariable(0, 2001);
         return f.interp->SaveSlot(1, 0);
       }},
      {"persistent variables", kEntryPersistentVariables,
       [](Fixture& f) {
         f.interp->SetVariable(5, 77);
         return f.interp->StorePersistentRange(0, 5, 3, 1);
       }},
      {"read-message list", kEntryReadMessages,
       [](Fixture& f) {
         f.interp->ReadMessageIndex()->Register("B", 64);
         return f.interp->WriteReadMessageList();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.Open();
    f.SaveSlots({0, 1, 2});
    ByteWriter vars;
    vars.u32(8);
    vars.zeros(32);
    ASSERT_TRUE(f.save->WriteBlock(kEntryPersistentVariables, 1, vars.bytes()));
    f.interp->ReadMessageIndex()->Register("A", 64);
    ASSERT_TRUE(f.interp->WriteReadMessageList());
    f.Open();
    ExpectOldOrNewAtEveryCut(f, c.entry, c.act);
  }
}

TEST(SaveFile, AStoppedCommitIsSettledAtTheNextOpening) {
  // The directory writes of a re-save, cut at each byte and opened by a run that may write: the
  // file ends up with the old entry or the new one and clean reserved bytes, and keeps it.
  Fixture f;
  f.Open();
  f.SaveSlots({0, 1});
  const std::vector<uint8_t> base = f.file->bytes;
  const SaveDirectoryEntry before = f.save->Entry(1);
  f.file->log.clear();
  f.file->logging = true;
  f.interp->Variables()->Resize(2100);  // a larger record: offset and size both change
  f.SaveSlots({1}, 2000);
  f.file->logging = false;
  const SaveDirectoryEntry after = f.save->Entry(1);
  for (size_t w = 0; w < f.file->log.size(); ++w) {
    const uint64_t offset = f.file->log[w].first;
    if (offset < kHeaderSize || offset >= kFirstDataOffset) continue;  // the block and the header
    for (size_t k = 0; k < f.file->log[w].second.size(); ++k) {
      Fixture g;
      g.file->bytes = base;
      for (size_t i = 0; i < w; ++i) save_image::Put(g.file->bytes, f.file->log[i].first, f.file->log[i].second);
      const std::vector<uint8_t>& bytes = f.file->log[w].second;
      save_image::Put(g.file->bytes, offset, std::vector<uint8_t>(bytes.begin(), bytes.begin() + k));
      g.Open();
      const SaveDirectoryEntry e = g.save->Entry(1);
      EXPECT_TRUE(SameEntry(e, before) || SameEntry(e, after)) << "write " << w << ", byte " << k;
      g.Close();
      for (uint32_t i = 12; i < kEntrySize; ++i)
        ASSERT_EQ(g.file->bytes[kHeaderSize + kEntrySize + i], 0) << "write " << w << ", byte " << k;
      g.Open();
      EXPECT_TRUE(SameEntry(g.save->Entry(1), e));
      EXPECT_EQ(g.StoredValue(1), SameEntry(e, after) ? 2001 : 1001);
    }
  }
}

TEST(SaveFile, AFailingWriterAtEveryStepLosesNothing) {
  // Count the writes one re-save needs, then fail each of them in turn (with half its bytes
  // written) and let the run go on to its end.
  int writesPerSave = 0;
  {
    Fixture f;
    f.Open();
    f.SaveSlots({0, 1, 2});
    const int before = f.file->writes;
    f.SaveSlots({1}, 2000);
    writesPerSave = f.file->writes - before;
  }
  ASSERT_GT(writesPerSave, 3);
  for (bool grow : {false, true}) {
    for (int fail = 0; fail <= writesPerSave; ++fail) {
      SCOPED_TRACE(std::to_string(fail) + (grow ? " (grow)" : ""));
      Fixture f;
      f.Open();
      f.SaveSlots({0, 1, 2});
      if (grow) f.interp->Variables()->Resize(2100);
      f.interp->SetVariable(0, 2001);
      f.file->failAt = f.file->writes + fail;
      const bool ok = f.interp->SaveSlot(1, 0);
      f.interp->WriteReadMessageList();
      f.Close();
      f.file->failAt = -1;
      f.Open();
      f.interp->Variables()->Resize(grow ? 2100 : 2048);
      EXPECT_EQ(f.StoredValue(0), 1000);
      EXPECT_EQ(f.StoredValue(2), 1002);
      if (ok) {
        EXPECT_EQ(f.StoredValue(1), 2001);
      } else if (!grow) {
        const int32_t v = f.StoredValue(1);
        EXPECT_TRUE(v == 1001 || v == 2001) << v;
      } else {
        EXPECT_TRUE(f.interp->IsSlotUsed(1)) << "the old, shorter record or the new one";
      }
    }
  }
}

TEST(SaveFile, SharedAndOverlappingBlocksAreNeverWrittenOver) {
  // Slots 0 and 2 are whole records; the case's entries claim bytes of them. A run that loads
  // the persistent counts and the read-message list, saves slot 1, writes persistent data and
  // the read-message list, then ends, changes none of those bytes.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&, uint32_t slot0, uint32_t size)> damage;
  } cases[] = {
      {"every entry on slot 0's block",
       [](std::vector<uint8_t>& image, uint32_t at, uint32_t size) {
         for (int e = 1; e < 64; ++e)
           if (e != 2) save_image::SetEntry(image, e, at, size, e < 60 ? e + 3 : 0);
       }},
      {"slot 1 across slots 0 and 2",
       [](std::vector<uint8_t>& image, uint32_t at, uint32_t size) {
         save_image::SetEntry(image, 1, at + 1000, size, 4);
       }},
      {"entries 60, 61 and 63 inside slot 0",
       [](std::vector<uint8_t>& image, uint32_t at, uint32_t) {
         save_image::PutU32(image, at + 200, 16);
         save_image::SetEntry(image, 60, at + 200, 16, 0);
         save_image::PutU32(image, at + 400, 4);
         save_image::SetEntry(image, 61, at + 400, 20, 1);
         save_image::SetEntry(image, 63, at + 100, 64, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.Open();
    f.SaveSlots({0, 2});
    f.Close();
    const uint32_t at = save_image::GetU32(f.file->bytes, kHeaderSize);
    const uint32_t size = save_image::GetU32(f.file->bytes, kHeaderSize + 4);
    c.damage(f.file->bytes, at, size);
    const std::vector<uint8_t> before = f.file->bytes;
    f.Open();
    f.interp->ReloadReadMessageList();
    f.SaveSlots({1}, 2000);
    f.interp->StorePersistentRange(0, 0, 16, 0);
    f.interp->StorePersistentRange(0, 0, 4, 1);
    f.interp->ReadMessageIndex()->Register("A", 64);
    f.interp->WriteReadMessageList();
    f.Close();
    const uint64_t end = uint64_t{at} + 2 * size;
    ASSERT_GE(f.file->bytes.size(), end);
    EXPECT_TRUE(std::equal(before.begin() + at, before.begin() + end, f.file->bytes.begin() + at))
        << "slots 0 and 2 kept byte for byte";
    for (int e = 0; e < 64; ++e) {
      if (e == 1 || e == 60 || e == 61 || e == 63) continue;
      EXPECT_TRUE(std::equal(before.begin() + kHeaderSize + 64 * e, before.begin() + kHeaderSize + 64 * (e + 1),
                             f.file->bytes.begin() + kHeaderSize + 64 * e))
          << "entry " << e;
    }
    f.Open();
    EXPECT_EQ(f.StoredValue(0), 1000);
    EXPECT_EQ(f.StoredValue(1), 2001);
    EXPECT_EQ(f.StoredValue(2), 1002);
  }
}

TEST(SaveFile, EntriesPastTheEndOrPast4GiBStayEmptyAndSteerNothing) {
  for (bool past4GiB : {false, true}) {
    SCOPED_TRACE(past4GiB ? "with an entry past 4 GiB" : "");
    Fixture f;
    f.Open();
    f.SaveSlots({0, 1});
    f.Close();
    const uint32_t end = static_cast<uint32_t>(f.file->bytes.size());
    save_image::SetEntry(f.file->bytes, 7, end + 500, 37726, 10);  // past the end of the file
    save_image::SetEntry(f.file->bytes, 11, 4000, 3000, 14);       // inside the header
    if (past4GiB) save_image::SetEntry(f.file->bytes, 9, end - 37726, 0xFFFFFF00u, 12);
    f.Open();
    EXPECT_EQ(f.save->Notice(), "存档文件不完整，部分存档无法读取。");
    for (int slot : {7, 9, 11}) EXPECT_FALSE(f.interp->IsSlotUsed(slot)) << slot;
    // New blocks go where the good entries leave room; later saves grow the file over the range
    // the lost entry named.
    f.SaveSlots({2, 3, 4});
    EXPECT_EQ(f.save->Entry(2).offset, end);
    EXPECT_EQ(f.save->Entry(3).offset, end + 37726);
    f.interp->WriteReadMessageList();
    ASSERT_GT(f.save->FileSize(), end + 500 + 37726);
    f.Open();
    for (int slot : {7, 9, 11}) EXPECT_FALSE(f.interp->IsSlotUsed(slot)) << slot << " came back";
    EXPECT_TRUE(f.save->Notice().empty());
    for (int slot : {0, 1, 2, 3, 4}) EXPECT_EQ(f.StoredValue(slot), 1000 + slot);
  }
}

TEST(SaveFile, GrowEntryAndZeroFillNeverTouchClaimedBytes) {
  Fixture f;
  f.Open();
  ASSERT_TRUE(f.save->WriteBlock(5, 1, std::vector<uint8_t>(100, 7)));
  ASSERT_TRUE(f.save->WriteBlock(6, 1, std::vector<uint8_t>(100, 8)));
  const std::vector<uint8_t> six = BlockOf(*f.save, 6);
  ASSERT_TRUE(f.save->GrowEntry(5, 200));
  EXPECT_EQ(f.save->Entry(5).size, 200u);
  std::vector<uint8_t> grown = BlockOf(*f.save, 5);
  EXPECT_EQ(grown[99], 7);
  EXPECT_EQ(grown[100], 0);
  EXPECT_EQ(BlockOf(*f.save, 6), six);
  EXPECT_FALSE(f.save->GrowEntry(9, 10)) << "an entry without a block";
  EXPECT_FALSE(f.save->ZeroFill(f.save->Entry(6).offset + 10, 5));
  EXPECT_FALSE(f.save->ZeroFill(100, 5)) << "the header";
  EXPECT_EQ(BlockOf(*f.save, 6), six);
  EXPECT_TRUE(f.save->ZeroFill(7440, 100)) << "slot 5's old block is free";
}

TEST(SaveFile, ForeignHeaderIsLeftAlone) {
  Fixture f;
  f.file->bytes.assign(9000, 0xAB);
  const std::vector<uint8_t> original = f.file->bytes;
  f.Open();
  EXPECT_FALSE(f.save->IsWritable());
  EXPECT_EQ(f.save->Notice(), "存档文件已损坏。可以读取完好的存档，但本次无法保存。");
  EXPECT_FALSE(f.interp->SaveSlot(0, 0));
  f.Close();
  EXPECT_EQ(f.file->bytes, original);
}

// A scratch folder on the real file system.
struct Folder : interp_test::ScenarioFolder {
  std::string Path(const std::string& name) const { return (Root() / name).string(); }
  std::vector<uint8_t> Read(const std::string& name) const { return save_image::ReadFile(Path(name)); }
};

TEST(SaveFile, AShortFileIsSetAsideAndANewOneStarted) {
  Folder dir;
  const std::string path = dir.Path("ZIR.CSA");
  for (const char* copy : {"ZIR.CSA.bak", "ZIR.CSA.bak2"}) {
    SCOPED_TRACE(copy);
    // What a first run stopped while writing the header leaves.
    std::vector<uint8_t> cut = save_image::NewFile();
    cut.resize(copy[11] ? 3000 : 5000);
    ASSERT_TRUE(save_image::WriteFile(path, cut));
    CSaveFile save;
    ASSERT_TRUE(save.Open(path));
    EXPECT_TRUE(save.IsWritable());
    EXPECT_EQ(save.Notice(), std::string("存档文件不完整，已另存为 ") + copy + "，并新建了存档文件。");
    EXPECT_EQ(dir.Read(copy), cut);
    EXPECT_EQ(save.FileSize(), 7440);
    ASSERT_TRUE(save.WriteBlock(5, 8, std::vector<uint8_t>(100, 7)));
  }
  EXPECT_EQ(dir.Read("ZIR.CSA.bak").size(), 5000u) << "an earlier copy is never replaced";
}

TEST(SaveFile, ASecondOpenerReadsButNeverWrites) {
  Folder dir;
  const std::string path = dir.Path("ZIR.CSA");
  CSaveFile first;
  ASSERT_TRUE(first.Open(path));
  ASSERT_TRUE(first.WriteBlock(5, 8, std::vector<uint8_t>(100, 7)));
  const std::vector<uint8_t> written = dir.Read("ZIR.CSA");
  {
    CSaveFile second;
    ASSERT_TRUE(second.Open(path));
    EXPECT_FALSE(second.IsWritable());
    EXPECT_EQ(second.Notice(), "存档文件正被另一个程序使用。可以读取存档，但本次无法保存。");
    EXPECT_EQ(BlockOf(second, 5), std::vector<uint8_t>(100, 7));
    EXPECT_FALSE(second.WriteBlock(6, 9, std::vector<uint8_t>(10, 1)));
  }
  EXPECT_EQ(dir.Read("ZIR.CSA"), written) << "the second opener wrote nothing, not even at its close";
  ASSERT_TRUE(first.WriteBlock(6, 9, std::vector<uint8_t>(10, 1)));
  first.Close();
  CSaveFile third;
  ASSERT_TRUE(third.Open(path));
  EXPECT_TRUE(third.IsWritable());
  EXPECT_EQ(BlockOf(third, 6), std::vector<uint8_t>(10, 1));
}

}  // namespace
