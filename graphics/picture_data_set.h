#pragma once
// The data set of pictures, which also decodes them.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "data/data_set.h"
#include "graphics/picture_decoder.h"

class CSurface;

class CPictureDataSet : public CDataSet {
 public:
  CPictureDataSet();
  ~CPictureDataSet() override;

  // The whole entry (name used unchanged, extension included) decoded as GGP, else as PNG; null
  // when both fail. A missing entry shows "无法打开 %s。" unless quiet.
  std::unique_ptr<CSurface> LoadPicture(std::string_view name, bool quiet = false);
  // The entry opened as a file object and decoded as a GGD picture (8-bit); null on failure.
  std::unique_ptr<CSurface> LoadGgd(std::string_view name);

  CPictureDecoder& Decoder() { return m_decoder; }

  // Where "无法打开 %s。" goes (UTF-8 text): the main window's box. Without one it goes to
  // standard error.
  void SetMessageReporter(std::function<void(const std::string&)> report) { m_report = std::move(report); }

 private:
  void ReportMissingPicture(std::string_view name);
  CPictureDecoder m_decoder;
  std::function<void(const std::string&)> m_report;
};
