#pragma once
// What the two pack formats share: the pack file held open, the full-name and stem tables built
// once at open, the selected entry and a reading position inside it. The formats differ only in
// how the directory is read and how a name is searched.
//
// Every count, offset and size read from a pack is checked against the pack's length before it
// is kept: a pack whose directory does not fit, or whose entries point past the end, is refused
// as a whole (the set then fails to open, as it does for any unreadable member).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_source.h"
#include "data/pack_entry.h"
#include "platform/files.h"

class CPackSourceBase : public CDataSource {
 public:
  bool Open(std::string_view path, bool sequentialHint) override;
  void Close() override;
  bool Find(std::string_view name) override;
  plat::FileHandle OpenHandle(std::string_view name) override;
  void Deselect() override;
  uint32_t Size() const override;
  void Seek(int64_t offset) override;
  size_t Read(void* buffer, size_t n) override;
  uint32_t EntryOffset() const override;

  uint32_t EntryCount() const { return static_cast<uint32_t>(m_names.size()); }
  const std::vector<PackEntry>& FullNames() const { return m_names; }
  const std::vector<PackEntry>& Stems() const { return m_stems; }

 protected:
  // Reads and checks the directory of the open pack (fileSize bytes long) into entries, in the
  // pack's order. False refuses the pack; reason says why.
  virtual bool ReadDirectory(plat::FileHandle& pack, uint64_t fileSize, std::vector<PackEntry>& entries,
                             std::string& reason) = 0;
  // The index of the entry whose key (full name or stem) is key, or -1: the format's own search.
  virtual int64_t Search(const std::vector<PackKey>& keys, const PackKey& key) const = 0;

 private:
  // The answer of Search for every key the table holds, worked out once at open: a lookup then
  // costs one hash probe, and answers exactly what the format's own search answers (a key the
  // table does not hold is found by no search).
  PackKeyIndex IndexKeys(std::vector<PackKey> keys, const std::vector<PackEntry>& entries) const;

 private:
  // The span of the entry that name finds, or false.
  bool Lookup(std::string_view name, PackSpan& span);

  std::string m_path;        // as given
  std::string m_nativePath;  // as resolved, for further handles
  plat::FileHandle m_pack;
  std::vector<PackEntry> m_names;
  std::vector<PackEntry> m_stems;
  PackKeyIndex m_nameIndex;
  PackKeyIndex m_stemIndex;
  PackSpan m_selected;  // zero without a selection
  bool m_hasSelection = false;
  size_t m_next = 0;        // the entry after the last one found: where the next lookup looks first
  uint64_t m_position = 0;  // inside the selected entry
  bool m_sequentialHint = false;
};
