/*
 * Keeps the entries in a list whose front is the most recently used one. Find moves a hit to the
 * front and AddToCache puts a new node there, so eviction from the back takes the entry unused
 * longest. m_selected points into the list, which works because list nodes keep their address when
 * others are moved or erased.
 */
#include "data/memory_cache_source.h"

#include <cstring>

#include "platform/files.h"

bool CMemoryCacheSource::Open(std::string_view, bool) {
  Close();
  return true;
}

void CMemoryCacheSource::Close() {
  m_selected = nullptr;
  m_nodes.clear();
}

bool CMemoryCacheSource::Find(std::string_view name) {
  Deselect();
  for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it) {
    if (!plat::EqualsNoCaseCp932(it->name, name)) continue;
    // splice keeps the list whole whatever the node's place, a lone node included.
    m_nodes.splice(m_nodes.begin(), m_nodes, it);
    m_selected = &m_nodes.front();
    // The node remembers its position from an earlier use, so it is rewound.
    m_selected->readPosition = 0;
    return true;
  }
  return false;
}

bool CMemoryCacheSource::AddToCache(std::string_view name, CDataSource& source) {
  if (m_capacity <= 0) return false;
  uint32_t size = source.Size();
  std::shared_ptr<EntryBuffer> bytes = EntryBuffer::Allocate(size);
  if (!bytes) return false;
  source.Seek(0);
  // A short read (a file cut while the game runs) keeps nothing: the member answers instead.
  if (source.Read(bytes->data(), size) != size) {
    // Back to the start, as the caller goes on reading from source itself.
    source.Seek(0);
    return false;
  }
  CacheNode node;
  node.name.assign(name.substr(0, CacheNode::kMaxNameBytes));
  node.data = std::move(bytes);
  node.size = size;
  m_nodes.push_front(std::move(node));
  // Capacity is at least 1 here, so eviction never reaches this node: with capacity 2, a third
  // entry pushes out only the oldest.
  m_selected = &m_nodes.front();
  while (static_cast<int64_t>(m_nodes.size()) > m_capacity) m_nodes.pop_back();
  return true;
}

void CMemoryCacheSource::Seek(int64_t offset) {
  if (!m_selected) return;
  if (offset < 0) offset = 0;
  m_selected->readPosition =
      static_cast<uint64_t>(offset) > m_selected->size ? m_selected->size : static_cast<uint32_t>(offset);
}

size_t CMemoryCacheSource::Read(void* buffer, size_t n) {
  if (!m_selected) return 0;
  size_t left = m_selected->size - m_selected->readPosition;
  if (n > left) n = left;
  if (n) std::memcpy(buffer, m_selected->data->data() + m_selected->readPosition, n);
  m_selected->readPosition += static_cast<uint32_t>(n);
  return n;
}

std::list<std::string> CMemoryCacheSource::NamesByUse() const {
  std::list<std::string> names;
  for (const CacheNode& n : m_nodes) names.push_back(n.name);
  return names;
}
