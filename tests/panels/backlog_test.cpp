// Window 0's backlog: the ring of 512 lines and its tags, the entries cut from it for the backlog
// screen, what the screen reads of them, and the drawing of one entry.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/text_run.h"
#include "tests/panels/window_fixture.h"

namespace {

class Backlog : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    w->ClearAll();
  }
  void Append(const std::string& text, int32_t size = 16, uint8_t style = 0, int32_t face = -1,
              uint8_t character = 0, const char* voice = nullptr) {
    w->AppendText(text.c_str(), size, style, face, character, voice);
  }
  // A finished message block as the text engine leaves it: its lines, then the page break.
  void Block(const std::string& text, const char* voice = nullptr) {
    Append(text + "\n", 16, 0, -1, 0, voice);
    w->BeginBlock();
  }
};

TEST_F(Backlog, TheRingDropsItsOldestLineWhenItIsFull) {
  for (int i = 0; i < 511; ++i) Append("L" + std::to_string(i) + "\n");
  EXPECT_EQ(w->Newest(), 511);
  EXPECT_EQ(w->Oldest(), 0);
  Append("L511\n");  // the 513th line begins
  EXPECT_EQ(w->Newest(), 0);
  EXPECT_EQ(w->Oldest(), 1) << "the first line is gone; the oldest follows the newest";
  EXPECT_EQ(w->Line(1).text, "\t160L1");
  EXPECT_EQ(w->Line(0).text, "");
  w->ClearAll();
  EXPECT_EQ(w->Newest(), 0);
  EXPECT_EQ(w->Oldest(), 0);
  EXPECT_EQ(w->Line(1).text, "");
}

TEST_F(Backlog, TagsMarkTheSizeAndStyleWhereTheyChange) {
  struct Case {
    const char* name;
    void (*feed)(CMessageBacklog&);
    const char* text;
  };
  const Case cases[] = {
      {"one size throughout",
       [](CMessageBacklog& b) {
         b.AppendText("\x82\xA0" "A", 16, 0, -1, 0, nullptr);
         b.AppendText("B", 16, 0, -1, 0, nullptr);
       },
       "\t160\x82\xA0" "AB"},
      {"a size change in the middle",
       [](CMessageBacklog& b) {
         b.AppendText("A", 16, 0, -1, 0, nullptr);
         b.AppendText("B", 24, 0, -1, 0, nullptr);
       },
       "\t160A\t240B"},
      {"italic from the middle", [](CMessageBacklog& b) {
         b.AppendText("A", 16, 0, -1, 0, nullptr);
         b.AppendText("B", 16, 1, -1, 0, nullptr);
       },
       "\t160A\t161B"},
      {"a size beyond two digits and a tab of the text",
       [](CMessageBacklog& b) { b.AppendText("A\tB", 120, 0, -1, 0, nullptr); }, "\t990A B"},
  };
  for (const Case& c : cases) {
    w->ClearAll();
    c.feed(*w);
    EXPECT_EQ(w->Line(0).text, c.text) << c.name;
  }
  w->ClearAll();
  Append("AB");
  EXPECT_EQ(w->Line(0).height, 6) << "the size less 10 once the line holds a character";
}

TEST_F(Backlog, ALineKeepsTheFaceCharacterAndVoiceItBeganWith) {
  w->AppendText("A", 16, 0, 7, 3, "voice_name_longer");
  w->AppendText("B", 16, 0, 9, 4, "other");
  const BacklogLine& line = w->Line(0);
  EXPECT_EQ(line.face, 7);
  EXPECT_EQ(line.character, 3);
  EXPECT_STREQ(line.voice, "voice_name_l");
  // A two-byte character that would straddle the 12th byte is left out whole.
  w->ClearAll();
  w->AppendText("A", 16, 0, -1, 0, "abcdefghijk\x82\xA0");
  EXPECT_STREQ(w->Line(0).voice, "abcdefghijk");
}

