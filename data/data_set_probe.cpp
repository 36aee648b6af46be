#include "data/data_set_probe.h"

#include <cstring>

#include "data/data_set_base.h"
#include "data/mpx_pack_source.h"
#include "platform/files.h"

namespace {

// Where the extension of the path's last component starts, or npos. Lead-byte aware, so that a
// trail byte 0x5C is not taken for a separator.
size_t ExtensionStart(std::string_view path) {
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/')
      dot = std::string_view::npos;
    else if (c == '.')
      dot = i;
  }
  return dot;
}

}  // namespace

std::string MemberPath(std::string_view base, uint32_t index) {
  if (index == 0) return std::string(base);
  std::string number = std::to_string(index);
  size_t ext = ExtensionStart(base);
  // A leading dot (".hidden") or "." / ".." are names, not extensions.
  if (ext != std::string_view::npos && ext > 0 && base[ext - 1] != '\\' && base[ext - 1] != '/' &&
      base[ext - 1] != '.') {
    std::string s(base.substr(0, ext));
    return s + number + std::string(base.substr(ext));
  }
  return std::string(base) + number;
}

uint32_t CountNumberedFiles(std::string_view base) {
  uint32_t count = 0;
  while (count < CDataSetBase::kMaxFileMembers && plat::PathExists(MemberPath(base, count))) ++count;
  return count;
}

DataSourceKind ProbeDataSource(std::string_view base, uint32_t index) {
  std::string path = MemberPath(base, index);
  switch (plat::GetPathKind(path)) {
    case plat::PathKind::Missing:
      return DataSourceKind::Missing;
    case plat::PathKind::Folder:
      return DataSourceKind::Folder;
    case plat::PathKind::Other:  // neither a file nor a folder: nothing a member can be made of
      return DataSourceKind::Missing;
    case plat::PathKind::File:
      break;
  }
  plat::FileHandle f = plat::FileHandle::OpenRead(path);
  if (!f) return DataSourceKind::Missing;
  char magic[8] = {};
  int64_t n = f.ReadAt(0, magic, sizeof magic);
  if (n == 8 && std::memcmp(magic, CMpxPackSource::kMagic, 8) == 0) return DataSourceKind::MpxPack;
  return DataSourceKind::Pack;
}
