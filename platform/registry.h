#pragma once
// The registry stand-in: the user's keys (HKEY_CURRENT_USER\SOFTWARE\<company>\<key>) in one
// human-readable text file.
//
// The file lives at $QV_REGISTRY_FILE when that is set, else $XDG_CONFIG_HOME/quorvane/registry.txt
// (default ~/.config/quorvane/registry.txt). Its format is that of a registry export:
//
//   [HKEY_CURRENT_USER\SOFTWARE\Company\Game]
//   "DataDir"="/home/me/game/data/"
//   "WndPos"=hex:10,00,00,00,20,00,00,00
//
// String values are bytes (the engine's code page 932), with \\ and \" escaped and control bytes
// and bytes from 0x7F up written as \xHH, so the text stays plain ASCII that no editor can
// re-encode (key paths are written as they are). Key and value names match without regard to
// ASCII case. Every write rewrites the file atomically (temporary file, fsync, rename), so a crash
// leaves the old file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class RegStatus {
  Ok,
  Absent,      // the key or the value does not exist
  Unreadable,  // the store exists but cannot be read or is damaged
  WrongType,   // the value exists with another type
  MoreData,    // the value is larger than the caller allows
};

class RegistryStore {
 public:
  // The store at the default place (see above).
  RegistryStore();
  explicit RegistryStore(std::string filePath);

  static std::string DefaultPath();
  const std::string& Path() const { return path_; }

  // keyPath below HKEY_CURRENT_USER, backslash-separated ("SOFTWARE\\Company\\Game").
  bool KeyExists(const std::string& keyPath) const;
  // Absent or Unreadable tell why a key cannot be opened; Ok when it exists.
  RegStatus OpenKey(const std::string& keyPath) const;
  bool CreateKey(const std::string& keyPath);
  bool DeleteKey(const std::string& keyPath);

  // maxBytes: the most bytes the caller takes (without a terminator); longer gives MoreData.
  RegStatus ReadString(const std::string& keyPath, const std::string& name, size_t maxBytes,
                       std::string& out) const;
  RegStatus ReadBinary(const std::string& keyPath, const std::string& name, size_t maxBytes,
                       std::vector<uint8_t>& out) const;

  // Writes a value. createKey false: only into an existing key (false when it is absent).
  bool WriteString(const std::string& keyPath, const std::string& name, const std::string& value,
                   bool createKey = false);
  bool WriteBinary(const std::string& keyPath, const std::string& name, const uint8_t* data, size_t size,
                   bool createKey = false);
  bool DeleteValue(const std::string& keyPath, const std::string& name);

 private:
  std::string path_;
};

}  // namespace plat