TEST_F(Backlog, EntriesAreTheFinishedBlocksWithTextTheNewestHundredShown) {
  // One block so far: one page, entry 0 the oldest block.
  Block("first");
  Append("second");
  w->BuildPages();
  EXPECT_EQ(w->GetPageCount(), 1);
  BacklogLine e;
  ASSERT_TRUE(w->GetEntry(0, e));
  EXPECT_EQ(e.text, "\t160second");
  EXPECT_FALSE(w->GetEntry(1, e));
  EXPECT_FALSE(w->GetEntry(-1, e));

  // Blocks without text (two page breaks in a row) give no entry.
  w->ClearAll();
  Block("a");
  Block("b");
  Append("\n");
  w->BeginBlock();
  Block("c");
  Append("now");
  w->BuildPages();
  EXPECT_EQ(w->EntryCount(), 2);
  ASSERT_TRUE(w->GetEntry(0, e));
  EXPECT_EQ(e.text, "\t160b");
  ASSERT_TRUE(w->GetEntry(1, e));
  EXPECT_EQ(e.text, "\t160c");

  w->ClearAll();
  w->BeginBlock();
  for (int i = 0; i < 150; ++i) Block("m" + std::to_string(i));
  Append("open");
  w->BuildPages();
  EXPECT_EQ(w->EntryCount(), 150);
  EXPECT_EQ(w->GetPageCount(), 100);
  EXPECT_EQ(w->FirstShown(), 50);
  ASSERT_TRUE(w->GetEntry(0, e));
  EXPECT_EQ(e.text, "\t160m50");
  ASSERT_TRUE(w->GetEntry(99, e));
  EXPECT_EQ(e.text, "\t160m149");
  EXPECT_FALSE(w->GetEntry(100, e));

  // An empty ring still answers one page, and its entry is empty.
  w->ClearAll();
  w->BuildPages();
  EXPECT_EQ(w->GetPageCount(), 1);
  ASSERT_TRUE(w->GetEntry(0, e));
  EXPECT_EQ(e.text, "");
}

TEST_F(Backlog, TheBacklogIsAvailableOnceTwoBlocksHoldText) {
  EXPECT_FALSE(set->IsBacklogAvailable());
  Block("one");
  Append("two");
  EXPECT_FALSE(set->IsBacklogAvailable());
  Append("\n");
  w->BeginBlock();
  EXPECT_FALSE(set->IsBacklogAvailable()) << "the third block has no text yet";
  Append("three");
  EXPECT_TRUE(set->IsBacklogAvailable());
  set->ClearBacklog();
  EXPECT_FALSE(set->IsBacklogAvailable());
}

TEST_F(Backlog, TheScreenReadsVoiceNamesOfShownEntriesOnly) {
  Block("a", "v_one");
  Block("b", "v_two");
  Append("c");
  set->BuildBacklogPages();
  EXPECT_EQ(set->GetBacklogPageCount(), 1);
  char name[32] = "junk";
  set->GetBacklogVoiceName(0, name, sizeof name);
  EXPECT_STREQ(name, "v_two");
  set->GetBacklogVoiceName(5, name, sizeof name);
  EXPECT_STREQ(name, "");
  char small[4];
  set->GetBacklogVoiceName(0, small, sizeof small);
  EXPECT_STREQ(small, "v_t");
  BacklogLine e;
  EXPECT_TRUE(set->GetBacklogEntry(0, e));
  EXPECT_FALSE(set->GetBacklogEntry(7, e));
}

std::string Wide(const std::string& text) {
  std::string wide;
  for (char c : text) {
    const auto& pair = TextCharTable[static_cast<uint8_t>(c)];
    wide += static_cast<char>(pair[0]);
    wide += static_cast<char>(pair[1]);
  }
  return wide;
}

// Rows of the target that hold ink.
std::string InkRows(const CSurface& s, int x0, int x1) {
  std::string rows;
  for (int y = 0; y < s.Height(); ++y) {
    bool ink = false;
    for (int x = x0; x < x1 && !ink; ++x) ink = s.AlphaPlane()[y * s.Width() + x] != 0;
    rows += ink ? '#' : '.';
  }
  return rows;
}

