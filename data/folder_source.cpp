/*
 * Turns an entry name into a file under m_path and reads it by explicit position. Find keeps the
 * opened file in m_file for Seek and Read, while OpenHandle gives it away and keeps only the size.
 * Both drop the earlier selection first, so a failed lookup leaves nothing selected.
 */
#include "data/folder_source.h"

#include <vector>

#include "data/pack_entry.h"

// Succeeds without looking at the path; a missing folder shows only when a lookup finds no file.
bool CFolderSource::Open(std::string_view path, bool sequentialHint) {
  Close();
  m_path.assign(path);
  m_sequentialHint = sequentialHint;
  return true;
}

void CFolderSource::Close() { Deselect(); }

plat::FileHandle CFolderSource::Lookup(std::string_view name, uint32_t& size) const {
  size = 0;
  if (!plat::IsSafeEntryName(name)) return {};
  std::string file = m_path + "\\";
  if (NameHasExtension(name)) {
    file.append(name);
  } else {
    std::string pattern = file;
    pattern.append(name).append(".*");
    std::vector<plat::FoundFile> found = plat::FindFiles(pattern);
    // Only the first match counts: if it is a folder, the name is not found even when a file
    // follows.
    if (found.empty() || found.front().isFolder) return {};
    file += found.front().name;
  }
  plat::FileHandle h =
      plat::FileHandle::OpenRead(file, m_sequentialHint ? plat::AccessHint::Sequential : plat::AccessHint::Random);
  if (!h) return h;
  int64_t length = h.Size();
  // Entry sizes are 32-bit throughout the engine.
  if (length < 0 || length > static_cast<int64_t>(UINT32_MAX)) return {};
  size = static_cast<uint32_t>(length);
  return h;
}

bool CFolderSource::Find(std::string_view name) {
  Deselect();
  m_file = Lookup(name, m_size);
  return m_file.IsOpen();
}

plat::FileHandle CFolderSource::OpenHandle(std::string_view name) {
  Deselect();
  uint32_t size = 0;
  plat::FileHandle h = Lookup(name, size);
  // The caller asks the set for the size next.
  if (h) m_size = size;
  return h;
}

void CFolderSource::Deselect() {
  m_file.Close();
  m_size = 0;
  m_position = 0;
}

void CFolderSource::Seek(int64_t offset) {
  if (offset < 0) offset = 0;
  // With a size of 100, offset 250 becomes 100, so the subtraction in Read cannot wrap.
  m_position = static_cast<uint64_t>(offset) > m_size ? m_size : static_cast<uint64_t>(offset);
}

size_t CFolderSource::Read(void* buffer, size_t n) {
  if (!m_file || n == 0) return 0;
  uint64_t left = m_size - m_position;
  if (n > left) n = static_cast<size_t>(left);
  int64_t r = m_file.ReadAt(m_position, buffer, n);
  if (r <= 0) return 0;
  m_position += static_cast<uint64_t>(r);
  return static_cast<size_t>(r);
}
