/*
 * Provides the process-level services on Linux through POSIX calls and the C++ thread library: a
 * file lock, folder lookup, threads, events and child processes. Events share one mutex and one
 * condition variable, so a Set wakes the waiters of every event and each rechecks its own list.
 * Both ways of running a program start it through SpawnChild and differ in who collects the exit
 * status: a detached thread, or the caller's own polling loop.
 */
#include "platform/system.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace plat {

// ---- Single instance ----

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::LockPathFor(const std::string& titleBytes) {
  // Readable part: the title's plain characters; the hash keeps titles apart that differ only in
  // the characters left out.
  std::string name;
  uint32_t hash = 2166136261u;
  for (char c : titleBytes) {
    // FNV-1a over every byte; the cast keeps bytes from 0x80 up from sign-extending into the upper
    // bits of the hash.
    hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_';
    if (plain && name.size() < 40) name.push_back(c);
  }
  // Dash, 8 hex digits and ".lock" make 14 characters, so 16 bytes hold them with the terminator.
  char tail[16];
  std::snprintf(tail, sizeof tail, "-%08x.lock", hash);
  std::string dir;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r == '/') {
    dir = r;
  } else {
    dir = "/tmp";
    name = std::to_string(geteuid()) + "-" + name;  // users sharing /tmp each get their own lock
  }
  return dir + "/quorvane-" + name + tail;
}

// Any lock already held is given up first, even if the new attempt then fails. path_ changes only
// on success.
InstanceLock::Result InstanceLock::Acquire(const std::string& titleBytes) {
  Release();
  const std::string path = LockPathFor(titleBytes);
  // O_CLOEXEC matters for the lock: a started program inheriting the descriptor would keep the
  // flock alive after this process ends. O_NOFOLLOW makes a symbolic link at that name fail.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return Result::Failed;
  }
  // In a shared folder like /tmp another user could create and lock the name first; their lock
  // must not keep this user's game from starting.
  struct stat st{};
  if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || !S_ISREG(st.st_mode)) {
    close(fd);
    return Result::Failed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved because close may overwrite errno.
    const int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
  }
  fd_ = fd;
  path_ = path;
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (fd_ >= 0) {
    // The file stays: unlinking a locked file would let a third instance lock a new one.
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
  }
}

// ---- Game folder ----

namespace {

std::string& GameFolderSetting() {
  static std::string folder;
  return folder;
}

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

}  // namespace

// Without a set folder the working directory is read anew at each call, so a later chdir changes
// the answer.
std::string GameFolder() {
  if (!GameFolderSetting().empty()) return GameFolderSetting();
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf)) return WithSlash(buf);
  return "./";
}

void SetGameFolder(const std::string& folder) { GameFolderSetting() = folder.empty() ? std::string() : WithSlash(folder); }

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminator, so the length has to come from n.
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

bool ProcessorHasMmx() { return true; }

// ---- Threads and events ----

bool Thread::Start(std::function<void()> body) {
  // A thread whose body has finished stays joinable, so Join must come before another Start.
  if (thread_.joinable() || !body) return false;
  try {
    thread_ = std::thread(std::move(body));
  } catch (...) {
    return false;
  }
  return true;
}

void Thread::Join() {
  // A thread cannot join itself; a call from within the body returns without waiting.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
    thread_.join();
  }
}

namespace {

struct EventHub {
  std::mutex mutex;
  std::condition_variable cv;
};

EventHub& Hub() {
  static EventHub hub;
  return hub;
}

}  // namespace

void Event::Set() {
  {
    std::lock_guard<std::mutex> lock(Hub().mutex);
    set_ = true;
  }
  // notify_all, because waiters for different events share the variable and a single wake-up could
  // reach one whose events are all unset.
  Hub().cv.notify_all();
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(Hub().mutex);
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> lock(Hub().mutex);
  return set_;
}

bool Event::Wait(uint32_t timeoutMs) {
  Event* self = this;
  return WaitAny({self}, timeoutMs) == 0;
}

// The lowest set index wins and null entries are skipped: with {null, A, B} and both set, it
// returns 1 and leaves B set. An empty list can only time out, or waits forever with kInfinite.
int Event::WaitAny(const std::vector<Event*>& events, uint32_t timeoutMs) {
  auto& hub = Hub();
  std::unique_lock<std::mutex> lock(hub.mutex);
  int found = -1;
  // Runs with the hub mutex held, so it reads set_ directly; IsSet would lock the same mutex
  // again.
  auto ready = [&] {
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i] && events[i]->set_) {
        found = static_cast<int>(i);
        return true;
      }
    }
    return false;
  };
  if (timeoutMs == kInfinite) {
    hub.cv.wait(lock, ready);
  } else if (!hub.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return -1;
  }
  // Cleared under the same lock as the check, so one Set of an auto-reset event releases only one
  // waiter.
  if (!events[static_cast<size_t>(found)]->manual_) {
    events[static_cast<size_t>(found)]->set_ = false;
  }
  return found;
}

// ---- Programs and documents ----

namespace {

bool SpawnChild(const std::string& program, const std::vector<std::string>& args, pid_t& pid) {
  if (program.empty()) return false;
  std::vector<std::string> argvStore;
  argvStore.push_back(program);
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only once argvStore is complete, since its growth could move the strings.
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid = 0;
  const int rc = program.find('/') == std::string::npos
                     ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                     : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  return rc == 0;
}

bool Spawn(const std::string& program, const std::vector<std::string>& args) {
  pid_t pid = 0;
  if (!SpawnChild(program, args, pid)) return false;
  // Reap the child when it ends so it leaves no zombie behind.
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
  }
  return true;
}

}  // namespace

bool StartProgram(const std::string& program, const std::vector<std::string>& args) { return Spawn(program, args); }

bool RunProgramAndWait(const std::string& program, const std::vector<std::string>& args,
                       const std::function<bool()>& whileWaiting, uint32_t& exitCode) {
  pid_t pid = 0;
  if (!SpawnChild(program, args, pid)) return false;
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child still runs, which leads on to the callback and the 30 ms
    // sleep.
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) {
      exitCode = 0;
      return true;
    }
    if (whileWaiting && !whileWaiting()) {
      exitCode = 0;
      return true;
    }
    struct timespec ts{0, 30 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  // An exit with 3 gives 3; an end by signal 9 gives 137.
  exitCode = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status))
                               : WIFSIGNALED(status) ? 128u + static_cast<uint32_t>(WTERMSIG(status)) : 0u;
  return true;
}

// True means that xdg-open was started, not that the document was shown.
bool OpenDocument(const std::string& path) {
  if (path.empty()) return false;
  // A name starting with '-' would read as an option.
  const std::string arg = path.front() == '-' ? "./" + path : path;
  return Spawn("xdg-open", {arg});
}

}  // namespace plat
