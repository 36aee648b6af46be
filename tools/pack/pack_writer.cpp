/*
 * Builds a whole pack in memory and hands it back as bytes; a separate function saves bytes to
 * disk. Both layouts take the same steps: check the names, add up the final size in 64 bits
 * because offsets are stored in 32, then write a directory followed by the data. Offsets are
 * computed before any data is written, so the directory and data loops must walk the entries in
 * the same order. A failure returns false with a message in `error`, and the pack writers assign
 * `out` only once the pack is complete.
 */
#include "tools/pack/pack_writer.h"

#include <algorithm>
#include <fstream>

#include "core/byte_io.h"

namespace qvpack {
namespace {

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Compares unsigned bytes, so those from 0x80 up sort after ASCII. A name that is a prefix of the
// other comes first: "AB" before "abc".
int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(static_cast<unsigned char>(a[i])), y = Fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool CheckNames(const std::vector<PackInput>& entries, std::string& error) {
  for (const PackInput& e : entries) {
    if (e.name.empty() || e.name.size() > 12 || e.name.find('\0') != std::string::npos) {
      error = "entry name \"" + e.name + "\" must be 1 to 12 bytes";
      return false;
    }
  }
  return true;
}

bool CheckSize(uint64_t total, std::string& error) {
  if (total > UINT32_MAX) {
    error = "pack would be larger than 4 GB";
    return false;
  }
  return true;
}

}  // namespace

bool WriteOldPack(const std::vector<PackInput>& entries, std::vector<uint8_t>& out, std::string& error) {
  if (!CheckNames(entries, error)) return false;
  // The index length is a u16 count of bytes: 16 * 4095 = 65520 fits, but 16 * 4096 = 65536 would
  // wrap to 0.
  if (entries.size() > 4095) {
    error = "an older pack holds at most 4095 entries";
    return false;
  }
  uint64_t offset = 2 + 16 * entries.size();
  uint64_t total = offset;
  for (const PackInput& e : entries) total += e.bytes.size();
  if (!CheckSize(total, error)) return false;
  ByteWriter w;
  w.u16(static_cast<uint16_t>(16 * entries.size()));
  for (const PackInput& e : entries) {
    w.fixedName(e.name, 12);
    w.u32(static_cast<uint32_t>(offset));
    offset += e.bytes.size();
  }
  for (const PackInput& e : entries) w.bytes(e.bytes.data(), e.bytes.size());
  out = std::move(w.bytes());
  return true;
}

bool WriteMpxPack(const std::vector<PackInput>& entries, std::vector<uint8_t>& out, std::string& error) {
  if (!CheckNames(entries, error)) return false;
  std::vector<const PackInput*> order;
  for (const PackInput& e : entries) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(),
                   [](const PackInput* a, const PackInput* b) { return CompareNoCase(a->name, b->name) < 0; });
  // Sorting has put equal names side by side, so comparing neighbours finds every clash.
  for (size_t i = 1; i < order.size(); ++i) {
    if (CompareNoCase(order[i - 1]->name, order[i]->name) == 0) {
      error = "entry names \"" + order[i - 1]->name + "\" and \"" + order[i]->name + "\" differ only in case";
      return false;
    }
  }
  // The header takes 8 + 4 + 20 = 32 bytes, so with two entries the data starts at 72.
  uint64_t offset = 32 + 20 * static_cast<uint64_t>(order.size());
  uint64_t total = offset;
  for (const PackInput* e : order) total += e->bytes.size();
  if (!CheckSize(total, error)) return false;
  ByteWriter w;
  w.bytes("KY7MPX10", 8);
  w.u32(static_cast<uint32_t>(order.size()));
  w.zeros(20);
  for (const PackInput* e : order) {
    w.fixedName(e->name, 12);
    w.u32(static_cast<uint32_t>(offset));
    w.u32(static_cast<uint32_t>(e->bytes.size()));
    offset += e->bytes.size();
  }
  for (const PackInput* e : order) w.bytes(e->bytes.data(), e->bytes.size());
  out = std::move(w.bytes());
  return true;
}

bool WritePack(PackFormat format, const std::vector<PackInput>& entries, std::vector<uint8_t>& out,
               std::string& error) {
  return format == PackFormat::Mpx ? WriteMpxPack(entries, out, error) : WriteOldPack(entries, out, error);
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (f) f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, and a failure there sets the stream's fail state, so
  // the close must come before the last test.
  if (f) f.close();
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace qvpack
