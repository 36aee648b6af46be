#pragma once
// A folder of loose files. A name with an extension is the file of that name; a name without
// one finds the first file "name.*" in listing order (plat::FindFiles), which must not be a
// folder. Names are matched without regard to case.

#include <string>

#include "data/data_source.h"
#include "platform/files.h"

class CFolderSource : public CDataSource {
 public:
  bool Open(std::string_view path, bool sequentialHint) override;
  void Close() override;
  bool Find(std::string_view name) override;
  plat::FileHandle OpenHandle(std::string_view name) override;
  void Deselect() override;
  uint32_t Size() const override { return m_size; }
  void Seek(int64_t offset) override;
  size_t Read(void* buffer, size_t n) override;
  uint32_t EntryOffset() const override { return 0; }
  DataSourceKind Kind() const override { return DataSourceKind::Folder; }

 private:
  // Opens the file for name; size receives its length. A closed handle when there is none.
  plat::FileHandle Lookup(std::string_view name, uint32_t& size) const;

  std::string m_path;
  plat::FileHandle m_file;  // the selected entry's file
  uint32_t m_size = 0;
  uint64_t m_position = 0;
  bool m_sequentialHint = false;
};
