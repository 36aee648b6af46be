#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/memory_cache_source.h"
#include "data/mpx_pack_source.h"
#include "data/pack_source.h"
#include "tests/data/data_fixture.h"

namespace {

using qvpack::PackFormat;
using qvpack::PackInput;

// The whole entry as the set reads it through Find / Size / Read, or "<missing>".
std::string ReadEntry(CDataSetBase& set, const std::string& name) {
  if (!set.Find(name)) return "<missing>";
  std::string s(set.Size(), '\0');
  size_t n = set.Read(s.data(), s.size());
  set.Release();
  return n == s.size() ? s : "<short>";
}

TEST(DataSet, MembersAreTheBaseAndItsNumberedSiblingsUpToTheFirstGap) {
  ScratchFolder s;
  s.file("GGD/a.txt", "base a");
  s.file("GGD/b.txt", "base b");
  s.pack("GGD1", PackFormat::Mpx, {{"a.txt", Bytes("mpx a")}, {"c.txt", Bytes("mpx c")}});
  s.pack("GGD2", PackFormat::Old, {{"c.txt", Bytes("old c")}});
  s.file("GGD4/a.txt", "never counted");
  CDataSet set;
  ASSERT_TRUE(set.Open(s.root() + "\\GGD", 0, false));
  ASSERT_EQ(set.MemberCount(), 3u);
  EXPECT_EQ(set.MemberKind(0), DataSourceKind::Folder);
  EXPECT_EQ(set.MemberKind(1), DataSourceKind::MpxPack);
  EXPECT_EQ(set.MemberKind(2), DataSourceKind::Pack);
  EXPECT_EQ(ReadEntry(set, "a.txt"), "mpx a");  // GGD1 overrides GGD
  EXPECT_EQ(ReadEntry(set, "b.txt"), "base b");
  EXPECT_EQ(ReadEntry(set, "C.TXT"), "old c");  // GGD2 overrides GGD1
  EXPECT_EQ(ReadEntry(set, "d.txt"), "<missing>");

  CDataSet cached;
  ASSERT_TRUE(cached.Open(s.root() + "\\ggd", 3, false));  // base found without regard to case
  EXPECT_EQ(cached.MemberCount(), 4u);
  EXPECT_EQ(cached.MemberKind(3), DataSourceKind::MemoryCache);

  CDataSet none;
  EXPECT_FALSE(none.Open(s.root() + "\\SE", 3, false));
  EXPECT_FALSE(none.IsOpen());
  EXPECT_FALSE(none.Find("a.txt"));
}

TEST(DataSet, WindowsStyleBaseRelativeToTheCurrentFolder) {
  ScratchFolder s;
  s.file("DATA/Mask.BIN", "m");
  CurrentFolder here(s.root());
  CDataSet set;
  ASSERT_TRUE(set.Open(".\\DATA", 3, false));
  EXPECT_EQ(ReadEntry(set, "mask.bin"), "m");
}

// Every kind of member answers the same lookups the same way.
TEST(DataSet, LookupsByFullNameStemAndCaseInEveryMemberKind) {
  ScratchFolder s;
  std::vector<PackInput> entries = {
      {"bg01.ggp", Bytes("bg01")}, {"TWELVECHARS1", Bytes("twelve")}, {"se.ogg", Bytes("se")}};
  s.pack("MPX", PackFormat::Mpx, entries);
  s.pack("OLD", PackFormat::Old, entries);
  for (const PackInput& e : entries) s.file("DIR/" + e.name, e.bytes);
  s.folder("DIR/se");  // a folder never answers a lookup by stem
  for (const char* base : {"MPX", "OLD", "DIR"}) {
    CDataSet set;
    ASSERT_TRUE(set.Open(s.root() + "\\" + base, 0, false)) << base;
    EXPECT_EQ(ReadEntry(set, "bg01.ggp"), "bg01") << base;
    EXPECT_EQ(ReadEntry(set, "BG01.GGP"), "bg01") << base;
    EXPECT_EQ(ReadEntry(set, "bg01"), "bg01") << base;  // stem
    EXPECT_EQ(ReadEntry(set, "TwelveChars1"), "twelve") << base;
    EXPECT_EQ(ReadEntry(set, "bg0"), "<missing>") << base;
    EXPECT_EQ(ReadEntry(set, "bg01.gg"), "<missing>") << base;
    EXPECT_EQ(ReadEntry(set, "zzz"), "<missing>") << base;
    EXPECT_EQ(ReadEntry(set, "0"), "<missing>") << base;  // before the first entry
  }
  CDataSet dir;
  ASSERT_TRUE(dir.Open(s.root() + "\\DIR", 0, false));
  EXPECT_EQ(ReadEntry(dir, "se.ogg"), "se");
  EXPECT_EQ(ReadEntry(dir, "se"), "<missing>");  // first match of se.* is the folder "se"
}

TEST(DataSet, OlderPackTakesTheFirstMatchInIndexOrder) {
  ScratchFolder s;
  s.pack("OLD", PackFormat::Old, {{"z.txt", Bytes("first")}, {"a.txt", Bytes("a")}, {"Z.TXT", Bytes("second")}});
  CDataSet set;
  ASSERT_TRUE(set.Open(s.root() + "\\OLD", 0, false));
  EXPECT_EQ(ReadEntry(set, "z.txt"), "first");
  EXPECT_EQ(ReadEntry(set, "z"), "first");
  EXPECT_EQ(ReadEntry(set, "a.txt"), "a");
}

// A stem search runs the binary search over the stems in the pack's (full-name) order, so with
// several entries of one stem the probe sequence picks one, and a stem that sorts differently from
// its full name can be missed. Games were built against exactly these answers.
TEST(DataSet, StemSearchOfASortedPackFollowsTheBinarySearchProbes) {
  ScratchFolder s;
  s.pack("TWO", PackFormat::Mpx, {{"bg01.ggp", Bytes("ggp")}, {"bg01.png", Bytes("png")}});
  s.pack("THREE", PackFormat::Mpx, {{"bg01.ggp", Bytes("ggp")}, {"bg01.png", Bytes("png")}, {"bg02.ggp", Bytes("2")}});
  s.pack("DASH", PackFormat::Mpx, {{"a-b.x", Bytes("dash")}, {"a.y", Bytes("a")}});
  CDataSet two, three, dash;
  ASSERT_TRUE(two.Open(s.root() + "\\TWO", 0, false));
  ASSERT_TRUE(three.Open(s.root() + "\\THREE", 0, false));
  ASSERT_TRUE(dash.Open(s.root() + "\\DASH", 0, false));
  EXPECT_EQ(ReadEntry(two, "bg01"), "ggp");    // first probe: entry 0
  EXPECT_EQ(ReadEntry(three, "bg01"), "png");  // first probe: entry 1
  EXPECT_EQ(ReadEntry(dash, "a"), "<missing>");
  EXPECT_EQ(ReadEntry(dash, "a.y"), "a");
}

// Packs of every size up to a few levels of the binary search, round-tripped through the writer.
TEST(DataSet, EveryEntryOfWrittenPacksIsFoundWithItsBytes) {
  ScratchFolder s;
  for (PackFormat format : {PackFormat::Mpx, PackFormat::Old}) {
    for (int n = 0; n <= 33; ++n) {
      std::vector<PackInput> entries;
      for (int i = 0; i < n; ++i)
        entries.push_back({"E" + std::to_string(i * 3) + ".DAT", Bytes("data of " + std::to_string(i))});
      // Handed over out of order; the writer sorts the KY7MPX10 directory.
      std::shuffle(entries.begin(), entries.end(), std::mt19937(n));
      std::string base = std::string(format == PackFormat::Mpx ? "M" : "O") + std::to_string(n);
      s.pack(base, format, entries);
      CDataSet set;
      ASSERT_TRUE(set.Open(s.root() + "\\" + base, 0, false)) << base;
      for (const PackInput& e : entries) EXPECT_EQ(ReadEntry(set, e.name), std::string(e.bytes.begin(), e.bytes.end()));
      EXPECT_EQ(ReadEntry(set, "A.DAT"), "<missing>") << base;
      EXPECT_EQ(ReadEntry(set, "E1.DAT"), "<missing>") << base;
      EXPECT_EQ(ReadEntry(set, "ZZ.DAT"), "<missing>") << base;
    }
  }
}

// The lookup tables built at open must answer exactly what the formats' own searches answer over
// the directory: checked against those searches written out plainly, for packs crowded with
// stems shared by several entries, names equal but for case, and bytes next to 'A'..'Z'.
TEST(DataSet, PackLookupsAnswerWhatTheFormatsOwnSearchesAnswer) {
  ScratchFolder s;
  const std::string alphabet = std::string("aAbBzZ@[`{-0") + "\xC1\xE0";
  std::mt19937 random(7);
  auto randomName = [&](size_t maxStem) {
    std::string name;
    size_t stem = 1 + random() % maxStem;
    for (size_t i = 0; i < stem; ++i) name += alphabet[random() % alphabet.size()];
    if (random() % 3) {
      name += '.';
      for (size_t i = 0, n = random() % 3; i < n && name.size() < 12; ++i) name += alphabet[random() % alphabet.size()];
    }
    return name;
  };
  for (int round = 0; round < 6; ++round) {
    PackFormat format = round % 2 ? PackFormat::Old : PackFormat::Mpx;
    std::vector<PackInput> entries;
    std::vector<std::string> taken;  // folded, for the KY7MPX10 writer
    for (size_t i = 0; i < 40u + 150u * round; ++i) {
      std::string name = randomName(round < 2 ? 2 : 11);
      std::string folded = name;
      for (char& c : folded) c = static_cast<char>(plat::FoldAsciiCase(static_cast<unsigned char>(c)));
      if (format == PackFormat::Mpx && std::find(taken.begin(), taken.end(), folded) != taken.end()) continue;
      taken.push_back(folded);
      entries.push_back({name, std::vector<uint8_t>(1 + i % 5, static_cast<uint8_t>(i))});
    }
    std::string base = "P" + std::to_string(round);
    s.pack(base, format, entries);

    std::unique_ptr<CPackSourceBase> pack;
    if (format == PackFormat::Mpx)
      pack = std::make_unique<CMpxPackSource>();
    else
      pack = std::make_unique<CPackSource>();
    ASSERT_TRUE(pack->Open(s.root() + "\\" + base, false)) << base;
    const std::vector<PackEntry>& names = pack->FullNames();
    const std::vector<PackEntry>& stems = pack->Stems();
    // The entry the format's search picks, as its offset (every entry has bytes, so offsets
    // differ), or UINT32_MAX for none.
    auto expected = [&](const std::string& name) -> uint32_t {
      if (name.size() > PackEntry::kNameBytes) return UINT32_MAX;
      const std::vector<PackEntry>& table = name.find('.') != std::string::npos ? names : stems;
      if (format == PackFormat::Old) {
        for (const PackEntry& e : table)
          if (plat::EqualsNoCase(e.Name(), name)) return names[&e - table.data()].offset;
        return UINT32_MAX;
      }
      int64_t lo = 0, hi = static_cast<int64_t>(table.size()) - 1;
      while (lo <= hi) {
        int64_t mid = (lo + hi) / 2;
        int c = plat::CompareNoCase(name, table[static_cast<size_t>(mid)].Name());
        if (c == 0) return names[static_cast<size_t>(mid)].offset;
        if (c < 0)
          hi = mid - 1;
        else
          lo = mid + 1;
      }
      return UINT32_MAX;
    };
    std::vector<std::string> queries;
    for (size_t i = 0; i < names.size(); ++i) {
      std::string name(names[i].Name()), stem(stems[i].Name()), flipped = name;
      for (char& c : flipped)
        if (std::isalpha(static_cast<unsigned char>(c))) c = static_cast<char>(c ^ 0x20);
      queries.insert(queries.end(), {name, stem, flipped, flipped.substr(0, stem.size()), name + "a"});
    }
    for (int i = 0; i < 500; ++i) queries.push_back(randomName(11));
    for (const std::string& q : queries) {
      uint32_t got = pack->Find(q) ? pack->EntryOffset() : UINT32_MAX;
      EXPECT_EQ(got, expected(q)) << base << " " << q;
    }
  }
}

TEST(DataSet, SeekAndReadStayInsideTheEntryInEveryMemberKind) {
  ScratchFolder s;
  std::vector<PackInput> entries = {{"a.bin", Bytes("0123456789")}, {"b.bin", Bytes("NEXT")}};
  s.pack("MPX", PackFormat::Mpx, entries);
  s.pack("OLD", PackFormat::Old, entries);
  s.file("DIR/a.bin", "0123456789");
  for (const char* base : {"MPX", "OLD", "DIR"}) {
    for (int cache : {0, 3}) {
      SCOPED_TRACE(std::string(base) + " cache " + std::to_string(cache));
      CDataSet set;
      ASSERT_TRUE(set.Open(s.root() + "\\" + base, cache, false));
      // Read twice: the second Find of a cached set is served from the cache.
      for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(set.Find("a.bin"));
        char buf[16] = {};
        set.Seek(4);
        EXPECT_EQ(set.Read(buf, 2), 2u);
        EXPECT_EQ(std::string(buf, 2), "45");
        set.Seek(8);  // absolute, wherever the entry is held
        EXPECT_EQ(set.Read(buf, 16), 2u);
        EXPECT_EQ(std::string(buf, 2), "89");  // never the next entry's bytes
        set.Seek(-5);
        EXPECT_EQ(set.Read(buf, 1), 1u);
        EXPECT_EQ(buf[0], '0');
        set.Seek(100);
        EXPECT_EQ(set.Read(buf, 1), 0u);
        set.Release();
      }
      EXPECT_EQ(set.Size(), 0u);
      EXPECT_EQ(set.Read(nullptr, 4), 0u);
    }
  }
}

