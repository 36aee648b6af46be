/*
 * Allocates with non-throwing new, so a failed object or byte allocation comes back as null.
 */
#include "data/data_source.h"

#include <new>

std::shared_ptr<EntryBuffer> EntryBuffer::Allocate(size_t n) {
  std::shared_ptr<EntryBuffer> b(new (std::nothrow) EntryBuffer);
  if (!b) return nullptr;
  b->bytes_.reset(new (std::nothrow) uint8_t[n ? n : 1]);
  if (!b->bytes_) return nullptr;
  b->size_ = n;
  return b;
}
