/*
 * Starts child processes for the end-to-end tests and builds the tests' surroundings on top of
 * that. Run collects a child's output and waits for its end, while Spawn leaves it running for the
 * caller to stop and reap. GameEnv makes a game in a scratch folder, then passes its own
 * environment to each run of the player; captures come back from that folder as PNG files and are
 * decoded for the pixel checks. Xvfb and WindowManager keep a process id only once their server
 * has answered, and their destructors end what they started.
 */
#include "tests/e2e/e2e_support.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {
// Lays env over this process's own environment. An empty value removes the variable instead of
// setting it to nothing, so {"DISPLAY", ""} gives a child without DISPLAY. Going through a map
// leaves one entry for each name.
std::vector<std::string> MergedEnv(const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    // Splits at the first equals sign, as a value may hold more of them.
    const size_t eq = kv.find('=');
    if (eq != std::string::npos) merged[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    if (v.empty()) merged.erase(k);
    else merged[k] = v;
  }
  std::vector<std::string> out;
  for (const auto& [k, v] : merged) out.push_back(k + "=" + v);
  return out;
}

// The argv and envp arrays of a child: the strings and the pointer arrays into them.
struct ChildArgs {
  std::vector<std::string> argStore;
  std::vector<std::string> envStore;
  std::vector<char*> argv;
  std::vector<char*> envp;
  // The program becomes argv[0], with args after it.
  ChildArgs(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env)
      : argStore{program}, envStore(MergedEnv(env)) {
    argStore.insert(argStore.end(), args.begin(), args.end());
    // Pointers are taken only after the store has its final size: a later insert could move the
    // strings and leave argv dangling.
    for (auto& a : argStore) argv.push_back(a.data());
    // posix_spawn finds the end of both arrays by a null pointer.
    argv.push_back(nullptr);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  ChildArgs(const ChildArgs&) = delete;  // the pointer arrays point into this object's strings
  ChildArgs& operator=(const ChildArgs&) = delete;
};
}  // namespace

std::string BinaryDir() {
  // Without the variable, paths are relative to the working directory.
  const char* dir = std::getenv("QV_BINARY_DIR");
  return dir ? dir : ".";
}
std::string QuorvanePath() { return BinaryDir() + "/app/quorvane"; }
std::string ToolPath(const std::string& folderAndName) { return BinaryDir() + "/tools/" + folderAndName; }

// mkdtemp replaces the X's in place, hence the writable, null-terminated copy. On failure path_
// stays empty, which GameEnv and the destructor check.
ScratchDir::ScratchDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-e2e-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (mkdtemp(buf.data())) path_ = buf.data();
}

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

// A file that cannot be opened reads as an empty string, so callers check size or content.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Reads both pipes in one poll loop, so a child that fills one of them is not stuck while we wait
// on the other. exitCode is set only when the child exits by itself in time; a failed start, a
// signal or a timeout leaves its initial value.
RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env, int limitMs) {
  RunResult r;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0) return r;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return r;
  }
  ChildArgs child(program, args, env);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
  posix_spawn_file_actions_addclose(&fa, outPipe[0]);
  posix_spawn_file_actions_addclose(&fa, errPipe[0]);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, child.argv.data(), child.envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent must drop its write ends, or the reads below would not see end of file after the
  // child exits.
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    r.err = "cannot start " + program;
    return r;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  char buf[4096];
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // Output read so far is kept; the killed child is still reaped by the waitpid below.
    if (left <= 0) {
      r.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    // A timeout or an interrupting signal leads back to the deadline check.
    if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up without data must be read too, since the read returning 0 is what closes the
      // pipe here. Finished pipes have fd -1, which poll skips.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  // Pipes are still open here only after a timeout.
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!r.timedOut && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  return r;
}


// For programs that run beside the test. Output is discarded, so no pipe can fill up. Returns -1
// if the start fails; otherwise the caller has to reap the child, for instance with Wait.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env) {
  ChildArgs child(program, args, env);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, child.argv.data(), child.envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