TEST(DataSet, CacheEvictsTheLeastRecentlyUsedEntry) {
  ScratchFolder s;
  for (const char* n : {"A", "B", "C", "D"}) s.file(std::string("SE/") + n + ".wav", n);
  CDataSet set;
  ASSERT_TRUE(set.Open(s.root() + "\\SE", 3, false));
  ASSERT_TRUE(set.Find("A.wav"));
  const auto* cachePtr = dynamic_cast<const CMemoryCacheSource*>(set.SelectedMember());
  ASSERT_NE(cachePtr, nullptr);
  const CMemoryCacheSource& cache = *cachePtr;
  for (const char* n : {"B.wav", "C.wav", "A.wav", "D.wav"}) ASSERT_TRUE(set.Find(n));
  EXPECT_EQ(cache.NamesByUse(), (std::list<std::string>{"D.wav", "A.wav", "C.wav"}));
  // A is still served from memory even with its file gone; B was evicted and comes from disk.
  std::filesystem::remove(s.path("SE/A.wav"));
  EXPECT_EQ(ReadEntry(set, "a.WAV"), "A");
  EXPECT_EQ(set.Find("B.wav") ? set.SelectedMember()->Kind() : DataSourceKind::Missing, DataSourceKind::MemoryCache);
  EXPECT_EQ(cache.NamesByUse(), (std::list<std::string>{"B.wav", "A.wav", "D.wav"}));
}

