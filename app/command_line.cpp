/*
 * Parses the arguments into a CommandLine and holds the help text. ParseCommandLine goes through
 * the arguments once from left to right; the first error, --help or --version ends it, and later
 * arguments are not looked at. Options are only stored here, and whether a named file or folder
 * exists is not checked. UsageText describes the same options by hand, so a change to the parser
 * needs a matching change there.
 */
#include "app/command_line.h"

#include <cstring>

#include "app/automation.h"

// Returns a string literal, which stays valid for the whole run and must not be freed.
const char* UsageText() {
  return "usage: quorvane [--window | --fullscreen] [GAME_FOLDER]\n"
         "\n"
         "Runs the game whose start-up file ZIR.CHS is in GAME_FOLDER (default: the current folder).\n"
         "\n"
         "  --window           start in a window (as holding F8 or W at start), this run only\n"
         "  --fullscreen       start in full screen, this run only\n"
         "  --help             show this text\n"
         "  --version          show the version\n"
         "\n"
         "automation:\n"
         "  --headless         no window and no sound device; the game clock advances by a fixed\n"
         "                     step per idle pass\n"
         "  --run-for MS       end the run MS milliseconds after start-up\n"
         "  --answer yes|no    answer every message box (its text goes to standard error)\n"
         "  --input FILE       timed input, one event a line (MS: milliseconds since start-up):\n"
         "                     MS click X Y | rclick X Y | move X Y |\n"
         "                     press KEY | release KEY | key KEY | wheel N | close | activate |\n"
         "                     deactivate | command ID (a menu command, e.g. 32803 automatic\n"
         "                     advance) | popup-down X Y | popup-move X Y | popup-up X Y (the\n"
         "                     left button on the floating window, X Y in its own pixels)\n"
         "  --capture MS=FILE  write the canvas as a PNG file at time MS (repeatable); during a\n"
         "                     fade or transition, at its first frame from MS on\n"
         "  --capture-popups MS=FILE\n"
         "                     the same with the floating window drawn over the canvas where it\n"
         "                     lies\n"
         "  --capture-audio FILE.wav\n"
         "                     with --headless: write the whole sound of the run when it ends\n"
         "                     (PCM WAVE, 16-bit stereo at 44100 Hz; frame i sounds i/44.1 ms\n"
         "                     after start-up, the clock of --input and --capture)\n"
         "\n"
         "exit status: 0 normal end, 1 the game could not start or ended on an error, 2 bad usage,\n"
         "             3 the game is already running\n";
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  bool folderSeen = false;
  // Marks the result as an error and returns a copy, so that a check can fail in a single return
  // statement. Options read so far remain in it; What tells that they are not to be used.
  auto error = [&](std::string why) {
    cl.What = CommandLine::Action::Error;
    cl.Error = std::move(why);
    return cl;
  };
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it again as an option. The value is taken even if it begins with a dash.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      cl.What = CommandLine::Action::Help;
      return cl;
    } else if (a == "--version") {
      cl.What = CommandLine::Action::Version;
      return cl;
    } else if (a == "--window" || a == "--fullscreen") {
      const auto want = a == "--window" ? AppOptions::Display::Window : AppOptions::Display::FullScreen;
      // Giving the same option twice is accepted; only the two different ones clash. Default means
      // that neither has been seen yet.
      if (cl.Options.DisplayChoice != AppOptions::Display::Default && cl.Options.DisplayChoice != want)
        return error("--window and --fullscreen exclude each other");
      cl.Options.DisplayChoice = want;
    } else if (a == "--headless") {
      cl.Options.Headless = true;
    } else if (a == "--run-for") {
      if (!value(v) || !ParseUnsigned(v, cl.Options.RunForMs)) return error("--run-for needs a time in milliseconds");
      // A separate flag is needed because 0 is a valid time: "--run-for 0" ends the run at the
      // first check.
      cl.Options.HasRunFor = true;
    } else if (a == "--answer") {
      if (!value(v)) return error("--answer needs yes or no");
      if (v == "yes") cl.Options.BoxAnswer = AppOptions::Answer::Yes;
      else if (v == "no") cl.Options.BoxAnswer = AppOptions::Answer::No;
      else return error("--answer needs yes or no, not \"" + v + "\"");
    } else if (a == "--input") {
      // An empty name is refused because LoadInputFile takes an empty InputFile to mean that no
      // input was asked for.
      if (!value(cl.Options.InputFile) || cl.Options.InputFile.empty()) return error("--input needs a file");
    } else if (a == "--capture" || a == "--capture-popups") {
      if (!value(v)) return error(a + " needs MS=FILE.png");
      // The first equals sign divides the value, so the file name may contain others:
      // "1500=a=b.png" means a=b.png at 1500 ms. A missing time, as in "=a.png", or a missing
      // name, as in "1500=", is an error.
      const size_t eq = v.find('=');
      CaptureRequest req;
      if (eq == std::string::npos || !ParseUnsigned(v.substr(0, eq), req.TimeMs) || eq + 1 >= v.size())
        return error(a + " needs MS=FILE.png, not \"" + v + "\"");
      req.File = v.substr(eq + 1);
      req.WithPopups = a == "--capture-popups";
      // Captures add up instead of replacing each other, and those due on the same pass are
      // written in this order.
      cl.Options.Captures.push_back(req);
    } else if (a == "--capture-audio") {
      if (!value(cl.Options.AudioCaptureFile) || cl.Options.AudioCaptureFile.empty())
        return error("--capture-audio needs a file");
    } else if (!a.empty() && a[0] == '-') {
      // Reached only when no known option matched. A folder whose name begins with a dash can be
      // given as "./-name".
      return error("unknown option " + a);
    } else {
      // A flag is used because the default folder "." may also be given explicitly, so the value
      // cannot show whether one was seen.
      if (folderSeen) return error("only one game folder may be given");
      folderSeen = true;
      cl.Options.GameFolder = a;
    }
  }
  // Checked after the loop so that the two options may come in either order.
  if (!cl.Options.AudioCaptureFile.empty() && !cl.Options.Headless)
    return error("--capture-audio needs --headless");
  return cl;
}
