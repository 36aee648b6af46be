#include "data/pack_source_base.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

bool CPackSourceBase::Open(std::string_view path, bool sequentialHint) {
  Close();
  std::optional<std::string> native = plat::ResolvePath(path);
  if (!native) return false;
  // The pack's own handle reads directories and entries all over the file: no advice.
  plat::FileHandle pack = plat::FileHandle::OpenReadNative(*native, plat::AccessHint::Normal);
  if (!pack) return false;
  int64_t size = pack.Size();
  if (size < 0) return false;
  std::vector<PackEntry> entries, stems;
  PackKeyIndex nameIndex, stemIndex;
  // A directory of millions of entries that fits its file may still not fit in memory: refused
  // like any other pack that cannot be read.
  try {
    std::string reason;
    if (!ReadDirectory(pack, static_cast<uint64_t>(size), entries, reason)) {
      std::fprintf(stderr, "quorvane: pack %s refused: %s\n", native->c_str(), reason.c_str());
      return false;
    }
    // Entries are numbered with 32-bit signed indexes in the lookup tables.
    if (entries.size() > static_cast<size_t>(INT32_MAX)) {
      std::fprintf(stderr, "quorvane: pack %s refused: too many entries\n", native->c_str());
      return false;
    }
    stems = entries;
    std::vector<PackKey> nameKeys, stemKeys;
    nameKeys.reserve(entries.size());
    stemKeys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      char cut[PackEntry::kNameBytes + 1];
      CopyStem(cut, entries[i].name, PackEntry::kNameBytes);
      std::memset(stems[i].name, 0, sizeof stems[i].name);
      std::memcpy(stems[i].name, cut, std::strlen(cut));
      nameKeys.push_back(PackKey::Of(entries[i].Name()));
      stemKeys.push_back(PackKey::Of(stems[i].Name()));
    }
    nameIndex = IndexKeys(std::move(nameKeys), entries);
    stemIndex = IndexKeys(std::move(stemKeys), entries);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "quorvane: pack %s refused: not enough memory for its directory\n", native->c_str());
    return false;
  }
  m_nameIndex = std::move(nameIndex);
  m_stemIndex = std::move(stemIndex);
  m_path.assign(path);
  m_nativePath = std::move(*native);
  m_pack = std::move(pack);
  m_names = std::move(entries);
  m_stems = std::move(stems);
  m_sequentialHint = sequentialHint;
  return true;
}

void CPackSourceBase::Close() {
  Deselect();
  m_names.clear();
  m_names.shrink_to_fit();
  m_stems.clear();
  m_stems.shrink_to_fit();
  m_nameIndex.Clear();
  m_stemIndex.Clear();
  m_next = 0;
  m_pack.Close();
  m_path.clear();
  m_nativePath.clear();
}

bool CPackSourceBase::Lookup(std::string_view name, PackSpan& span) {
  // No stored name is longer than 12 bytes.
  if (name.size() > PackEntry::kNameBytes) return false;
  PackKey key = PackKey::Of(name);
  const PackKeyIndex& index = key.HasDot() ? m_nameIndex : m_stemIndex;
  // Answers index the full-name table: the stem table keeps the pack's order.
  int32_t i = index.Find(key, m_next, span);
  if (i < 0) return false;
  m_next = static_cast<size_t>(i) + 1;
  return true;
}

PackKeyIndex CPackSourceBase::IndexKeys(std::vector<PackKey> keys, const std::vector<PackEntry>& entries) const {
  std::vector<int32_t> answers(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    // An index-order search answers a key's first occurrence, which the index keeps for equal
    // keys anyway; spare the scan. Only the binary search needs asking.
    int64_t at = Kind() == DataSourceKind::Pack ? static_cast<int64_t>(i) : Search(keys, keys[i]);
    answers[i] = static_cast<int32_t>(at);
  }
  PackKeyIndex index;
  index.Build(std::move(keys), answers, entries);
  return index;
}

bool CPackSourceBase::Find(std::string_view name) {
  CPackSourceBase::Deselect();
  m_hasSelection = Lookup(name, m_selected);
  if (!m_hasSelection) m_selected = {};
  return m_hasSelection;
}

plat::FileHandle CPackSourceBase::OpenHandle(std::string_view name) {
  Deselect();
  PackSpan span;
  if (!Lookup(name, span)) return {};
  plat::FileHandle h = plat::FileHandle::OpenReadNative(
      m_nativePath, m_sequentialHint ? plat::AccessHint::Sequential : plat::AccessHint::Random);
  if (!h) return h;
  h.Seek(span.offset);
  m_selected = span;
  m_hasSelection = true;
  return h;
}

void CPackSourceBase::Deselect() {
  m_selected = {};
  m_hasSelection = false;
  m_position = 0;
}

uint32_t CPackSourceBase::Size() const { return m_selected.size; }

void CPackSourceBase::Seek(int64_t offset) {
  if (!m_hasSelection) return;
  if (offset < 0) offset = 0;
  m_position = static_cast<uint64_t>(offset) > m_selected.size ? m_selected.size : static_cast<uint64_t>(offset);
}

size_t CPackSourceBase::Read(void* buffer, size_t n) {
  if (!m_hasSelection || n == 0) return 0;
  uint64_t left = m_selected.size - m_position;
  if (n > left) n = static_cast<size_t>(left);
  int64_t r = m_pack.ReadAt(m_selected.offset + m_position, buffer, n);
  if (r <= 0) return 0;
  m_position += static_cast<uint64_t>(r);
  return static_cast<size_t>(r);
}

uint32_t CPackSourceBase::EntryOffset() const { return m_selected.offset; }
