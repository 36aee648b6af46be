/*
 * Builds the member list in Open and leaves it unchanged until Close, so the raw pointer
 * m_selected stays valid between lookups. A lookup walks the list backwards and records the member
 * that answered; Size, Seek and Read then forward to it. Find may move the selection on to the
 * cache after copying the entry there, and LoadWhole builds on Find, sharing the cached bytes or
 * reading its own copy. OpenFile does its own walk and wraps a handle or cached bytes in one of
 * two reusable file objects.
 */
#include "data/data_set_base.h"

#include "data/data_set_probe.h"
#include "data/folder_source.h"
#include "data/memory_cache_source.h"
#include "data/mpx_pack_source.h"
#include "data/pack_source.h"

namespace {

std::unique_ptr<CDataSource> MakeSource(DataSourceKind kind) {
  switch (kind) {
    case DataSourceKind::Folder:
      return std::make_unique<CFolderSource>();
    case DataSourceKind::Pack:
      return std::make_unique<CPackSource>();
    case DataSourceKind::MpxPack:
      return std::make_unique<CMpxPackSource>();
    case DataSourceKind::MemoryCache:
      return std::make_unique<CMemoryCacheSource>();
    case DataSourceKind::Missing:
      break;
  }
  return nullptr;
}

// LoadWhole's answer for an empty entry: a valid pointer to no bytes.
const uint8_t kNoBytes[1] = {0};

}  // namespace

CDataSetBase::CDataSetBase() = default;

CDataSetBase::~CDataSetBase() { Close(); }

bool CDataSetBase::Open(std::string_view base, int32_t cacheCapacity, bool sequentialHint) {
  Close();
  uint32_t count = CountNumberedFiles(base);
  if (count == 0) return false;
  m_hasCache = cacheCapacity > 0;
  m_members.reserve(count + (m_hasCache ? 1 : 0));
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<CDataSource> member = MakeSource(ProbeDataSource(base, i));
    // A path that was counted can still probe as Missing, for example a file that exists but
    // cannot be opened; MakeSource then gives null and the whole set fails.
    if (!member || !member->Open(MemberPath(base, i), sequentialHint)) {
      Close();
      return false;
    }
    m_members.push_back(std::move(member));
  }
  if (m_hasCache) {
    auto cache = std::make_unique<CMemoryCacheSource>();
    cache->Open({}, sequentialHint);
    cache->SetCapacity(cacheCapacity);
    // The cache has to go in last: the backward walks ask it first, and Find takes
    // m_members.back() for it whenever m_hasCache is set.
    m_members.push_back(std::move(cache));
  }
  return true;
}

void CDataSetBase::Close() {
  // Must come before m_members.clear(), since Release still calls through m_selected into one of
  // the members.
  Release();
  FreeWhole();
  for (std::unique_ptr<CDataSource>& m : m_members) m->Close();
  m_members.clear();
  m_selected = nullptr;
  m_hasCache = false;
}

bool CDataSetBase::Find(std::string_view name) {
  if (m_members.empty()) return false;
  Release();
  if (!plat::IsSafeEntryName(name)) return false;
  for (size_t i = m_members.size(); i-- > 0;) {
    if (m_members[i]->Find(name)) {
      m_selected = m_members[i].get();
      break;
    }
  }
  if (!m_selected) return false;
  if (m_hasCache && m_selected != m_members.back().get()) {
    CDataSource* cache = m_members.back().get();
    // When the copy fails, the file member stays selected and reads go on from its file.
    if (cache->AddToCache(name, *m_selected)) {
      // The copy answers from now on; the file member lets go of its file.
      m_selected->Deselect();
      m_selected = cache;
    }
  }
  return true;
}

plat::FileHandle CDataSetBase::OpenHandle(std::string_view name) {
  if (!plat::IsSafeEntryName(name)) return {};
  for (size_t i = m_members.size(); i-- > 0;) {
    // The cache gives a closed handle here, so the walk passes on to the file members.
    plat::FileHandle h = m_members[i]->OpenHandle(name);
    if (h) {
      m_selected = m_members[i].get();
      return h;
    }
  }
  return {};
}

CEntryFile* CDataSetBase::OpenFile(std::string_view name) {
  if (m_members.empty()) return nullptr;
  Release();
  if (!plat::IsSafeEntryName(name)) return nullptr;
  for (size_t i = m_members.size(); i-- > 0;) {
    CDataSource* m = m_members[i].get();
    if (m->Kind() == DataSourceKind::MemoryCache) {
      if (!m->Find(name)) continue;
      if (!m_pMemFile) m_pMemFile = std::make_unique<CEntryFile>();
      m_pMemFile->AttachMemory(m->CachedData());
      m_selected = m;
      return m_pMemFile.get();
    }
    plat::FileHandle h = m->OpenHandle(name);
    if (!h) continue;
    // The handle already stands at the entry, so Tell gives its offset in a pack and 0 for a loose
    // file; it must be asked before the handle is moved away.
    uint64_t start = h.Tell();
    if (!m_pFile) m_pFile = std::make_unique<CEntryFile>();
    m_pFile->AttachHandle(std::move(h), start, m->Size());
    m_selected = m;
    return m_pFile.get();
  }
  return nullptr;
}

const uint8_t* CDataSetBase::LoadWhole(std::string_view name, uint32_t& size) {
  FreeWhole();
  size = 0;
  if (!Find(name)) return nullptr;
  uint32_t length = Size();
  // Non-null when the cache holds the selection; sharing its buffer saves a second copy.
  EntryBytes bytes = m_selected->CachedData();
  if (!bytes) {
    std::shared_ptr<EntryBuffer> copy = EntryBuffer::Allocate(length);
    // A short read (a truncated file) is a failure, not a buffer with an unwritten tail.
    if (!copy || Read(copy->data(), length) != length) {
      Release();
      return nullptr;
    }
    bytes = std::move(copy);
  }
  m_whole = std::move(bytes);
  size = length;
  return m_whole->size() ? m_whole->data() : kNoBytes;
}

void CDataSetBase::Release() {
  // The file objects are kept for reuse; a pointer from an earlier OpenFile now sees an empty
  // file.
  if (m_pFile) m_pFile->Detach();
  if (m_pMemFile) m_pMemFile->Detach();
  if (m_selected) m_selected->Deselect();
  m_selected = nullptr;
}

void CDataSetBase::FreeWhole() {
  m_whole.reset();
  Release();
}

uint32_t CDataSetBase::Size() const { return m_selected ? m_selected->Size() : 0; }

void CDataSetBase::Seek(int64_t offset) {
  if (m_selected) m_selected->Seek(offset);
}

size_t CDataSetBase::Read(void* buffer, size_t n) { return m_selected ? m_selected->Read(buffer, n) : 0; }

DataSourceKind CDataSetBase::MemberKind(uint32_t index) const {
  return index < m_members.size() ? m_members[index]->Kind() : DataSourceKind::Missing;
}
