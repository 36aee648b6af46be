// Multi-line mode and the voice lists: rows typed side by side under their master program, the
// waits at the rows' line ends, pages, the save texts and the backlog from rows 1 to 31, and
// rows, lists and programs that a script gets wrong.

#include <gtest/gtest.h>

#include <string>

#include "core/text_run.h"
#include "tests/panels/window_fixture.h"

namespace {

class Rows : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    set->SetTypingDelay(0, 10);
  }
  void SetRow(int32_t row, const Program& p) {
    set->SetRowProgram(0, p.bytes.data(), p.bytes.size(), row);
  }
  void StartRows(const Program& master) {
    set->StartRows(0, master.bytes.data(), master.bytes.size());
  }
  // The pass in which the delay runs down, then the one that types.
  void Step() {
    Pass(10);
    Pass(0);
  }
};

TEST_F(Rows, RowsAreTypedSideBySideOneCharacterEachPerPass) {
  SetRow(1, Program().Text("AB"));
  SetRow(2, Program().Text("CDE"));
  StartRows(Program().Op(TextOpStartRows));
  EXPECT_EQ(w->TextState(), TypingRows);
  Step();  // the master program starts the rows
  EXPECT_EQ(InkedCells(0) + InkedCells(1), 0);
  Step();
  EXPECT_GT(Ink(0, 0), 0);  // row 1 on the first line
  EXPECT_GT(Ink(0, 1), 0);  // row 2 on the second
  EXPECT_EQ(Ink(1, 0), 0);
  Step();
  EXPECT_EQ(InkedCells(0), 2);
  EXPECT_EQ(InkedCells(1), 2);
  Step();
  EXPECT_EQ(InkedCells(1), 3);
  EXPECT_EQ(host.readyCount, 0);
  Step();
  EXPECT_EQ(host.readyCount, 1) << "the master program has run out";
  EXPECT_EQ(w->TextState(), Idle);
  // The save texts come from rows 1 to 31, each ended by a line feed.
  EXPECT_EQ(host.lastText.substr(0, 11), "\x82\x60\x82\x61\n\x82\x62\x82\x63\x82\x64");
  EXPECT_EQ(host.lastText.size(), 5u + 7u + 29u) << "rows 3 to 31 are empty lines";
}

TEST_F(Rows, TheWindowWaitsWhenEveryRowWithTextWaitsAndTurnsThePageOnAClick) {
  // Row 1 fills its line (24 cells) and goes on after it; row 2 ends its line early.
  SetRow(1, Program().Text(std::string(26, 'A')));
  SetRow(2, Program().Text("X").LineFeed().Text("Y"));
  StartRows(Program().Op(TextOpStartRows));
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(w->TextState(), TypingRows) << "row 2 waits, row 1 still types";
  EXPECT_EQ(InkedCells(1), 1);
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_EQ(w->TextState(), RowsWaitingForClick);
  EXPECT_EQ(InkedCells(0), 24);
  EXPECT_EQ(host.overrides.back(), 0) << "the wait cursor";
  const size_t lines = static_cast<size_t>(w->Newest());
  EXPECT_GE(lines, 31u) << "the page's rows reached the backlog";
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(w->TextState(), RowsWaitingForClick);
  Click();
  EXPECT_EQ(w->TextState(), TypingRows);
  for (int i = 0; i < 6; ++i) Step();
  // A new page: row 1's last two characters and row 2's "Y" at the lines' starts.
  EXPECT_EQ(InkedCells(0), 2);
  EXPECT_EQ(InkedCells(1), 1);
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(host.readyCount, 1);
}

TEST_F(Rows, CtrlTurnsThePagesWithoutWaiting) {
  SetRow(1, Program().Text("A").LineFeed().Text("B"));
  StartRows(Program().Op(TextOpStartRows).WaitClick());
  host.ctrl = true;
  int passes = 0;
  while (host.readyCount == 0 && passes < 50) {
    Step();
    ++passes;
    EXPECT_NE(w->TextState(), RowsWaitingForClick);
  }
  EXPECT_EQ(host.readyCount, 1);
}

TEST_F(Rows, TheMasterProgramWaitsShowsTheFaceAndKeepsTheVoiceForTheBacklog) {
  SetRow(1, Program().Text("A"));
  Program master;
  master.Op(TextOpFace).Op(3).Op(0).Op(0).Op(0).Voice("RowVoice").WaitClick().Op(TextOpStartRows);
  StartRows(master);
  Step();
  EXPECT_EQ(w->TextState(), RowsWaitingForClick);
  EXPECT_EQ(w->m_messageFace, 3);
  EXPECT_TRUE(host.voices.empty()) << "the master program does not play its voice";
  Click();
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(host.readyCount, 1);
  bool found = false;
  for (int i = 0; i <= w->Newest(); ++i)
    found = found || std::string(w->Line(i).voice) == "RowVoice";
  EXPECT_TRUE(found);
}

