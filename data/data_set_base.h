#pragma once
// A data set: a named, ordered set of members found from a base path and its numbered siblings
// (GGD, GGD1, GGD2, ... up to GGD9999), each a folder or a pack file, plus an optional memory
// cache of whole entries as the last member. Lookups ask the members from the last down to the
// first, so the cache answers first, then the highest-numbered member: later members override
// earlier ones. Everything is read-only.
//
// A set has at most one current entry at a time: Find, OpenFile and LoadWhole replace it,
// Release ends it. Handles from OpenHandle live on their own.
//
// Entry names come from scripts and data files; a name with a path separator or ".." is refused
// (found nowhere). Used on the UI thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_source.h"
#include "data/entry_file.h"
#include "platform/files.h"

class CDataSetBase {
 public:
  // Members counted at most (the base and 1..9999).
  static constexpr uint32_t kMaxFileMembers = 10000;

  CDataSetBase();
  virtual ~CDataSetBase();
  CDataSetBase(const CDataSetBase&) = delete;
  CDataSetBase& operator=(const CDataSetBase&) = delete;

  // Builds the members from base (a Windows-style path such as ".\GGD"). cacheCapacity > 0 adds a
  // cache of that many entries. sequentialHint asks for sequential-scan reading of every file a
  // member opens for an entry. False (and the set empty) when the base is missing or any member
  // cannot be opened.
  bool Open(std::string_view base, int32_t cacheCapacity, bool sequentialHint);
  // Releases the current entry and the whole-entry buffer and closes every member.
  void Close();

  // Selects the entry for Size, Seek and Read. With a cache, an entry found in a file member is
  // copied into the cache and read from there.
  bool Find(std::string_view name);
  // A new handle of the caller's, positioned at the entry's start, for readers that stream on
  // their own; the caller takes the entry's size from Size and closes the handle. Never from the
  // cache. A closed handle when not found.
  plat::FileHandle OpenHandle(std::string_view name);
  // A readable file object over the entry, owned by the set and valid until Release (or the next
  // OpenFile, Find or LoadWhole). Null when not found. Nothing is added to the cache.
  CEntryFile* OpenFile(std::string_view name);
  // The whole entry in memory (size set to its length), or null (size 0) when it is missing or
  // cannot be read whole. The bytes stay valid until the next LoadWhole or FreeWhole, even when
  // they are the cache's copy and the cache evicts it meanwhile. The caller never frees them.
  const uint8_t* LoadWhole(std::string_view name, uint32_t& size);
  // Ends the current entry: closes the file object, detaches the memory file, deselects.
  void Release();
  // Lets go of the LoadWhole bytes, then Release.
  void FreeWhole();

  // Size of the selected entry (0 without one).
  uint32_t Size() const;
  // Sets the reading position to offset bytes from the selected entry's start, in every kind of
  // member (kept inside the entry).
  void Seek(int64_t offset);
  // Reads up to n bytes of the selected entry and advances; returns the bytes read.
  size_t Read(void* buffer, size_t n);

  bool IsOpen() const { return !m_members.empty(); }
  // Members including the cache.
  uint32_t MemberCount() const { return static_cast<uint32_t>(m_members.size()); }
  DataSourceKind MemberKind(uint32_t index) const;
  bool HasCache() const { return m_hasCache; }
  // The member that holds the current entry, or null.
  const CDataSource* SelectedMember() const { return m_selected; }

 private:
  std::unique_ptr<CEntryFile> m_pFile;     // file object over a handle (OpenFile)
  std::unique_ptr<CEntryFile> m_pMemFile;  // memory file over a cache node (OpenFile)
  std::vector<std::unique_ptr<CDataSource>> m_members;
  CDataSource* m_selected = nullptr;
  EntryBytes m_whole;                      // what LoadWhole handed out
  bool m_hasCache = false;
};
