/*
 * Stores typed values under registry-style keys in one text file, without caching anything between
 * calls. Every read or write parses the whole file into a Store, finds the key and then the value,
 * and works on that copy; changes are serialised and swapped in by Save. A missing file counts as
 * an empty store for writing, but an unreadable or malformed one stops the write, so its content
 * is not lost. Parsing and serialising must stay exact counterparts, because each change passes
 * every other entry through both.
 */
#include "platform/registry.h"
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace plat {

namespace {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER\\";

// The bytes hold the content for both types; the flag decides whether it is written quoted or as
// hex, and which read function accepts it.
struct Value {
  std::string name;
  bool binary = false;
  std::string bytes;
};

struct Key {
  std::string path;  // below HKEY_CURRENT_USER
  std::vector<Value> values;
};

// Keys form a flat list in file order, with full paths rather than a tree.
struct Store {
  std::vector<Key> keys;
};


// Key paths compare without case and without leading, trailing or doubled backslashes.
std::string CanonicalKey(std::string_view path) {
  std::string out;
  bool sep = false;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      // A separator is only remembered here and written before the next ordinary character, which
      // drops leading, trailing and doubled ones: "\A\\B/" becomes "A\B". Forward slashes count as
      // separators too, and letter case is kept.
      sep = !out.empty();
      continue;
    }
    if (sep) out.push_back('\\');
    sep = false;
    out.push_back(c);
  }
  return out;
}

// Key paths are written into the file as they stand (one line in brackets), so a control byte
// in one would break the file for good; such a name is refused instead.
bool WritableKeyPath(std::string_view path) {
  // A path made of nothing but separators has no name left and is refused.
  if (CanonicalKey(path).empty()) return false;
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Far beyond what settings need; a larger file is damaged, not read into memory.
constexpr size_t kMaxFileBytes = size_t{16} << 20;

// A carriage return is removed only at the end, so files saved with CRLF line ends still parse.
std::string_view TrimBlank(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted string starting at s[0] == '"'; advances s past the closing quote.
std::optional<std::string> ParseQuoted(std::string_view& s) {
  // The view is advanced only on success; after a failure the caller still has the original text.
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  size_t i = 1;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\') {
      if (i + 1 >= s.size()) return std::nullopt;
      const char e = s[i + 1];
      if (e == '\\' || e == '"') {
        out.push_back(e);
        i += 2;
      } else if (e == 'n') {
        out.push_back('\n');
        i += 2;
      } else if (e == 'x' && i + 3 < s.size() && HexDigit(s[i + 2]) >= 0 && HexDigit(s[i + 3]) >= 0) {
        out.push_back(static_cast<char>(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3])));
        i += 4;
      } else {
        // An unknown escape is an error rather than literal text, which makes Load reject the
        // whole file.
        return std::nullopt;
      }
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return std::nullopt;
}

// The inverse of ParseQuoted: each escape written here must be one it understands.
std::string Quote(std::string_view s) {
  static const char* hex = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : s) {
    // Bytes from 0x80 up may be negative as plain char, which would break the range tests and the
    // index into the digit table.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\' || c == '"') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7F) {  // the file stays plain ASCII whatever the code page
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
  return out;
}

// Missing lets a writer start from an empty store, while Unreadable must stop it.
enum class LoadResult { Ok, Missing, Unreadable };

// Strict by design of its results: one malformed line makes the whole load Unreadable. The store
// may then be partly filled, so callers use it only after Ok or Missing.
LoadResult Load(const std::string& path, Store& store) {
  store.keys.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file or parent folder is the normal state before the first write; other errors,
    // such as denied permission, mean that data may exist.
    return errno == ENOENT || errno == ENOTDIR ? LoadResult::Missing : LoadResult::Unreadable;
  }
  std::string content;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return LoadResult::Unreadable;
    }
    if (n == 0) break;
    content.append(buf, static_cast<size_t>(n));
    // Checked after each block, so at most one buffer beyond the limit is held in memory.
    if (content.size() > kMaxFileBytes) {
      close(fd);
      return LoadResult::Unreadable;
    }
  }
  close(fd);
  std::string_view rest(content);
  Key* current = nullptr;
  while (!rest.empty()) {
    const size_t eol = rest.find('\n');
    std::string_view line = TrimBlank(rest.substr(0, eol));
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return LoadResult::Unreadable;
      // Only the outer brackets are removed, so a key path may itself contain a closing bracket.
      std::string_view name = line.substr(1, line.size() - 2);
      if (name.size() < kRoot.size() || !EqualsNoCase(name.substr(0, kRoot.size()), kRoot)) {
        return LoadResult::Unreadable;
      }
      store.keys.push_back(Key{CanonicalKey(name.substr(kRoot.size())), {}});
      // Adding a key can move the vector's elements, so the pointer is taken afresh after each
      // one. It stays valid while values are added, since those grow a different vector.
      current = &store.keys.back();
      continue;
    }
    // A value line before the first key header has no owner and makes the file invalid.
    if (!current) return LoadResult::Unreadable;
    auto name = ParseQuoted(line);
    if (!name) return LoadResult::Unreadable;
    line = TrimBlank(line);
    if (line.empty() || line.front() != '=') return LoadResult::Unreadable;
    line = TrimBlank(line.substr(1));
    Value v;
    v.name = *name;
    if (!line.empty() && line.front() == '"') {
      auto s = ParseQuoted(line);
      // Nothing but blanks may follow the closing quote.
      if (!s || !TrimBlank(line).empty()) return LoadResult::Unreadable;
      v.bytes = *s;
    } else if (line.substr(0, 4) == "hex:") {
      v.binary = true;
      line.remove_prefix(4);
      // Reads pairs of digits separated by commas: "hex:10,00" gives the bytes 16 and 0. "hex:"
      // alone is a valid empty value, and a comma after the last pair is accepted.
      while (!line.empty()) {
        line = TrimBlank(line);
        if (line.size() < 2 || HexDigit(line[0]) < 0 || HexDigit(line[1]) < 0) return LoadResult::Unreadable;
        v.bytes.push_back(static_cast<char>(HexDigit(line[0]) * 16 + HexDigit(line[1])));
        line.remove_prefix(2);
        line = TrimBlank(line);
        if (!line.empty()) {
          if (line.front() != ',') return LoadResult::Unreadable;
          line.remove_prefix(1);
        }
      }
    } else {
      return LoadResult::Unreadable;
    }
    current->values.push_back(std::move(v));
  }
  return LoadResult::Ok;
}