TEST(DataSet, CacheOfOneKeepsItsListWholeThroughRepeatedHits) {
  ScratchFolder s;
  s.file("DATA/x.bin", "x");
  s.file("DATA/y.bin", "y");
  CDataSet set;
  ASSERT_TRUE(set.Open(s.root() + "\\DATA", 1, false));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadEntry(set, "x.bin"), "x");
  EXPECT_EQ(ReadEntry(set, "y.bin"), "y");  // evicts x: the tail must still be there
  EXPECT_EQ(ReadEntry(set, "y.bin"), "y");
  EXPECT_EQ(ReadEntry(set, "x.bin"), "x");
}

TEST(DataSet, CacheTellsDoubleByteNamesApartByTheirTrailBytes) {
  ScratchFolder s;
  s.file("SE/\xE3\x82\xA2.wav", "first");   // code page 932: 0x83 0x41
  s.file("SE/\xE3\x83\x82.wav", "second");  // code page 932: 0x83 0x61
  CDataSet set;
  ASSERT_TRUE(set.Open(s.root() + "\\SE", 3, false));
  EXPECT_EQ(ReadEntry(set, "\x83\x41.wav"), "first");
  EXPECT_EQ(ReadEntry(set, "\x83\x61.wav"), "second");  // not the cached 0x83 0x41
  EXPECT_EQ(ReadEntry(set, "\x83\x41.WAV"), "first");
}

