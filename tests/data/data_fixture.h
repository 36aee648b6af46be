/*
 * Gives data tests a temporary folder on disk that is deleted when its object goes out of scope,
 * and fills it with plain files or packs built by the pack writer. A second guard switches the
 * process's current folder and puts it back.
 */
#pragma once
// A scratch folder per test, and helpers that put files and packs in it.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/pack/pack_writer.h"

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char tmpl[] = "/tmp/qv_data_XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    root_ = d ? d : "";
  }
  ~ScratchFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }

  // Creates missing parent folders and replaces an existing file of the same name.
  void file(const std::string& rel, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p(path(rel));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void file(const std::string& rel, const std::string& text) const { file(rel, Bytes(text)); }
  void folder(const std::string& rel) const { std::filesystem::create_directories(path(rel)); }

  // Also returns the bytes written, so a caller can compare or alter them.
  std::vector<uint8_t> pack(const std::string& rel, qvpack::PackFormat format,
                            const std::vector<qvpack::PackInput>& entries) const {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(qvpack::WritePack(format, entries, bytes, error)) << error;
    file(rel, bytes);
    return bytes;
  }

 private:
  std::string root_;
};

// Runs a block with the current folder moved into a scratch folder (for ".\" paths).
class CurrentFolder {
 public:
  // Declare this after the ScratchFolder it enters: destruction runs in reverse, so the old folder
  // is restored before the scratch one is deleted.
  explicit CurrentFolder(const std::string& to) {
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) old_ = buf;
    EXPECT_EQ(::chdir(to.c_str()), 0);
  }
  ~CurrentFolder() {
    if (!old_.empty()) (void)::chdir(old_.c_str());
  }

 private:
  std::string old_;
};
