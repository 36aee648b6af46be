/*
 * Carries the parsed command line: what to do, the options for it, or why parsing failed.
 */
#pragma once
// The executable's command line.

#include <string>

#include "app/app_options.h"

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action What = Action::Run;
  AppOptions Options;
  std::string Error;  // for Action::Error
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
const char* UsageText();