TEST(DataSet, LoadWholeHandsOutTheCacheCopyAndKeepsItAliveUntilFreed) {
  ScratchFolder s;
  s.file("GGD/a.ggp", "picture a");
  s.file("GGD/b.ggp", "picture b");
  s.file("GGD/empty.ggp", "");
  CDataSet set;
  ASSERT_TRUE(set.Open(s.root() + "\\GGD", 1, false));
  uint32_t size = 0;
  const uint8_t* a = set.LoadWhole("a.ggp", size);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(size, 9u);
  ASSERT_TRUE(set.SelectedMember()->CachedData());
  EXPECT_EQ(a, set.SelectedMember()->CachedData()->data());  // no copy
  // A second lookup on the same set evicts a (capacity 1); the bytes handed out stay readable.
  EXPECT_EQ(ReadEntry(set, "b.ggp"), "picture b");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), size), "picture a");
  set.FreeWhole();

  const uint8_t* e = set.LoadWhole("empty.ggp", size);
  EXPECT_NE(e, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(set.LoadWhole("none.ggp", size), nullptr);
  EXPECT_EQ(size, 0u);

  CDataSet plain;
  ASSERT_TRUE(plain.Open(s.root() + "\\GGD", 0, false));
  const uint8_t* p = plain.LoadWhole("B", size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), size), "picture b");
}

