#include "graphics/screen_host.h"

#include "graphics/surface.h"

std::unique_ptr<CSurface> ScreenHost::LoadPicture(const std::string&, bool) { return nullptr; }

