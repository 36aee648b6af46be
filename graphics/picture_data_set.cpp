// The decoding side of the picture data set: whole entries decoded as GGP or PNG, GGD hit masks
// read through a file object.

#include "graphics/picture_data_set.h"

#include <cstdio>
#include <string>

#include "graphics/picture_decoder.h"
#include "graphics/surface.h"
#include "platform/cp932.h"

CPictureDataSet::CPictureDataSet() = default;

CPictureDataSet::~CPictureDataSet() { Close(); }

// "无法打开 %s。" with the picture's name. The main window shows it in the program's own box
// (titled with the game title, the game's input suspended meanwhile) rather than an unowned box,
// whose modal loop would hand clicks to the game while a script command is half done.
void CPictureDataSet::ReportMissingPicture(std::string_view name) {
  std::string text = "无法打开 ";
  text += plat::Cp932ToUtf8Lossy(name);
  text += "。";
  if (m_report)
    m_report(text);
  else
    std::fprintf(stderr, "quorvane: %s\n", text.c_str());
}

std::unique_ptr<CSurface> CPictureDataSet::LoadPicture(std::string_view name, bool quiet) {
  uint32_t size = 0;
  const uint8_t* bytes = LoadWhole(name, size);
  if (!bytes) {
    if (!quiet) ReportMissingPicture(name);
    return nullptr;
  }
  std::unique_ptr<CSurface> surface = m_decoder.DecodeGgp(bytes, size);
  if (!surface) surface = m_decoder.DecodePng(bytes, size);
  FreeWhole();
  return surface;
}

std::unique_ptr<CSurface> CPictureDataSet::LoadGgd(std::string_view name) {
  CEntryFile* file = OpenFile(name);
  if (!file) return nullptr;
  std::unique_ptr<CSurface> surface = m_decoder.DecodeGgd(*file);
  Release();
  return surface;
}