TEST(DataSet, OpenFileAndOpenHandleGiveTheEntryOnly) {
  ScratchFolder s;
  s.pack("WMSC", PackFormat::Mpx, {{"a.ogg", Bytes("AAAA")}, {"b.ogg", Bytes("BBBBBB")}});
  s.file("WMSC1/c.ogg", "CC");
  for (int cache : {0, 3}) {
    CDataSet set;
    ASSERT_TRUE(set.Open(s.root() + "\\WMSC", cache, true));
    if (cache) {
      ASSERT_TRUE(set.Find("b.ogg"));  // now in the cache
    }
    CEntryFile* f = set.OpenFile("B.OGG");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetLength(), 6u);
    EXPECT_EQ(f->MemoryData() != nullptr, cache != 0);
    char buf[16] = {};
    EXPECT_EQ(f->Read(buf, sizeof buf), 6u);
    EXPECT_EQ(std::string(buf, 6), "BBBBBB");
    EXPECT_EQ(f->Seek(-2, CEntryFile::SeekFrom::End), 4u);
    EXPECT_EQ(f->Read(buf, 4), 2u);
    set.Release();
    EXPECT_FALSE(f->IsAttached());
    EXPECT_EQ(set.OpenFile("none.ogg"), nullptr);

    // A handle of the caller's at the entry's start; the size comes from the set.
    plat::FileHandle h = set.OpenHandle("a");
    ASSERT_TRUE(h);
    EXPECT_EQ(set.Size(), 4u);
    EXPECT_EQ(h.Read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "AAAA");
    plat::FileHandle c = set.OpenHandle("c.ogg");
    ASSERT_TRUE(c);
    EXPECT_EQ(c.Tell(), 0u);
    EXPECT_EQ(set.Size(), 2u);
    EXPECT_FALSE(set.OpenHandle("none"));
  }
}

TEST(DataSet, NamesWithPathsAreFoundNowhere) {
  ScratchFolder s;
  s.file("secret.txt", "outside");
  s.file("DATA/sub/x.txt", "in a subfolder");
  s.file("DATA/ok.txt", "ok");
  CDataSet set;
  ASSERT_TRUE(set.Open(s.root() + "\\DATA", 3, false));
  uint32_t size = 1;
  for (const char* name : {"..\\secret.txt", "../secret.txt", "sub\\x.txt", "sub/x.txt", "..", ""}) {
    EXPECT_FALSE(set.Find(name)) << name;
    EXPECT_EQ(set.OpenFile(name), nullptr) << name;
    EXPECT_FALSE(set.OpenHandle(name)) << name;
    EXPECT_EQ(set.LoadWhole(name, size), nullptr) << name;
    EXPECT_EQ(size, 0u);
  }
  EXPECT_FALSE(set.Find(std::string(300, 'a') + ".txt"));  // longer than any path can be
  EXPECT_EQ(ReadEntry(set, "ok.txt"), "ok");
}

}  // namespace
