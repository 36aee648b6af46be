// The text engine of a message window: typing by the typing delay, click waits, wrapping and
// pages, strings and variables, voices, read marks, the save texts, and programs cut anywhere.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/idle_deadline.h"
#include "tests/panels/window_fixture.h"

namespace {

using TextEngine = WindowTest;

TEST_F(TextEngine, TypesOneCharacterPerTypingDelay) {
  // The delay runs down in the passes after a character; the pass that finds it run down types
  // the next one.
  set->SetTypingDelay(0, 20);
  Start(Program().Text("ABC"));
  Pass();
  EXPECT_GT(Ink(0, 0), 0);
  EXPECT_EQ(Ink(1, 0), 0);
  Advance(10);
  EXPECT_EQ(Ink(1, 0), 0);  // half a delay later: nothing more
  Advance(11);
  EXPECT_GT(Ink(1, 0), 0);
  EXPECT_EQ(Ink(2, 0), 0);
  Advance(21);
  EXPECT_GT(Ink(2, 0), 0);
  EXPECT_EQ(host.readyCount, 0);
  Advance(21);
  EXPECT_EQ(host.readyCount, 1);  // the program ran out: the command is complete
  EXPECT_EQ(w->TextState(), Idle);
  EXPECT_TRUE(w->IsOpen());  // without the end opcode the window stays open
  // Only the typed cells were repainted, never the whole screen.
  for (const GameRect& r : host.repaints) EXPECT_LE(r.right - r.left, 64);
}

TEST_F(TextEngine, WithoutADelayAPageAppearsInOnePassAndTheEndOpcodeHidesTheWindow) {
  set->SetTypingDelay(0, 0);
  Start(Program().Text("ABCDEF").End());
  Pass();
  EXPECT_EQ(InkedCells(0), 6);
  EXPECT_EQ(host.readyCount, 1);
  EXPECT_FALSE(w->IsOpen());
  EXPECT_TRUE(host.lastText.empty());  // the end opcode passes no save texts
}

TEST_F(TextEngine, AClickWaitHoldsTheScriptUntilAClickAndShowsTheWaitCursor) {
  set->SetTypingDelay(0, 0);
  Start(Program().Text("AB").WaitClick().Text("CD"));
  Pass();
  EXPECT_EQ(w->TextState(), WaitingForClick);
  EXPECT_TRUE(set->IsAnyWaitingForClick());
  EXPECT_EQ(host.overrides, std::vector<int32_t>{0});
  for (int i = 0; i < 20; ++i) Pass(50);
  EXPECT_EQ(InkedCells(0), 2);
  EXPECT_EQ(host.readyCount, 0);
  Click();
  EXPECT_EQ(host.clickAdvances, 1);
  EXPECT_EQ(host.overrideClears, 1);
  Pass();
  EXPECT_EQ(InkedCells(0), 4);
  EXPECT_EQ(host.readyCount, 1);
}

TEST_F(TextEngine, EnterReleasedAtAClickWaitEndsItThoughItsPressReachedNoWindow) {
  set->SetTypingDelay(0, 0);
  Start(Program().Text("AB").WaitClick().Text("CD"));
  Pass();
  ASSERT_EQ(w->TextState(), WaitingForClick);
  host.clickFromKey = true;  // the main window's release for Enter, at (-1, -1)
  set->OnLButtonUp(0, {-1, -1});
  host.clickFromKey = false;
  EXPECT_EQ(host.clickAdvances, 1);
  Pass();
  EXPECT_EQ(InkedCells(0), 4);
  EXPECT_EQ(host.readyCount, 1);
  // A mouse release outside the client area that was never pressed ends nothing.
  Start(Program().NewPage().Text("EF").WaitClick().Text("GH"));
  Pass();
  set->OnLButtonUp(0, {-1, -1});
  Pass();
  EXPECT_EQ(w->TextState(), WaitingForClick);
}

// What the main loop may sleep until: the pass that runs the typing delay down, then the one that
// types; nothing at a click wait (the click wakes it), nor while the player hides the window.
TEST_F(TextEngine, TheSleepingLoopIsToldWhenTheNextCharacterIsDue) {
  auto due = [&] {
    IdleDeadline d(host.now);
    set->AddIdleDeadlines(d);
    return d;
  };
  set->SetTypingDelay(0, 40);
  Start(Program().Text("AB").WaitClick().Text("C"));
  EXPECT_TRUE(due().Immediate());
  Pass();
  ASSERT_EQ(InkedCells(0), 1);
  EXPECT_TRUE(due().Any());
  EXPECT_EQ(due().MsLeft(), 40u);
  Pass(40);  // the delay has run down
  EXPECT_TRUE(due().Immediate());
  Pass(0);
  EXPECT_EQ(InkedCells(0), 2);
  set->SlideHide(0, 1);
  EXPECT_TRUE(due().Any()) << "the slide moves on its own";
  Pass(200);
  EXPECT_FALSE(due().Any()) << "hidden: the text waits for the window";
  set->SlideHide(0, 0);
  Pass(200);
  Pass(40);
  Pass(0);
  ASSERT_EQ(w->TextState(), WaitingForClick);
  EXPECT_FALSE(due().Any());
  host.ctrl = true;  // Ctrl passes the wait on the next pass
  EXPECT_TRUE(due().Immediate());
}

TEST_F(TextEngine, SkipAndCtrlPassClickWaits) {
  set->SetTypingDelay(0, 30);
  host.skipping = true;
  Start(Program().Text("AB").WaitClick().Text("CD"));
  Pass();
  EXPECT_EQ(InkedCells(0), 4);
  EXPECT_EQ(host.readyCount, 1);

  host.skipping = false;
  host.ctrl = true;
  Start(Program().NewPage().Text("EF").WaitClick().Text("GH"));
  Pass();
  EXPECT_EQ(InkedCells(0), 4);
  EXPECT_EQ(host.readyCount, 2);
}

TEST_F(TextEngine, AClickDuringTypingShowsTheRestOfThePageAtOnce) {
  set->SetTypingDelay(0, 50);
  Start(Program().Text("ABCDEFGH"));
  Pass();
  EXPECT_EQ(InkedCells(0), 1);
  Click();
  Advance(52);
  EXPECT_EQ(InkedCells(0), 8);
}

TEST_F(TextEngine, AClickWhileTheVoicePlaysSwitchesTheRemainingWaitsOff) {
  set->SetTypingDelay(0, 50);
  Start(Program().Text("AB").WaitClick().Text("CD").WaitClick().Text("EF"));
  Pass();
  host.voicePlaying = true;
  Click();  // during typing
  for (int i = 0; i < 5; ++i) Pass(50);
  EXPECT_EQ(host.readyCount, 1);
  EXPECT_EQ(InkedCells(0), 6);
}

TEST_F(TextEngine, AFullPageWaitsForAClickThenStartsANewPage) {
  set->SetTypingDelay(0, 0);
  // Four lines of 24 characters fit; the 97th character needs a new page.
  Start(Program().Text(std::string(100, 'A')));
  Pass();
  EXPECT_EQ(w->TextState(), WaitingForClick);
  for (int line = 0; line < 4; ++line) EXPECT_EQ(InkedCells(line), 24) << line;
  Click();
  Pass();
  EXPECT_EQ(host.readyCount, 1);
  EXPECT_EQ(InkedCells(0), 4);  // the rest on a cleared page
  EXPECT_EQ(InkedCells(1), 0);
}

TEST_F(TextEngine, WhileSkippingAFullPageTurnsWithoutWaiting) {
  set->SetTypingDelay(0, 0);
  host.skipping = true;
  Start(Program().Text(std::string(100, 'A')));
  EXPECT_TRUE(RunToReady(10));
  EXPECT_EQ(InkedCells(0), 4);
}

TEST_F(TextEngine, ACharacterWiderThanTheLineIsDrawnAtTheLineStartInsteadOfWrappingForEver) {
  set->SetTypingDelay(0, 0);
  host.skipping = true;
  set->SetTextRect(0, 16, 16, 24, 60);  // 8 pixels wide, two lines high
  Start(Program().Text("ABCDEF"));
  EXPECT_TRUE(RunToReady(50));
  // And a hanging indent past the right edge.
  host.skipping = false;
  set->SetString(0, 1, "\x82\xa0\x82\xa0\x82\xa0");
  set->SetTextRect(0, 16, 16, 60, 200);
  Start(Program().NewPage().PrintString(1).Text("XYZ"));
  for (int i = 0; i < 200 && host.readyCount < 2; ++i) {
    Pass();
    if (w->TextState() == WaitingForClick) Click();
  }
  EXPECT_EQ(host.readyCount, 2);
}

TEST_F(TextEngine, StringsAreTypedByCharacterWidthAndPrintedAtOnce) {
  set->SetTypingDelay(0, 0);
  set->SetString(0, 3,
                 "ab\x82\xa0"
                 "c");  // single-byte, two-byte and an odd length
  Start(Program().TypeString(3));
  Pass();
  EXPECT_EQ(InkedCells(0), 4);
  EXPECT_EQ(w->ShownTextCount(), 1 + 1 + 2 + 1);
  set->SetString(0, 4, "\x82\xa0\x82\xa0");
  Start(Program().NewPage().PrintString(4).Text("A").PrintString(200));  // slot 200 is empty
  Pass();
  EXPECT_EQ(w->m_lineStartX, 16 + 32);  // following lines are indented to after the string
  EXPECT_EQ(host.readyCount, 2);
  // A string printed from the line start is repainted whole, not only its first cell.
  host.repaints.clear();
  Start(Program().LineFeed().Op(TextOpLineStart).PrintString(4));
  Pass();
  GameRect painted{};
  for (const GameRect& r : host.repaints) painted = rectutil::Union(painted, r);
  EXPECT_LE(painted.left, kX + 16);
  EXPECT_GE(painted.right, kX + 16 + 32);
}

// Typed text (a string slot or a variable) keeps the pace of the typing delay, one character per
// pass at most, also when it ends the program or a text run follows it; none of it is lost.
TEST_F(TextEngine, TypedTextKeepsThePaceAndIsNotCutByTheProgramsEnd) {
  set->SetString(0, 2, "ab");
  host.variables[5] = 42;
  struct Case {
    const char* name;
    Program program;
    int cells;
  };
  const Case cases[] = {
      {"string last", Program().TypeString(2), 2},
      {"variable last", Program().PrintVariable(5, 3, 1), 3},
      {"string then text", Program().TypeString(2).Text("CD"), 4},
      {"variable then text", Program().PrintVariable(5, 2, 0).Text("E"), 3},
  };
  set->SetTypingDelay(0, 30);
  for (const Case& c : cases) {
    Start(Program().NewPage());
    ASSERT_TRUE(RunToReady(5)) << c.name;
    Start(c.program);
    int shown = 0;
    const int before = host.readyCount;
    for (int i = 0; i < 1000 && host.readyCount == before; ++i) {
      Pass();
      const int now = InkedCells(0);
      EXPECT_LE(now - shown, 1) << c.name << ": two characters in one pass";
      shown = now;
    }
    EXPECT_EQ(host.readyCount, before + 1) << c.name;
    EXPECT_EQ(InkedCells(0), c.cells) << c.name;
  }
}

TEST_F(TextEngine, VariablesPrintInFullWidthDigits) {
  struct Case {
    int32_t value;
    uint8_t width, pad;
    std::string expect;
  };
  const std::string Z = "\x82\x4f", S = "\x81\x40", M = "\x81\x7c";
  auto d = [](int n) { return std::string{'\x82', static_cast<char>(0x4f + n)}; };
  const Case cases[] = {
      {7, 3, 1, Z + Z + d(7)},
      {0, 2, 0, S + Z},
      {-12, 4, 0, M + S + S + d(1) + d(2)},
      {5, 20, 1,
       std::string() +
           [&] {
             std::string s;
             for (int i = 0; i < 15; ++i) s += Z;
             return s;
           }() +
           d(5)},
      {INT_MIN, 0, 0, M + d(2) + d(1) + d(4) + d(7) + d(4) + d(8) + d(3) + d(6) + d(4) + d(8)},
  };
  set->SetTypingDelay(0, 0);
  for (const Case& c : cases) {
    host.variables[9] = c.value;
    Start(Program().NewPage().PrintVariable(9, c.width, c.pad));
    Pass();
    EXPECT_EQ(std::string(w->m_typed.data()), c.expect) << c.value;
  }
}

TEST_F(TextEngine, AVoiceNameLongerThan28BytesIsCutAndTheRestReadAsOpcodes) {
  host.voiceBytes[0] = 2;  // the speaker's voice is on
  set->SetTypingDelay(0, 0);
  // 28 name bytes, then two bytes without an effect and the NUL taken as the line start opcode.
  const std::string name =
      "VOICE_0123456789_ABCDEFGHIJ"
      "K"
      "\x14\x14";
  Start(Program().Voice(name).Text("A"));
  Pass();
  ASSERT_EQ(host.voices.size(), 1u);
  EXPECT_EQ(host.voices[0], name.substr(0, 28));
  EXPECT_EQ(w->m_voiceName, "VOICE_012345");
  EXPECT_EQ(host.voicePlays, 1);
  EXPECT_EQ(host.readyCount, 1);
  // Voice mode 2 plays no voice.
  host.settings.VoiceMode = 2;
  Start(Program().Voice("V01").Text("A"));
  Pass();
  EXPECT_EQ(host.voicePlays, 1);
}

TEST_F(TextEngine, ReadMessagesSkipWithReadSkipAndUnreadOnesWaitADelayFirst) {
  set->SetTypingDelay(0, 40);
  host.skipBits = 2;  // read-message skip on
  Start(Program().Text("AB"));
  EXPECT_EQ(host.marks, 1);
  EXPECT_EQ(host.skipBits, 2);
  Advance(39);
  EXPECT_EQ(InkedCells(0), 0);  // the first time: one typing delay before the first character
  Advance(2);
  EXPECT_EQ(InkedCells(0), 1);

  host.messageRead = true;
  host.skipBits = 2;
  host.skipBitsTest = true;  // the interpreter answers for read skip with bits 3
  Start(Program().NewPage().Text("CD"));
  EXPECT_EQ(host.skipBits, 3);
  Pass(1);
  EXPECT_EQ(InkedCells(0), 2);
}

TEST_F(TextEngine, AnUnreadMessageDropsTheReadMarkOfTheMessageBefore) {
  // Bit 0 tells Shift's fast mode that the message shown now was read before.
  host.messageRead = true;
  Start(Program().Text("A"));
  EXPECT_EQ(host.skipBits, 1);
  host.messageRead = false;
  Start(Program().Text("B"));
  EXPECT_EQ(host.skipBits, 0);
  EXPECT_EQ(host.marks, 1);  // only the unread one is marked
}

TEST_F(TextEngine, TheSaveTextsDropLeadingFullWidthSpacesAndAreCutAtACharacterBoundary) {
  set->SetTypingDelay(0, 0);
  host.settings.MessageAsSaveTitle = 1;
  std::string text = "\x81\x40\x81\x40";
  for (int i = 0; i < 50; ++i) text += "\x82\xa0";
  Start(Program().Text(text).Op(0x14));  // the bytes run out right after an opcode
  Pass();
  EXPECT_EQ(host.lastText.size(), 78u - 4u);  // 78 bytes kept, both leading spaces dropped
  EXPECT_EQ(host.saveTitle, host.lastText);
  // Ending after a text run drops only the first leading space.
  host.skipping = true;
  Start(Program().NewPage().Text("\x81\x40\x81\x40\x82\xa0"));
  Pass();
  EXPECT_EQ(host.lastText, "\x81\x40\x82\xa0");
}

TEST_F(TextEngine, AWindowThatIsNotOnScreenNeverWaitsForAClick) {
  set->SetTypingDelay(1, 0);
  // Window 1 has no pictures: its text is passed unseen, and neither its wait nor its full
  // page can hold the script.
  Start(Program().Text("AB").WaitClick().Text(std::string(300, 'C')), 1);
  EXPECT_TRUE(RunToReady(50));
  // Nor can a wait in a window that was closed while it waited.
  set->SetTypingDelay(0, 0);
  Start(Program().Text("AB").WaitClick().Text("CD"));
  Pass();
  ASSERT_EQ(w->TextState(), WaitingForClick);
  set->Close(0);
  EXPECT_TRUE(RunToReady(5));
}

TEST_F(TextEngine, ProgramsCutAnywhereEndWithoutHangingOrReadingOutside) {
  set->SetString(0, 1,
                 "\x82\xa0"
                 "x");
  Program full;
  full.Text("\x5c\x5c\x7f\x41\x82\xa0")
      .Op(TextOpColour)
      .Op(1)
      .Op(2)
      .Op(3)
      .Op(4)
      .WaitClick()
      .PrintVariable(3, 4, 1)
      .Op(TextOpMessageRead)
      .Op(0)
      .Op(0)
      .Op(0)
      .Op(0)
      .TypeString(1)
      .Op(TextOpFace)
      .Op(1)
      .Op(0)
      .Op(0)
      .Op(0)
      .Voice("V001")
      .PrintString(1)
      .LineFeed()
      .NewPage()
      .Text("AB\x82");
  host.skipping = true;  // nothing waits: every program must finish by itself
  set->SetTypingDelay(0, 0);
  for (size_t n = 0; n <= full.bytes.size(); ++n) {
    // Each prefix from its own heap block, so that a read past it is caught.
    std::vector<uint8_t> cut(full.bytes.begin(), full.bytes.begin() + static_cast<long>(n));
    set->StartText(0, cut.data(), cut.size());
    cut.assign(cut.size(), 0xEE);  // the window keeps its own copy
    EXPECT_TRUE(RunToReady(10)) << n;
  }
}

}  // namespace