TEST_F(Rows, StringsAreDrawnAndTypedInRowsAndMoveTheLineStart) {
  set->SetString(0, 1, "NM");      // two single-byte characters: one cell
  set->SetString(0, 2, "\x82\xA0\x82\xA2");
  SetRow(1, Program().PrintString(1).Text("A"));
  SetRow(2, Program().TypeString(2).TypeString(9));  // slot 9 is empty
  StartRows(Program().Op(TextOpStartRows));
  for (int i = 0; i < 6; ++i) Step();
  EXPECT_EQ(host.readyCount, 1);
  EXPECT_GT(Ink(0, 0), 0);  // the name
  EXPECT_GT(Ink(1, 0), 0);  // "A" after it
  EXPECT_EQ(InkedCells(1), 2);
}

TEST_F(Rows, BadRowsAndCutProgramsAreRefusedOrEndSafely) {
  const Program text = Program().Text("A");
  SetRow(40, text);
  SetRow(-1, text);
  SetRow(255, text);
  // Operands and runs cut by the end of a row's program end it.
  SetRow(3, Program().Op(TextOpPrintString));
  Program cutRun;
  cutRun.Op(TextOpText).Op('B').Op(0x82);
  SetRow(4, cutRun);
  // Operands of opcodes without an effect are not taken for opcodes.
  SetRow(5, Program().Op(TextOpColour).Op(0).Op(TextOpLineFeed).Op(TextOpText).Op(0).Text("C"));
  StartRows(Program().Op(TextOpStartRows).Op(TextOpMessageRead).Op(1));
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(host.readyCount, 1);
  EXPECT_GT(Ink(0, 3), 0);   // row 4's "B"
  EXPECT_GT(Ink(0, 4), 0);   // row 5's "C" without a wait
  EXPECT_EQ(InkedCells(5), 0);
}

TEST_F(Rows, ASessionThatEndsWithoutItsRowsLeavesNothingForTheNext) {
  SetRow(1, Program().Text("STALE"));
  set->StopAllWaiting();  // a script is loaded
  StartRows(Program().Op(TextOpStartRows));
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(host.readyCount, 1);
  EXPECT_EQ(InkedCells(0), 0);
}

TEST_F(Rows, AClosedWindowCompletesRowCommandsAtOnce) {
  set->Close(0);
  SetRow(1, Program().Text("A"));
  EXPECT_EQ(host.readyCount, 1);
  StartRows(Program().Op(TextOpStartRows));
  EXPECT_EQ(host.readyCount, 2);
  EXPECT_EQ(w->TextState(), Idle);
}

// ---- Voice lists ------------------------------------------------------------------------------

using VoiceLists = WindowTest;

TEST_F(VoiceLists, AListMatchesAVoiceByACaseInsensitivePrefix) {
  set->AddVoiceListEntry(2, "ab");
  set->AddVoiceListEntry(5, "A");
  set->AddVoiceListEntry(7, "abcdefgh");
  set->AddVoiceListEntry(255, "z");   // no such list
  set->AddVoiceListEntry(-1, "z");
  set->AddVoiceListEntry(3, "");      // an empty entry matches nothing
  struct Case {
    const char* name;
    int32_t list;
  } cases[] = {{"ABC01", 2}, {"a", 5}, {"Abcdefg", 2}, {"zz01", -1}, {"", -1}, {"x", -1}};
  for (const Case& c : cases) EXPECT_EQ(w->FindVoiceList(c.name), c.list) << c.name;
  EXPECT_EQ(w->FindVoiceList("abc", 3), 5) << "the search goes on after a list";
  set->AddVoiceListEntry(2, "ab");
  EXPECT_EQ(w->m_voiceLists[2].size(), 1u) << "a repeated entry is kept once";
}

TEST_F(VoiceLists, TheCharactersVoiceByteDecidesWhetherAVoicePlays) {
  set->SetTypingDelay(0, 0);
  set->AddVoiceListEntry(1, "hero");
  set->AddVoiceListEntry(4, "her");
  set->SetSpeaker(6);
  struct Case {
    const char* voice;
    uint8_t byte1, byte4, byte6;
    bool plays;
  } cases[] = {
      {"HERO01", 2, 0, 0, true},
      {"HERO01", 0, 2, 0, true},   // list 1 lacks the bit: the search goes on to list 4
      {"HERO01", 0, 0, 2, false},  // matched lists decide, not the speaker
      {"MOB01", 0, 0, 2, true},    // no list knows it: the speaker's byte
      {"MOB01", 2, 2, 0, false},
  };
  for (const Case& c : cases) {
    host.voiceBytes[1] = c.byte1;
    host.voiceBytes[4] = c.byte4;
    host.voiceBytes[6] = c.byte6;
    const int before = host.voicePlays;
    Start(Program().Voice(c.voice).Text("A"));
    Pass();
    EXPECT_EQ(host.voicePlays - before, c.plays ? 1 : 0) << c.voice << " " << int(c.byte1);
  }
}

}  // namespace