int Wait(pid_t pid, int limitMs) {
  // Matters for Spawn's -1: waitpid would take it as any child, and kill as every process we may
  // signal.
  if (pid <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  int status = 0;
  // With WNOHANG, 0 means still running. Past the limit the child is killed and reaped, and the
  // result is -1, the same as for a death by signal.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Configuration, runtime and home folders all lie in the scratch folder, so runs do not touch the
// user's own. smokeArgs follow the game path on the generator's command line.
GameEnv::GameEnv(const std::vector<std::string>& smokeArgs) {
  if (dir.path().empty()) return;
  game = dir / "game";
  mkdir((dir / "config").c_str(), 0700);
  mkdir((dir / "runtime").c_str(), 0700);
  env["XDG_CONFIG_HOME"] = dir / "config";
  env["XDG_RUNTIME_DIR"] = dir / "runtime";
  env["HOME"] = dir.path();
  std::vector<std::string> args{game};
  args.insert(args.end(), smokeArgs.begin(), smokeArgs.end());
  const RunResult made = Run(ToolPath("smokedata/qv_smokedata"), args, env);
  ok = made.exitCode == 0;
  if (!ok) std::fprintf(stderr, "qv_smokedata failed: %s\n", made.err.c_str());
}

// env is read at each call, so variables added after construction, such as BacklogGame's
// QV_REGISTRY_FILE, reach the player.
RunResult GameEnv::Quorvane(const std::vector<std::string>& args, int limitMs) const {
  return Run(QuorvanePath(), args, env, limitMs);
}

::testing::AssertionResult GameEnv::Scenario(const std::string& text) const {
  if (!WriteFile(dir / "START.txt", text)) return ::testing::AssertionFailure() << "cannot write the scenario";
  const RunResult as = Run(ToolPath("isfasm/isfasm"), {dir / "START.txt", game + "/CHT/START.isf"});
  if (as.exitCode != 0) return ::testing::AssertionFailure() << as.err;
  return ::testing::AssertionSuccess();
}

// Turns each time t into a capture argument "t=path", then reads the files back so that shots[i]
// belongs to times[i]. A picture that cannot be read becomes a default one, so shots always
// matches times in length.
RunResult GameEnv::PlayCaptured(uint32_t ms, const std::vector<std::string>& args,
                                const std::vector<uint32_t>& times, std::vector<Picture>& shots) const {
  std::vector<std::string> all = {"--headless", "--run-for", std::to_string(ms)};
  all.insert(all.end(), args.begin(), args.end());
  for (uint32_t t : times) all.insert(all.end(), {"--capture", std::to_string(t) + "=" + Shot(t)});
  all.push_back(game);
  RunResult r = Quorvane(all, 60000);
  shots.assign(times.size(), {});
  for (size_t i = 0; i < times.size(); ++i)
    if (!ReadPng(Shot(times[i]), shots[i])) shots[i] = {};
  return r;
}

// Empty input leaves out the input option altogether.
RunResult GameEnv::Play(uint32_t ms, const std::string& input, const std::vector<uint32_t>& times,
                        std::vector<Picture>& shots) const {
  std::vector<std::string> args;
  if (!input.empty()) {
    WriteFile(dir / "input.txt", input);
    args = {"--input", dir / "input.txt"};
  }
  return PlayCaptured(ms, args, times, shots);
}

::testing::AssertionResult PixelIs(const Picture& p, int x, int y, Rgb want) {
  const uint8_t* c = p.at(x, y);
  if (c[0] == want.r && c[1] == want.g && c[2] == want.b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int{c[0]} << ", "
                                       << int{c[1]} << ", " << int{c[2]} << "; expected " << want.r
                                       << ", " << want.g << ", " << want.b;
}

// Counts pixels whose three channels all reach least. The rectangle is clipped to the picture: x =
// -5 with w = 10 covers columns 0 to 4.
int BrightPixels(const Picture& p, int x, int y, int w, int h, int least) {
  int n = 0;
  for (int yy = std::max(y, 0); yy < std::min(y + h, p.height); ++yy)
    for (int xx = std::max(x, 0); xx < std::min(x + w, p.width); ++xx) {
      const uint8_t* c = p.at(xx, yy);
      if (c[0] >= least && c[1] >= least && c[2] >= least) ++n;
    }
  return n;
}

// A failure in the second step leaves out with its size set but no valid pixels, which is why
// PlayCaptured resets the picture on false.
bool ReadPng(const std::string& path, Picture& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set between the two read steps, this makes libpng convert any PNG to three bytes a pixel: 800
  // x 600 gives 1440000 bytes.
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

Xvfb::Xvfb() {
  // The process id spreads tests that run side by side: id 1234 starts at 90 + 34 = 124. Numbers
  // with a lock file are passed over.
  for (int n = 90 + static_cast<int>(getpid() % 50); n < 200; ++n) {
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    if (access(lock.c_str(), F_OK) == 0) continue;
    display_ = ":" + std::to_string(n);
    std::vector<std::string> store = {"Xvfb", display_, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-wr"};
    std::vector<char*> argv;
    for (auto& s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // Xvfb itself could not be started, so another number would not help.
    if (rc != 0) return;
    // Ready once its socket exists.
    const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
    // Up to 100 waits of 50 ms, about 5 seconds.
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        // The server has exited and is reaped, so its id must not be signalled below; the next
        // number is tried.
        pid = -1;
        break;
      }
      if (access(sock.c_str(), F_OK) == 0) {
        pid_ = pid;
        return;
      }
    }
    // Alive but without a socket: end it before starting another.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
}

Xvfb::~Xvfb() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

// pid_ is set only when the server is up, all four tools are there and openbox answers; otherwise
// nothing is left running.
WindowManager::WindowManager(const Xvfb& x) : display_(x.display()) {
  if (!x.ok()) return;
  for (const char* tool : {"/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/wmctrl", "/usr/bin/xprop"})
    if (access(tool, X_OK) != 0) return;
  const pid_t pid = Spawn("/usr/bin/openbox", {"--sm-disable"}, {{"DISPLAY", display_}});
  if (pid <= 0) return;
  // Up once it answers as the server's window manager.
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // wmctrl -m fails as long as no window manager has announced itself.
    if (Run("/usr/bin/wmctrl", {"-m"}, {{"DISPLAY", display_}}, 5000).exitCode == 0) {
      pid_ = pid;
      return;
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string WindowManager::Tool(const std::string& program, const std::vector<std::string>& args) const {
  return Run("/usr/bin/" + program, args, {{"DISPLAY", display_}}, 10000).out;
}

// The title is matched as a whole but as a regular expression: "Quorvane Demo" does not find
// "Quorvane Demo 2", and special characters in it act as a pattern. xdotool prints one id a line.
std::vector<std::string> WindowManager::Windows(const std::string& title) const {
  std::vector<std::string> ids;
  std::istringstream lines(Tool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}));
  for (std::string id; std::getline(lines, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

std::string WindowManager::State(const std::string& id) const {
  return Tool("xprop", {"-id", id, "WM_STATE", "_NET_WM_STATE"});
}

}  // namespace e2e
