#pragma once
// What the command line asks of a run (app/main.cpp parses it; CGameApp acts on it).

#include <cstdint>
#include <string>
#include <vector>

struct CaptureRequest {
  uint32_t TimeMs = 0;
  std::string File;  // PNG file to write the canvas into
  bool WithPopups = false;  // the shown pop-up windows drawn over the canvas where they lie
};

struct AppOptions {
  enum class Display { Default, Window, FullScreen };
  Display DisplayChoice = Display::Default;  // --window stands in for F8 or W held at start
  std::string GameFolder = ".";              // where "ZIR.CHS" is read (the program folder)
  bool Headless = false;
  bool HasRunFor = false;
  uint32_t RunForMs = 0;
  enum class Answer { Default, Yes, No };
  Answer BoxAnswer = Answer::Default;
  std::string InputFile;
  std::vector<CaptureRequest> Captures;
  std::string AudioCaptureFile;  // WAVE file for the whole mix of a headless run
};
