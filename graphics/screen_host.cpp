/*
 * Holds the ScreenHost defaults that need complete CSurface and plat::Font types, which the header
 * only forward-declares.
 */
#include "graphics/screen_host.h"

#include "graphics/surface.h"
#include "platform/font.h"

std::unique_ptr<CSurface> ScreenHost::LoadPicture(const std::string&, bool) { return nullptr; }

std::unique_ptr<plat::Font> ScreenHost::CreateFont(const plat::FontSpec& spec) {
  return plat::Font::Create(spec);
}
