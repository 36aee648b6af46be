#pragma once
// Files with Windows-style paths on a POSIX file system.
//
// The engine keeps its paths as the games wrote them: code page 932 bytes, backslashes, ".\"
// prefixes, folders that end in a backslash. This is the one place where such a path becomes a
// POSIX path:
//   - '\' and '/' both separate components (a '\' that is the trail byte of a double-byte
//     character is part of the character, not a separator); "." components are dropped, ".."
//     goes up one folder; a path without a leading separator is relative to the current folder.
//     Paths carry no drive letter.
//   - every component is converted from code page 932 to UTF-8 and then resolved against the
//     real folder without regard to ASCII case: an exact match is preferred, otherwise the
//     matching names are taken in the order below and the first one is used.
//   - names longer than kMaxPath bytes are refused, as the games' fixed path buffers would.
//
// Listing order: wherever several names match (a wildcard search, a case-insensitive lookup),
// they come sorted by their bytes with 'A'..'Z' folded to 'a'..'z', ties broken by the raw bytes.
// That is the order the games' own file system gave them, and it never depends on the order in
// which the folder happens to store its entries.
//
// Nothing here throws. Every operation reports failure by its result; FileHandle keeps the
// errno of its last failure.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The longest path (in bytes, without the terminator) that the engine's buffers could hold.
inline constexpr size_t kMaxPath = 259;

// 'A'..'Z' folded to 'a'..'z'; every other byte unchanged.
inline constexpr unsigned char FoldAsciiCase(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}
// Compares two names byte by byte as unsigned after folding ASCII case: <0, 0, >0.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
// The same for code page 932 text, a character at a time: only single-byte characters fold, so a
// double-byte character whose trail byte lies in 'A'..'Z' equals only itself.
bool EqualsNoCaseCp932(std::string_view a, std::string_view b);

// Code page 932 bytes to UTF-8 and back. Plain ASCII passes through unchanged. Bytes that are
// not valid in the source encoding make the conversion fail (nullopt).
std::optional<std::string> Cp932ToUtf8Name(std::string_view cp932);
std::optional<std::string> Utf8ToCp932Name(std::string_view utf8);

// The POSIX spelling of a Windows-style path, without looking at the file system (no case
// resolution): separators become '/', "." components vanish, components are converted to UTF-8.
// nullopt when the path is too long or not valid code page 932.
std::optional<std::string> ToPosixPath(std::string_view path);

// The real POSIX path of an existing file or folder, every component resolved without regard to
// case. nullopt when any component is missing.
std::optional<std::string> ResolvePath(std::string_view path);

// Like ResolvePath, but the last component may be missing (for creating a file): the folders must
// exist; an existing last component is matched without regard to case, a missing one keeps the
// spelling given.
std::optional<std::string> ResolvePathForCreate(std::string_view path);

enum class PathKind { Missing, File, Folder, Other };
PathKind GetPathKind(std::string_view path);
inline bool PathExists(std::string_view path) { return GetPathKind(path) != PathKind::Missing; }

// One result of a wildcard search.
struct FoundFile {
  std::string name;        // the name as the engine spells it (code page 932 bytes)
  bool isFolder = false;
  uint64_t size = 0;       // 0 for folders
};

// A wildcard search like "folder\*.isf" or ".\GGD1": the last component may hold '*' (any run of
// characters) and '?' (one character) and is matched without regard to ASCII case (double-byte
// characters match only themselves); a pattern ending in ".*" also matches a name that has no
// dot at all ("bg01.*" finds "bg01"). "." and ".." are never listed, nor names that cannot be
// spelt in code page 932. The result is in the listing order above.
std::vector<FoundFile> FindFiles(std::string_view pattern);

// True when a name that came from a script or a data file may be looked up as one file name:
// not empty, no NUL, no path separator ('/' or a '\' that is not a trail byte) and no "..".
bool IsSafeEntryName(std::string_view name);

enum class ReadWholeResult { Ok, Missing, NotAFile, TooLarge, ReadError };
// Reads a whole file into out (replacing its contents). Files larger than maxSize are refused
// with TooLarge and out left empty.
ReadWholeResult ReadWholeFile(std::string_view path, std::vector<uint8_t>& out, size_t maxSize);

// How a file will be read, passed on to the kernel (Normal gives no advice).
enum class AccessHint { Normal, Random, Sequential };

// An open file: an owned descriptor and a position of its own. Reads and writes go through
// pread/pwrite at that position, so two handles on one file never disturb each other, and a
// handle can be used by one thread (a music stream) while the UI thread uses another.
// Move-only; closed when destroyed.
class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens an existing regular file for reading (folders are refused). The hint tells the kernel
  // how the file will be read.
  static FileHandle OpenRead(std::string_view path, AccessHint hint = AccessHint::Normal);
  // Opens a regular file for reading and writing; create makes a missing one (the folder must
  // exist). Nothing is truncated.
  static FileHandle OpenForUpdate(std::string_view path, bool create);
  // The same with a POSIX path taken as it stands (no case resolution).
  static FileHandle OpenReadNative(const std::string& posixPath, AccessHint hint = AccessHint::Normal);
  // Creates a new regular file for reading and writing (the folder must exist); fails with
  // EEXIST when the name is taken, so nothing that exists is ever replaced.
  static FileHandle CreateNew(std::string_view path);

  bool IsOpen() const { return fd_ >= 0; }
  explicit operator bool() const { return IsOpen(); }
  // errno of the last failure (0 when nothing failed); for a handle whose open failed, why.
  int LastError() const { return error_; }

  // Reads up to n bytes at the position and advances it. Returns the bytes read (fewer only at
  // the end of the file), or -1 on an error.
  int64_t Read(void* buffer, size_t n);
  // Reads up to n bytes at an absolute offset; the position does not move.
  int64_t ReadAt(uint64_t offset, void* buffer, size_t n) const;
  // Reads exactly n bytes at the position; false (and the position unchanged) when fewer came.
  bool ReadExact(void* buffer, size_t n);

  // Writes all n bytes at the position and advances it; false when any byte could not be written.
  bool Write(const void* buffer, size_t n);
  // Writes all n bytes at an absolute offset; the position does not move.
  bool WriteAt(uint64_t offset, const void* buffer, size_t n);
  // Makes written data durable (fsync).
  bool Flush();
  // Sets the file's length.
  bool Truncate(uint64_t size);

  // Moves the position to an absolute offset (it may pass the end; reads there give 0 bytes).
  void Seek(uint64_t offset) { pos_ = offset; }
  uint64_t Tell() const { return pos_; }
  // The file's current length, or -1 on an error.
  int64_t Size() const;

  // An exclusive advisory lock on the whole file, held until the handle is closed. Any other
  // handle on the file, in this program or another, is refused it (HeldElsewhere). Unsupported:
  // the file system keeps no locks.
  enum class LockResult { Locked, HeldElsewhere, Unsupported };
  LockResult TryLockExclusive();

  // Closes the descriptor; false when the close reported an error (for a written file, data may
  // be lost). Closing a closed handle is a no-op that succeeds.
  bool Close();

 private:
  explicit FileHandle(int fd) : fd_(fd) {}
  static FileHandle Failed(int error);

  int fd_ = -1;
  uint64_t pos_ = 0;
  mutable int error_ = 0;
};

// Makes the entries of the folder that holds a file durable, so that a file just created or
// renamed there survives a crash: for a POSIX path taken as it stands, and for an engine path.
bool SyncFolderOfNative(const std::string& posixPath);
bool SyncFolderOf(std::string_view path);

}  // namespace plat
