#pragma once
// The data set of pictures. Its decoding operations (LoadPicture, LoadGgd) live with the picture
// decoder in graphics/picture_data_set_decode.cpp.

#include <memory>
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

 private:
  CPictureDecoder m_decoder;
};
