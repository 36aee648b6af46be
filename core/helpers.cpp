/*
 * Copies and clears bytes, classifies code page 932 bytes, and completes file names and folder
 * paths. Text is walked by adding CharWidthAt's result to the position, as AppendBackslash does to
 * tell a real backslash from a trail byte. The width lookup sets the code page marker, and
 * AppendBackslash clears it after its scan.
 */
#include "core/helpers.h"

#include <cstring>

// A zero length skips memcpy, which must not be given null pointers even then.
void CopyBytes(void* destination, const void* source, size_t length) {
  if (length) std::memcpy(destination, source, length);
}

void ZeroBytes(void* destination, size_t length) {
  if (length) std::memset(destination, 0, length);
}

// The lead and trail ranges of code page 932 as the C run-time's multibyte table gives them.
bool IsCp932LeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsCp932TrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

namespace {
// Only a marker: the tables above do not depend on a locale, so nothing is really switched.
bool g_codePage932 = false;
}  // namespace

void SwitchToCodePage932() { g_codePage932 = true; }
void RestoreCodePage() { g_codePage932 = false; }
bool CodePage932Active() { return g_codePage932; }

int CharWidthAt(const char* text, size_t available) {
  if (!g_codePage932) SwitchToCodePage932();
  if (!text || available < 2) return 1;
  const uint8_t lead = static_cast<uint8_t>(text[0]);
  const uint8_t trail = static_cast<uint8_t>(text[1]);
  // The pair 0x83 0x5C gives 2, so its 0x5C is not taken for a backslash; 0x83 0x20 gives 1.
  return IsCp932LeadByte(lead) && trail != 0 && IsCp932TrailByte(trail) ? 2 : 1;
}

int CharWidthAt(const std::string& text, size_t pos) {
  if (pos >= text.size()) return 1;
  return CharWidthAt(text.data() + pos, text.size() - pos);
}

bool HasExtension(const char* name) {
  if (!name) return false;
  // A dot in a folder part of the name counts too.
  for (size_t i = 0; i < 260 && name[i]; ++i)
    if (name[i] == '.') return true;
  return false;
}

bool HasExtension(const std::string& name) {
  const size_t n = name.size() < 260 ? name.size() : 260;
  for (size_t i = 0; i < n && name[i]; ++i)
    if (name[i] == '.') return true;
  return false;
}

void AddDefaultExtension(std::string& name, const std::string& extension) {
  if (!HasExtension(name)) name += extension;
}

bool AddDefaultExtension(char* name, size_t size, const char* extension) {
  if (!name || !extension || size == 0) return false;
  const size_t have = strnlen(name, size);
  if (have >= size) return false;  // not terminated inside its buffer
  if (HasExtension(name)) return true;
  const size_t add = std::strlen(extension);
  // The 1 is for the NUL: an 8-byte name plus ".ogg" needs a size of 13.
  if (have + add + 1 > size) return false;
  std::memcpy(name + have, extension, add + 1);
  return true;
}

void AppendBackslash(std::string& path) {
  // Stays false for an empty path, which therefore becomes a single backslash.
  bool lastIsBackslash = false;
  for (size_t i = 0; i < path.size();) {
    const int w = CharWidthAt(path, i);
    lastIsBackslash = (w == 1 && path[i] == '\\');
    i += static_cast<size_t>(w);
  }
  RestoreCodePage();
  if (!lastIsBackslash) path += '\\';
}