TEST_F(Backlog, AnEntryIsDrawnWithItsSpeakerAndOneStepPerLine) {
  set->SetString(0, 1, "NAME");
  w->BeginBlock();
  w->AppendText("AB\n", 16, 0, 1, 0, nullptr);
  w->AppendText("C", 16, 0, 1, 0, nullptr);
  w->AppendText("D\n", 28, 0, 1, 0, nullptr);  // a second run on the same line
  w->AppendText(std::string(300, 'x').c_str(), 16, 0, 1, 0, nullptr);  // beyond the layout
  w->AppendText("\n", 16, 0, 1, 0, nullptr);
  w->BeginBlock();
  w->AppendText("next", 16, 0, 1, 0, nullptr);
  w->BuildPages();
  CSurface target;
  ASSERT_TRUE(target.Create32(800, 200));
  ASSERT_TRUE(target.CreateAlphaPlane(800, 200, true));
  set->DrawBacklogPage(0, 0, 0, &target, 0, 20, 0xFFFFFF, 0x110A00, 0, 6);
  // The name at y 1; the lines 26 pixels apart from y 27, each on one band whatever its runs.
  const std::string rows = InkRows(target, 0, 800);
  auto inked = [&](int from, int to) { return rows.find('#', from) < static_cast<size_t>(to); };
  EXPECT_TRUE(inked(1, 22));
  EXPECT_TRUE(inked(27, 48));
  EXPECT_TRUE(inked(53, 74));
  EXPECT_TRUE(inked(79, 100));
  EXPECT_FALSE(inked(110, 200)) << "the next block is another entry";
  // The size-28 run comes after the size-16 run on the same line, not over it.
  const std::string line2 = InkRows(target, 0, 10);
  EXPECT_TRUE(line2.find('#', 53) < 74u);

  // A face without a name slot, and one beyond the slots, draw no name.
  for (int32_t face : {2, 300}) {
    w->ClearAll();
    w->BeginBlock();
    w->AppendText("AB\n", 16, 0, face, 0, nullptr);
    w->BeginBlock();
    w->AppendText("x", 16, 0, face, 0, nullptr);
    w->BuildPages();
    target.Fill(0, 0, 0, 0);
    std::memset(target.AlphaPlane(), 0, 800 * 200);
    set->DrawBacklogPage(0, 0, 0, &target, 0, 20, 0xFFFFFF, 0, 0, 6);
    EXPECT_EQ(InkRows(target, 0, 800).find('#'), 27u) << face;
  }
  set->DrawBacklogPage(0, 0, 0, nullptr, 0, 20, 0, 0, 0, 6);  // no target: nothing
  set->DrawBacklogPage(9, 0, 0, &target, 0, 20, 0, 0, 0, 6);  // no such entry: nothing
}

TEST_F(Backlog, TheTextEngineFeedsLinesPagesAndTheSpeaker) {
  set->SetTypingDelay(0, 0);
  set->AddVoiceListEntry(4, "hero");
  set->SetSpeaker(9);
  Start(Program().Voice("HERO_001").Text("AB").LineFeed().Text("C").NewPage().Text("D"));
  Pass();
  // The text engine shows single-byte text as its full-width characters.
  EXPECT_EQ(w->Line(0).text, "\t160" + Wide("AB"));
  EXPECT_EQ(w->Line(1).text, "\t160" + Wide("C"));
  EXPECT_EQ(w->Line(2).text, "\t160" + Wide("D"));
  EXPECT_EQ(w->Line(2).blockStartA, 1);
  EXPECT_STREQ(w->Line(0).voice, "HERO_001");
  EXPECT_EQ(w->Line(0).character, 4) << "the list that knows the voice";
  Start(Program().Text("E"));
  Pass();
  EXPECT_EQ(w->Line(2).character, 4) << "the line keeps what it began with";
  host.settings.BacklogEnabled = 0;
  Start(Program().NewPage().Text("F"));
  Pass();
  EXPECT_EQ(w->Line(2).text, "\t160" + Wide("DE"));
  EXPECT_EQ(w->Newest(), 2) << "nothing recorded while the backlog is off";
}

}  // namespace
