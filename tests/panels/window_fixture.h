#pragma once
// A set of eight windows over the test host with window 0 loaded (a 400 x 120 picture at
// (100, 400)) and open, a builder of text programs, and ink counts of the text surface's cells.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "panels/message_window.h"
#include "panels/message_window_set.h"
#include "tests/panels/test_panel_host.h"

// Text programs by opcode.
class Program {
 public:
  Program& Op(uint8_t op) {
    bytes.push_back(op);
    return *this;
  }
  Program& Text(const std::string& text) {
    bytes.push_back(TextOpText);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return *this;
  }
  Program& WaitClick() { return Op(TextOpWaitClick); }
  Program& NewPage() { return Op(TextOpNewPage); }
  Program& LineFeed() { return Op(TextOpLineFeed); }
  Program& End() { return Op(TextOpEnd); }
  Program& PrintString(uint8_t slot) { return Op(TextOpPrintString).Op(slot); }
  Program& TypeString(uint8_t slot) { return Op(TextOpTypeString).Op(slot); }
  Program& PrintVariable(uint16_t var, uint8_t width, uint8_t pad) {
    return Op(TextOpPrintVariable).Op(var & 0xFF).Op(var >> 8).Op(width).Op(pad);
  }
  Program& Voice(const std::string& name) {
    Op(TextOpVoice);
    bytes.insert(bytes.end(), name.begin(), name.end());
    return Op(0);
  }
  std::vector<uint8_t> bytes;
};

class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kX = 100, kY = 400, kWidth = 400, kHeight = 120;

  void SetUp() override {
    host.AddPicture("win.png", kWidth, kHeight, 0xC0203040);
    set = std::make_unique<CMessageWindowSet>(host);
    ASSERT_TRUE(set->CreateWindows());
    ASSERT_TRUE(set->LoadWindow(0, {"win.png"}));
    set->Move(0, kX, kY);
    set->OpenText(0);
    w = set->Window(0);
    host.repaints.clear();
    host.loads.clear();
  }

  void Start(const Program& p, int32_t window = 0) {
    set->StartText(window, p.bytes.data(), p.bytes.size());
  }
  // One periodic update, `ms` after the last.
  void Pass(uint32_t ms = 1) {
    host.now += ms;
    set->UpdateAll();
  }
  // Passes 1 ms apart for `ms` milliseconds, as a busy main loop runs them.
  void Advance(uint32_t ms) {
    for (uint32_t i = 0; i < ms; ++i) Pass(1);
  }
  // Passes until the command completes (at most `limit`); false when it never does.
  bool RunToReady(int limit = 2000) {
    const int before = host.readyCount;
    for (int i = 0; i < limit && host.readyCount == before; ++i) Pass();
    return host.readyCount > before;
  }
  void Click(SurfacePoint p = {200, 450}) {
    set->OnLButtonDown(1, p);
    set->OnLButtonUp(0, p);
  }
  // Fully inked pixels of the character cell at (column, line) of the text rectangle (16-pixel
  // cells, 22-pixel lines from (16, 16)).
  int Ink(int column, int line, const CMessageWindow* window = nullptr) const {
    const CMessageWindow* win = window ? window : w;
    const CSurface* s = win->m_textSurface.get();
    int n = 0;
    const int x0 = 16 + 16 * column, y0 = 18 + 22 * line;
    for (int y = y0; y < y0 + 16 && y < s->Height(); ++y)
      for (int x = x0; x < x0 + 16 && x < s->Width(); ++x)
        if (s->AlphaPlane()[y * s->Width() + x] == 255) ++n;  // text, not its shadow
    return n;
  }
  int InkedCells(int line) const {
    int n = 0;
    for (int c = 0; c < 24; ++c) n += Ink(c, line) > 0;
    return n;
  }

  TestPanelHost host;
  std::unique_ptr<CMessageWindowSet> set;
  CMessageWindow* w = nullptr;
};
