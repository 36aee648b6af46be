/*
 * Fills the message text by string replacement, falling back to the name's raw bytes when
 * conversion fails.
 */
#include "data/link_file_message.h"

#include "platform/files.h"

std::string FormatLinkFileUnavailable(std::string_view setName) {
  std::string text(kLinkFileUnavailableFormat);
  std::optional<std::string> name = plat::Cp932ToUtf8Name(setName);
  size_t at = text.find("%s");
  text.replace(at, 2, name ? *name : std::string(setName));
  return text;
}
