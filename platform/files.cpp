/*
 * Finds, lists, reads and writes files whose paths come in the engine's spelling (code page 932,
 * either slash, loose letter case) on a POSIX file system. A path is split into UTF-8 components,
 * each component is matched against what its folder holds, and the resulting native path goes to
 * open or stat. FileHandle then owns one descriptor and keeps its own position, since reads and
 * writes pass explicit offsets to the system. Failures come back as empty optionals, false or -1,
 * and a handle keeps the errno value of its last failure.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/byte_words.h"
#include "platform/cp932.h"

namespace plat {
namespace {

bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The range takes in 0x5C, the backslash, and the ASCII letters, but not NUL, '.' or '/'. Code
// that looks for backslashes or folds case therefore has to know where characters begin.
bool IsCp932Trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}


// A path split into its components, each already in the file system's spelling (UTF-8).
struct SplitResult {
  bool absolute = false;
  std::vector<std::string> parts;  // no "." and no empty parts; ".." kept
};

// Fails on an empty path, one longer than kMaxPath, or one holding a NUL, which would cut the name
// short once it reaches a C call.
std::optional<SplitResult> Split(std::string_view path) {
  if (path.empty() || path.size() > kMaxPath) return std::nullopt;
  SplitResult r;
  std::string part;
  auto flush = [&]() -> bool {
    if (part.empty() || part == ".") {
      part.clear();
      return true;
    }
    std::optional<std::string> utf8 = Cp932ToUtf8Name(part);
    // A component that is not code page 932 may already be UTF-8 (a folder given on the command
    // line); take it as it stands.
    r.parts.push_back(utf8 ? *utf8 : part);
    part.clear();
    return true;
  };
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (c == 0) return std::nullopt;
    // A lead byte takes the next byte with it, so 0x83 0x5C stays one character and its 0x5C does
    // not split the path. '/' and NUL are never trail bytes, so a stray lead byte must not swallow
    // them.
    if (IsCp932Lead(c) && i + 1 < path.size() && path[i + 1] != '/' && path[i + 1] != 0) {
      part.push_back(path[i]);
      part.push_back(path[++i]);
      continue;
    }
    if (c == '/' || c == '\\') {
      // Only a separator at the very start makes the path absolute. Doubled or trailing ones just
      // produce empty parts, which flush drops.
      if (i == 0) r.absolute = true;
      flush();
      continue;
    }
    part.push_back(path[i]);
  }
  flush();
  return r;
}

std::string Join(const std::string& folder, const std::string& name) {
  // An empty folder stands for the current directory, so the result stays relative.
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string StartOf(const SplitResult& s) { return s.absolute ? "/" : ""; }

bool Exists(const std::string& p) {
  struct stat st;
  // stat follows symbolic links, so a link whose target is gone counts as missing.
  return ::stat(p.empty() ? "." : p.c_str(), &st) == 0;
}

// Listing order: folded bytes, then raw bytes.
bool ListingLess(std::string_view a, std::string_view b) {
  int c = CompareNoCase(a, b);
  if (c != 0) return c < 0;
  return a < b;
}

// Names in a folder (UTF-8, without "." and "..").
std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened looks the same as an empty one.
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  return names;
}

// The folder's own spelling of name: exact when it exists, else the first case-insensitive match
// in listing order.
std::optional<std::string> MatchInFolder(const std::string& folder, const std::string& name) {
  // ListFolder leaves ".." out, so it is passed through here without a lookup.
  if (name == "..") return name;
  if (Exists(Join(folder, name))) return name;
  std::optional<std::string> best;
  for (std::string& n : ListFolder(folder)) {
    if (!EqualsNoCase(n, name)) continue;
    // Keeping the smallest match makes the choice independent of readdir order. With "Data" and
    // "DATA" on disk, a request for "data" gets "DATA": the folded bytes tie and 'A' sorts before
    // 'a'.
    if (!best || ListingLess(n, *best)) best = std::move(n);
  }
  return best;
}

// Resolves the first count components from left to right, each inside the folder found so far.
// Callers pass one less than the number of parts to get the parent folder.
std::optional<std::string> ResolveParts(const SplitResult& s, size_t count) {
  std::string cur = StartOf(s);
  for (size_t i = 0; i < count; ++i) {
    std::optional<std::string> m = MatchInFolder(cur, s.parts[i]);
    if (!m) return std::nullopt;
    cur = Join(cur, *m);
  }
  return cur.empty() ? std::string(".") : cur;
}

// Bytes of the character at i: 2 for a lead byte with a byte after it.
size_t CharBytes(std::string_view s, size_t i) {
  return IsCp932Lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// One character of the pattern against one of the name. Only single-byte characters fold: a
// trail byte in 'A'..'Z' belongs to a double-byte character, which matches only itself.
bool CharMatches(std::string_view pat, size_t p, std::string_view name, size_t n) {
  // This comes before the length check so that '?' also takes a two-byte character; GlobMatch then
  // moves one byte in the pattern and two in the name.
  if (pat[p] == '?') return true;
  size_t len = CharBytes(pat, p);
  if (len != CharBytes(name, n)) return false;
  if (len == 2) return pat[p] == name[n] && pat[p + 1] == name[n + 1];
  return FoldAsciiCase(static_cast<unsigned char>(pat[p])) == FoldAsciiCase(static_cast<unsigned char>(name[n]));
}

// '*' any run of characters, '?' one character (of one or two bytes).
bool GlobMatch(std::string_view pat, std::string_view name) {
  // Only the latest '*' is remembered. On a mismatch it takes in one more character of the name
  // and matching restarts behind it. For "*.txt" against "a.b.txt" the star first gives up at "a",
  // fails again after the first dot, and succeeds once it covers "a.b".
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pat.size() && CharMatches(pat, p, name, n)) {
      p += CharBytes(pat, p);
      n += CharBytes(name, n);
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      // The step is a whole character, so the retry never starts on a trail byte.
      starN += CharBytes(name, starN);
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  // The name is used up here; what is left of the pattern may only have been stars.
  return p == pat.size();
}

bool WildcardMatch(std::string_view pat, std::string_view name) {
  if (GlobMatch(pat, name)) return true;
  // "name.*" also finds a name without any extension.
  if (pat.size() >= 2 && pat.substr(pat.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return GlobMatch(pat.substr(0, pat.size() - 2), name);
  return false;
}

// O_NONBLOCK keeps a FIFO or device that happens to carry a game file's name from blocking the
// open; such files are refused right after, and regular files ignore the flag.
int ReadFlagsFor(AccessHint) { return O_RDONLY | O_CLOEXEC | O_NONBLOCK; }

}  // namespace

// Bytes compare as unsigned, so those from 0x80 up sort after ASCII. When one string is the
// beginning of the other, the shorter comes first.
int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = FoldAsciiCase(static_cast<unsigned char>(a[i]));
    unsigned char y = FoldAsciiCase(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// Unlike EqualsNoCase, this keeps double-byte characters whole: 0x83 0x41 and 0x83 0x61 differ,
// although their second bytes are 'A' and 'a'.
bool EqualsNoCaseCp932(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (IsCp932Lead(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (FoldAsciiCase(x) != FoldAsciiCase(y)) return false;
  }
  return true;
}

std::optional<std::string> Cp932ToUtf8Name(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);  // nearly every game file name
  std::string out;
  if (!Cp932ToUtf8(cp932, out)) return std::nullopt;
  return out;
}

std::optional<std::string> Utf8ToCp932Name(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  if (!Utf8ToCp932(utf8, out)) return std::nullopt;
  return out;
}

// Changes the spelling only and does not look at the disk, so letter case stays as given and the
// file need not exist. "DATA\.\A.TXT" becomes "DATA/A.TXT".
std::optional<std::string> ToPosixPath(std::string_view path) {
  std::optional<SplitResult> s = Split(path);
  if (!s) return std::nullopt;
  std::string out = StartOf(*s);
  for (const std::string& p : s->parts) out = Join(out, p);
  return out.empty() ? std::string(".") : out;
}

std::optional<std::string> ResolvePath(std::string_view path) {
  std::optional<SplitResult> s = Split(path);
  if (!s) return std::nullopt;
  std::optional<std::string> r = ResolveParts(*s, s->parts.size());
  // The final check is still needed: ".." components were accepted unseen, and a listed name may
  // be a link to nothing.
  if (!r || !Exists(*r)) return std::nullopt;
  return r;
}

// The parent folder must already exist, while the last component may be missing. A last component
// of ".." is refused because it cannot name a new file.
std::optional<std::string> ResolvePathForCreate(std::string_view path) {
  std::optional<SplitResult> s = Split(path);
  if (!s || s->parts.empty()) return std::nullopt;
  std::optional<std::string> folder = ResolveParts(*s, s->parts.size() - 1);
  if (!folder) return std::nullopt;
  const std::string& last = s->parts.back();
  if (last == "..") return std::nullopt;
  // An existing file that differs only in case is reused, so writing "SAVE.DAT" does not put a
  // second file beside "save.dat".
  std::optional<std::string> m = MatchInFolder(*folder, last);
  return Join(*folder, m ? *m : last);
}

PathKind GetPathKind(std::string_view path) {
  std::optional<std::string> r = ResolvePath(path);
  if (!r) return PathKind::Missing;
  struct stat st;
  if (::stat(r->c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  return PathKind::Other;
}

// Wildcards work in the last component only; the folders before it are resolved as ordinary names.
// An unusable pattern or folder gives an empty list, the same as no match.
std::vector<FoundFile> FindFiles(std::string_view pattern) {
  std::vector<FoundFile> found;
  std::optional<SplitResult> s = Split(pattern);
  if (!s || s->parts.empty()) return found;
  std::optional<std::string> folder = ResolveParts(*s, s->parts.size() - 1);
  if (!folder) return found;
  // Names are matched in the engine's spelling (code page 932), where '?' and folding apply.
  std::optional<std::string> pat = Utf8ToCp932Name(s->parts.back());
  if (!pat) return found;
  for (const std::string& n : ListFolder(*folder)) {
    std::optional<std::string> name = Utf8ToCp932Name(n);
    // A name that code page 932 cannot express is left out, as the engine could not spell it to
    // open it.
    if (!name || !WildcardMatch(*pat, *name)) continue;
    struct stat st;
    // The entry may have vanished since it was listed, or be a dangling link.
    if (::stat(Join(*folder, n).c_str(), &st) != 0) continue;
    FoundFile f;
    f.name = std::move(*name);
    f.isFolder = S_ISDIR(st.st_mode);
    f.size = f.isFolder ? 0 : static_cast<uint64_t>(st.st_size);
    found.push_back(std::move(f));
  }
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return ListingLess(a.name, b.name); });
  return found;
}

namespace {

using byte_words::BytesEqual;
using byte_words::kHighBits;
using byte_words::LoadLittle;

}  // namespace

bool IsSafeEntryName(std::string_view name) {
  if (name.empty()) return false;
  // Every lookup of a data set asks this first, so the bytes are tested eight at a time. A trail
  // byte is never NUL, '/' or '.', so those need no character boundaries.
  uint64_t refused = 0, backslashes = 0, dotBefore = 0;
  for (size_t i = 0; i < name.size(); i += 8) {
    size_t n = std::min<size_t>(8, name.size() - i);
    uint64_t w = LoadLittle(name.data() + i, n);
    // In a short last word only the bytes that belong to the name may count: for n = 3 the mask
    // keeps the flags of the lowest three bytes. A full word is handled apart because shifting a
    // 64-bit value by 64 is undefined.
    uint64_t valid = n == 8 ? kHighBits : kHighBits & ((uint64_t{1} << (8 * n)) - 1);
    uint64_t dots = BytesEqual(w, '.') & valid;
    // Each match is flagged in the top bit of its byte, so shifting by 8 lines a dot up with the
    // one before it. Two dots in a row are refused anywhere in the name, "a..b" included.
    refused |= ((BytesEqual(w, 0) | BytesEqual(w, '/')) & valid) | (dots & (dots >> 8)) | (dots & dotBefore);
    backslashes |= BytesEqual(w, '\\') & valid;
    dotBefore = (dots >> 56) & 0x80;  // a dot in the last byte meets the next word's first byte
  }
  if (refused) return false;
  // Only a name with a 0x5C byte needs the slower walk by characters, which tells separators from
  // trail bytes.
  if (!backslashes) return true;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsCp932Lead(c) && i + 1 < name.size() && IsCp932Trail(static_cast<unsigned char>(name[i + 1]))) {
      ++i;  // a trail byte may be 0x5C without being a separator
      continue;
    }
    if (c == '\\') return false;
  }
  return true;
}

// The buffer is left empty on every result but Ok. The size limit is tested before the buffer
// grows, so an oversized file costs no memory.
ReadWholeResult ReadWholeFile(std::string_view path, std::vector<uint8_t>& out, size_t maxSize) {
  out.clear();
  std::optional<std::string> r = ResolvePath(path);
  if (!r) return ReadWholeResult::Missing;
  FileHandle f = FileHandle::OpenReadNative(*r, AccessHint::Sequential);
  if (!f) return f.LastError() == EISDIR ? ReadWholeResult::NotAFile : ReadWholeResult::ReadError;
  int64_t size = f.Size();
  if (size < 0) return ReadWholeResult::ReadError;
  if (static_cast<uint64_t>(size) > maxSize) return ReadWholeResult::TooLarge;
  out.resize(static_cast<size_t>(size));
  if (!f.ReadExact(out.data(), out.size())) {
    out.clear();
    return ReadWholeResult::ReadError;
  }
  // A file that grew while we read it is refused rather than cut short silently.
  uint8_t extra;
  // Both a further byte (1) and a read error (-1) are refused; only a clean end of file gives 0.
  if (f.Read(&extra, 1) != 0) {
    out.clear();
    return ReadWholeResult::ReadError;
  }
  return ReadWholeResult::Ok;
}

// ---- FileHandle ----

FileHandle::~FileHandle() { Close(); }

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(other.fd_), pos_(other.pos_), error_(other.error_) {
  // A descriptor of -1 means the handle owns nothing, so the destructor of the moved-from handle
  // closes nothing.
  other.fd_ = -1;
  other.pos_ = 0;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed before it is overwritten, or it would leak.
    Close();
    fd_ = other.fd_;
    pos_ = other.pos_;
    error_ = other.error_;
    other.fd_ = -1;
    other.pos_ = 0;
  }
  return *this;
}

FileHandle FileHandle::Failed(int error) {
  FileHandle h;
  // Zero is replaced, so a failed handle always carries a nonzero error.
  h.error_ = error ? error : EIO;
  return h;
}

FileHandle FileHandle::OpenReadNative(const std::string& posixPath, AccessHint hint) {
  int fd = ::open(posixPath.c_str(), ReadFlagsFor(hint));
  if (fd < 0) return Failed(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // errno is saved first because close may overwrite it.
    int e = errno;
    ::close(fd);
    return Failed(e);
  }
  // The type is read from the open descriptor, so it describes the very file that will be read,
  // even if the path has since been given to another.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  if (hint != AccessHint::Normal)
    ::posix_fadvise(fd, 0, 0, hint == AccessHint::Sequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
  return FileHandle(fd);
}

FileHandle FileHandle::OpenRead(std::string_view path, AccessHint hint) {
  std::optional<std::string> r = ResolvePath(path);
  if (!r) return Failed(ENOENT);
  return OpenReadNative(*r, hint);
}

FileHandle FileHandle::OpenForUpdate(std::string_view path, bool create) {
  std::optional<std::string> r = create ? ResolvePathForCreate(path) : ResolvePath(path);
  if (!r) return Failed(ENOENT);
  // Neither O_TRUNC nor O_EXCL is given, so an existing file opens with its contents intact even
  // when create is set.
  int fd = ::open(r->c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0), 0644);
  if (fd < 0) return Failed(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Failed(EISDIR);
  }
  return FileHandle(fd);
}

// O_EXCL makes an existing file an error (EEXIST). As the path is first matched without regard to
// case, "SAVE.DAT" is also refused when "save.dat" exists.
FileHandle FileHandle::CreateNew(std::string_view path) {
  std::optional<std::string> r = ResolvePathForCreate(path);
  if (!r) return Failed(ENOENT);
  int fd = ::open(r->c_str(), O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return Failed(errno);
  return FileHandle(fd);
}

// Does not wait. The flock lock belongs to this opening of the file, so a second handle opened in
// the same process also gets HeldElsewhere. It goes away when the last descriptor for that opening
// is closed.
FileHandle::LockResult FileHandle::TryLockExclusive() {
  if (fd_ < 0) {
    error_ = EBADF;
    return LockResult::Unsupported;
  }
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    error_ = errno;
    return errno == EWOULDBLOCK ? LockResult::HeldElsewhere : LockResult::Unsupported;
  }
  return LockResult::Locked;
}

// Loops because pread may return less than asked, and stops at the end of the file: 100 bytes
// wanted at offset 950 of a 1000-byte file return 50. The handle's own position stays put. An
// error part way returns -1, though the buffer may already hold some bytes.
int64_t FileHandle::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  if (fd_ < 0) {
    error_ = EBADF;
    return -1;
  }
  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return -1;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(done);
}

int64_t FileHandle::Read(void* buffer, size_t n) {
  int64_t r = ReadAt(pos_, buffer, n);
  if (r > 0) pos_ += static_cast<uint64_t>(r);
  return r;
}

// Anything short of n bytes fails, with EIO when the file simply ended. The position moves only on
// success, so a retry starts at the same place.
bool FileHandle::ReadExact(void* buffer, size_t n) {
  int64_t r = ReadAt(pos_, buffer, n);
  if (r < 0 || static_cast<size_t>(r) != n) {
    if (r >= 0) error_ = EIO;
    return false;
  }
  pos_ += n;
  return true;
}

// Writes all n bytes or reports failure, in which case the first part may already be in the file.
bool FileHandle::WriteAt(uint64_t offset, const void* buffer, size_t n) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    // Without this a write that makes no progress would loop forever.
    if (r == 0) {
      error_ = EIO;
      return false;
    }
    done += static_cast<size_t>(r);
  }
  return true;
}

bool FileHandle::Write(const void* buffer, size_t n) {
  if (!WriteAt(pos_, buffer, n)) return false;
  pos_ += n;
  return true;
}

// Waits until the file's contents reach the storage device. The name of a newly created file lives
// in its folder, which SyncFolderOf handles.
bool FileHandle::Flush() {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  if (::fsync(fd_) != 0) {
    error_ = errno;
    return false;
  }
  return true;
}

// A larger size extends the file with zero bytes. The position is not adjusted, so after shrinking
// it may lie past the end.
bool FileHandle::Truncate(uint64_t size) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    error_ = errno;
    return false;
  }
  return true;
}

int64_t FileHandle::Size() const {
  if (fd_ < 0) {
    error_ = EBADF;
    return -1;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    error_ = errno;
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

// Closing an unopened or already closed handle succeeds.
bool FileHandle::Close() {
  if (fd_ < 0) return true;
  int r = ::close(fd_);
  // The descriptor is given up whatever close returned: its number may already be in use for
  // another file, so a second close could hit that one.
  fd_ = -1;
  pos_ = 0;
  if (r != 0 && errno != EINTR) {
    error_ = errno;
    return false;
  }
  return true;
}

// Syncs the folder so that a created or renamed entry survives a crash. "a.dat" gives ".",
// "/a.dat" gives "/" and "/d/a.dat" gives "/d".
bool SyncFolderOfNative(const std::string& posixPath) {
  const size_t slash = posixPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : posixPath.substr(0, slash));
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const bool ok = ::fsync(dfd) == 0;
  ::close(dfd);
  return ok;
}

// The path itself must exist, since it is resolved first; after a deletion this returns false.
bool SyncFolderOf(std::string_view path) {
  std::optional<std::string> r = ResolvePath(path);
  return r && SyncFolderOfNative(*r);
}

}  // namespace plat
