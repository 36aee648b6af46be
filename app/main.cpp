/*
 * Maps the command line to an exit code: 0 after help or version, 2 for an error, otherwise
 * RunGame's result, with the options stored in theApp first because RunGame receives only that.
 */
#include <cstdio>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/version.h"

int main(int argc, char** argv) {
  CommandLine cl = ParseCommandLine(argc, argv);
  switch (cl.What) {
    case CommandLine::Action::Help:
      std::fputs(UsageText(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::printf("quorvane %s\n", qv::kVersion);
      return 0;
    case CommandLine::Action::Error:
      std::fprintf(stderr, "quorvane: %s\n%s", cl.Error.c_str(), UsageText());
      return 2;
    case CommandLine::Action::Run:
      break;
  }
  theApp.Options = cl.Options;
  return RunGame(theApp);
}
