#pragma once
// System services: the single-instance lock, the game folder, the processor probe, the C
// run-time's random generator, threads and events, starting programs and opening documents.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace plat {

// ---- Single instance ----
// A lock file named from the title (in $XDG_RUNTIME_DIR, else /tmp) held with flock for the
// life of the object. Bringing the first instance's window forward is not offered: a second
// instance simply ends, as it did without a message.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  enum class Result { Acquired, HeldElsewhere, Failed };
  // titleBytes may be any bytes (code page 932); the file name is derived safely from them.
  Result Acquire(const std::string& titleBytes);
  void Release();
  bool Held() const { return fd_ >= 0; }
  const std::string& LockPath() const { return path_; }

  static std::string LockPathFor(const std::string& titleBytes);

 private:
  int fd_ = -1;
  std::string path_;
};

// ---- Game folder ----
// The folder the start-up file is read from (the Linux stand-in for the program's own folder):
// the folder set with SetGameFolder, else the current working directory. Ends with '/'.
std::string GameFolder();
void SetGameFolder(const std::string& folder);
// The folder of the running executable (from /proc/self/exe), ending with '/'; empty on failure.
std::string ExecutableFolder();

// ---- Processor ----
// MMX is present on every x86-64 processor.
bool ProcessorHasMmx();

// ---- Random numbers: the C run-time's generator ----
// state = state * 214013 + 2531011; Next() = (state >> 16) & 0x7FFF. Seed 1 is the start state.
class CrtRandom {
 public:
  static constexpr int kMax = 0x7FFF;
  explicit CrtRandom(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  uint32_t State() const { return state_; }

 private:
  uint32_t state_;
};

// ---- Threads and events ----
// A thread that is joined when the object goes away.
class Thread {
 public:
  Thread() = default;
  ~Thread() { Join(); }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  bool Start(std::function<void()> body);
  void Join();
  bool Running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
};

// An event object: manual-reset events stay set until Reset; auto-reset ones release one waiter
// and clear themselves.
class Event {
 public:
  explicit Event(bool manualReset = false, bool initiallySet = false)
      : manual_(manualReset), set_(initiallySet) {}
  void Set();
  void Reset();
  // Waits up to timeoutMs (kInfinite: no limit); true when the event was set.
  static constexpr uint32_t kInfinite = 0xFFFFFFFFu;
  bool Wait(uint32_t timeoutMs = kInfinite);
  bool IsSet() const;

  // Waits until any of the events is set; the index of the first set one, or -1 on timeout.
  static int WaitAny(const std::vector<Event*>& events, uint32_t timeoutMs = kInfinite);

 private:
  // All events share one lock and one condition variable, so WaitAny can wait on several.
  bool manual_;
  bool set_;
};

// ---- Programs and documents ----
// Starts a program with argv (never a shell): program is searched on PATH when it has no '/'.
// False when it cannot be run (not found, not executable, a Windows ".EXE" name that does not
// exist here).
bool StartProgram(const std::string& program, const std::vector<std::string>& args);
// Runs a program with argv (never a shell) and waits for it to end, calling whileWaiting about
// every 30 ms meanwhile (the caller keeps its window alive there); whileWaiting answering false
// ends the wait at once and leaves the program running on its own (exitCode 0). False when it
// cannot start; otherwise exitCode is its exit status (128 + the signal number when a signal
// ended it).
bool RunProgramAndWait(const std::string& program, const std::vector<std::string>& args,
                       const std::function<bool()>& whileWaiting, uint32_t& exitCode);
// Opens a document with the desktop's viewer (xdg-open, the document as its one argument).
bool OpenDocument(const std::string& path);

}  // namespace plat