// Writes keys and values in stored order. Load does not keep comment lines, so any added by hand
// disappear at the next write.
std::string Serialize(const Store& store) {
  static const char* hex = "0123456789abcdef";
  std::string out = "# quorvane registry (HKEY_CURRENT_USER). Strings: \"...\", bytes: hex:..\n";
  for (const auto& k : store.keys) {
    out += "\n[";
    out += kRoot;
    out += k.path;
    out += "]\n";
    for (const auto& v : k.values) {
      out += Quote(v.name);
      out += '=';
      if (v.binary) {
        out += "hex:";
        for (size_t i = 0; i < v.bytes.size(); ++i) {
          const auto c = static_cast<unsigned char>(v.bytes[i]);
          if (i) out.push_back(',');
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 15]);
        }
      } else {
        out += Quote(v.bytes);
      }
      out.push_back('\n');
    }
  }
  return out;
}

bool MakeFolders(const std::string& path) {
  // Starts at 1 to skip the root slash: "/a/b/f.txt" creates "/a" and "/a/b", but not the file.
  // Folders that already exist are accepted, and new ones are open to the owner only.
  for (size_t pos = 1; (pos = path.find('/', pos)) != std::string::npos; ++pos) {
    const std::string dir = path.substr(0, pos);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // A write may take only part of the data, so the loop continues from the bytes already done
    // and repeats interrupted calls.
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Temporary file beside the target, flushed to disk, then renamed over it: readers see the old
// file or the new one, never a part.
bool Save(const std::string& path, const Store& store) {
  if (!MakeFolders(path)) return false;
  // Same folder means same file system, which rename needs to replace the target in one step.
  // mkstemp overwrites the six X characters in place, so tmp then holds the real name.
  std::string tmp = path + ".tmp-XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  // Flushed before the rename, so the new name cannot end up pointing at data that has not reached
  // the disk.
  const bool ok = WriteAll(fd, Serialize(store)) && fsync(fd) == 0;
  // close comes first in the condition so that the descriptor is released on every path; rename
  // runs only if writing, flushing and closing all succeeded.
  if (close(fd) != 0 || !ok || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  SyncFolderOfNative(path);
  return true;
}

// Returns the first match, or null. The pointer leads into the vector and is valid only until keys
// are added or removed. Stored paths are already canonical, so only the wanted one is converted.
Key* FindKey(Store& s, const std::string& keyPath) {
  const std::string want = CanonicalKey(keyPath);
  for (auto& k : s.keys) {
    if (EqualsNoCaseCp932(k.path, want)) return &k;
  }
  return nullptr;
}

Value* FindValue(Key& k, const std::string& name) {
  for (auto& v : k.values) {
    if (EqualsNoCaseCp932(v.name, name)) return &v;
  }
  return nullptr;
}

// Type is checked before size, and out is left untouched unless the result is Ok. A value of
// exactly maxBytes still fits.
RegStatus Get(const std::string& file, const std::string& keyPath, const std::string& name, bool binary,
              size_t maxBytes, std::string& out) {
  Store s;
  switch (Load(file, s)) {
    case LoadResult::Missing: return RegStatus::Absent;
    case LoadResult::Unreadable: return RegStatus::Unreadable;
    case LoadResult::Ok: break;
  }
  Key* k = FindKey(s, keyPath);
  if (!k) return RegStatus::Absent;
  Value* v = FindValue(*k, name);
  if (!v) return RegStatus::Absent;
  if (v->binary != binary) return RegStatus::WrongType;
  if (v->bytes.size() > maxBytes) return RegStatus::MoreData;
  out = v->bytes;
  return RegStatus::Ok;
}

// Replaces a value or adds it, then saves the whole store. With createKey false, an absent key
// gives false and nothing is written.
bool Put(const std::string& file, const std::string& keyPath, const std::string& name, bool binary,
         std::string bytes, bool createKey) {
  if (!WritableKeyPath(keyPath)) return false;
  Store s;
  if (Load(file, s) == LoadResult::Unreadable) return false;  // never overwrite what we cannot read
  Key* k = FindKey(s, keyPath);
  if (!k) {
    if (!createKey) return false;
    s.keys.push_back(Key{CanonicalKey(keyPath), {}});
    k = &s.keys.back();
  }
  if (Value* v = FindValue(*k, name)) {
    // An existing value takes the new type as well, but keeps its place and the spelling of its
    // name.
    v->binary = binary;
    v->bytes = std::move(bytes);
  } else {
    k->values.push_back(Value{name, binary, std::move(bytes)});
  }
  return Save(file, s);
}

}  // namespace

RegistryStore::RegistryStore() : path_(DefaultPath()) {}
RegistryStore::RegistryStore(std::string filePath) : path_(std::move(filePath)) {}

std::string RegistryStore::DefaultPath() {
  if (const char* p = std::getenv("QV_REGISTRY_FILE"); p && *p) return p;
  std::string base;
  // Only an absolute path is accepted; a relative or empty one falls through to the home folder.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.config";
  } else {
    base = "/tmp";
  }
  return base + "/quorvane/registry.txt";
}

RegStatus RegistryStore::OpenKey(const std::string& keyPath) const {
  Store s;
  switch (Load(path_, s)) {
    case LoadResult::Missing: return RegStatus::Absent;
    case LoadResult::Unreadable: return RegStatus::Unreadable;
    case LoadResult::Ok: break;
  }
  return FindKey(s, keyPath) ? RegStatus::Ok : RegStatus::Absent;
}

// An unreadable store also gives false here; OpenKey tells the two cases apart.
bool RegistryStore::KeyExists(const std::string& keyPath) const { return OpenKey(keyPath) == RegStatus::Ok; }

bool RegistryStore::CreateKey(const std::string& keyPath) {
  if (!WritableKeyPath(keyPath)) return false;
  Store s;
  if (Load(path_, s) == LoadResult::Unreadable) return false;
  // An existing key counts as success without rewriting the file.
  if (FindKey(s, keyPath)) return true;
  s.keys.push_back(Key{CanonicalKey(keyPath), {}});
  return Save(path_, s);
}

// Fails when the file or the key is missing. Only the entry with this path is removed; keys below
// it are separate entries and stay.
bool RegistryStore::DeleteKey(const std::string& keyPath) {
  Store s;
  if (Load(path_, s) != LoadResult::Ok) return false;
  Key* k = FindKey(s, keyPath);
  if (!k) return false;
  // The pointer's distance from the start of the array gives the index of the element to erase.
  s.keys.erase(s.keys.begin() + (k - s.keys.data()));
  return Save(path_, s);
}

RegStatus RegistryStore::ReadString(const std::string& keyPath, const std::string& name, size_t maxBytes,
                                    std::string& out) const {
  return Get(path_, keyPath, name, false, maxBytes, out);
}

RegStatus RegistryStore::ReadBinary(const std::string& keyPath, const std::string& name, size_t maxBytes,
                                    std::vector<uint8_t>& out) const {
  std::string bytes;
  const RegStatus st = Get(path_, keyPath, name, true, maxBytes, bytes);
  // The caller's vector is replaced only on success, so it keeps its former content after any
  // other status.
  if (st == RegStatus::Ok) out.assign(bytes.begin(), bytes.end());
  return st;
}

bool RegistryStore::WriteString(const std::string& keyPath, const std::string& name, const std::string& value,
                                bool createKey) {
  return Put(path_, keyPath, name, false, value, createKey);
}

bool RegistryStore::WriteBinary(const std::string& keyPath, const std::string& name, const uint8_t* data,
                                size_t size, bool createKey) {
  std::string bytes;
  // Null data or a zero size stores an empty binary value, which is still present and differs from
  // an absent one.
  if (data && size) bytes.assign(reinterpret_cast<const char*>(data), size);
  return Put(path_, keyPath, name, true, std::move(bytes), createKey);
}

// A key left without values stays in the file as a bare header, so KeyExists still finds it.
bool RegistryStore::DeleteValue(const std::string& keyPath, const std::string& name) {
  Store s;
  if (Load(path_, s) != LoadResult::Ok) return false;
  Key* k = FindKey(s, keyPath);
  if (!k) return false;
  Value* v = FindValue(*k, name);
  if (!v) return false;
  k->values.erase(k->values.begin() + (v - k->values.data()));
  return Save(path_, s);
}

}  // namespace plat
