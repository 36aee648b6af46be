/*
 * Carries out the two instructions with which a scenario starts a program or opens a document.
 * OpRunProgram reads a name, checks it, and leaves the start to RunProgram, which fills in default
 * arguments built from the settings. OpShellOpen passes its text to the host only when
 * IsOpenableDocument accepts it. Both finish with SetReady and return 1, whether or not anything
 * was started.
 */
#include "script/program_runner.h"

#include <cstdint>
#include <cstdio>

#include "core/game_settings.h"
#include "core/message_box.h"
#include "platform/files.h"
#include "script/script_interpreter.h"

namespace program_runner {

namespace {
bool HasDotDot(std::string_view s) { return s.find("..") != std::string_view::npos; }
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && plat::EqualsNoCase(s.substr(0, prefix.size()), prefix);
}
}  // namespace

bool IsSafeProgramName(std::string_view name) {
  // ".." is refused anywhere, so "a..b" fails too.
  if (name.empty() || HasDotDot(name) || name.find(':') != std::string_view::npos) return false;
  return plat::IsSafeEntryName(name);
}

bool IsOpenableDocument(std::string_view text) {
  if (text.empty()) return false;
  // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
  // control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  // These prefixes must be tested before the colon check below, which would refuse all three.
  if (StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://") || StartsWithNoCase(text, "mailto:"))
    return true;
  if (text.find(':') != std::string_view::npos || HasDotDot(text)) return false;
  if (text[0] == '\\' || text[0] == '/' || text[0] == '-') return false;
  return true;
}

std::string FormatArguments(int left, int top, int fullScreen, int effectsOn, int effectVolume, int musicOn,
                            int musicVolume, uint32_t windowHandle) {
  char buffer[160];
  // With 32-bit ints the longest result is 101 characters, so it fits the buffer.
  std::snprintf(buffer, sizeof(buffer), " %s %d %d %d %d %d %d %d 0x%08X", "/PARA", left, top, fullScreen, effectsOn,
                effectVolume, musicOn, musicVolume, windowHandle);
  return buffer;
}

}  // namespace program_runner

std::string CScriptInterpreter::DefaultProgramArguments() {
  const GameSettings& s = host_->Settings();
  return program_runner::FormatArguments(s.WindowLeft, s.WindowTop, s.FullScreen ? 1 : 0, s.EffectsOn, s.EffectVolume,
                                         s.MusicOn, s.MusicVolume, 0);
}

uint32_t CScriptInterpreter::RunProgram(const std::string& path, const std::string& arguments) {
  // Both forms begin with a space.
  const std::string commandLine = arguments.empty() ? DefaultProgramArguments() : " " + arguments;
  uint32_t exitCode = 0;
  if (!host_->RunProgram(path, commandLine, exitCode)) {
    host_->ShowMessageBox("未能执行 " + path + "。", msgbox::IconStop);
    // A failed start returns 0, the same as a program that exits with 0.
    return 0;
  }
  return exitCode;
}

int CScriptInterpreter::OpRunProgram() {
  const std::string name = ReadName();
  const std::string path = host_->ProgramFolder() + name + ".EXE";
  if (!program_runner::IsSafeProgramName(name)) {
    // A name that would leave the program folder is never started: the failure path.
    host_->ShowMessageBox("未能执行 " + path + "。", msgbox::IconStop);
  } else {
    // Empty arguments select the defaults; the exit code is not used.
    RunProgram(path, std::string());
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpShellOpen() {
  const std::string text = ReadLine(255);
  if (program_runner::IsOpenableDocument(text))
    host_->OpenDocument(text);
  else
    std::fprintf(stderr, "quorvane: the scenario asked to open \"%s\"; refused\n", text.c_str());
  host_->ActivateMainWindow();
  SetReady();
  return 1;
}
