#include "platform/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace plat {

size_t Cp932CharWidth(std::string_view text, size_t pos) {
  if (pos + 1 < text.size() && IsCp932LeadByte(static_cast<uint8_t>(text[pos])) &&
      IsCp932TrailByte(static_cast<uint8_t>(text[pos + 1]))) {
    return 2;
  }
  return 1;
}

namespace {

// Converts with iconv; on an invalid or unconvertible sequence either stops (strict) or writes
// '?' and skips one source character (lossy).
bool Convert(const char* to, const char* from, std::string_view in, std::string& out, bool lossy,
             bool sourceIsCp932) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return false;
  }
  bool ok = true;
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[1024];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r != static_cast<size_t>(-1)) {
      continue;
    }
    if (errno == E2BIG) {
      continue;
    }
    // EILSEQ or EINVAL (truncated sequence at the end).
    ok = false;
    if (!lossy) {
      break;
    }
    out.push_back('?');
    size_t skip = 1;
    if (sourceIsCp932) {
      skip = Cp932CharWidth(std::string_view(src, srcLeft), 0);
    } else {
      // Skip one UTF-8 sequence (its lead byte and continuation bytes).
      while (skip < srcLeft && (static_cast<uint8_t>(src[skip]) & 0xC0) == 0x80) ++skip;
    }
    skip = std::min(skip, srcLeft);
    src += skip;
    srcLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

bool Cp932ToUtf8(std::string_view cp932, std::string& out) { return Convert("UTF-8", "CP932", cp932, out, false, true); }
bool Utf8ToCp932(std::string_view utf8, std::string& out) { return Convert("CP932", "UTF-8", utf8, out, false, false); }

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  std::string out;
  Convert("UTF-8", "CP932", cp932, out, true, true);
  return out;
}

std::string Utf8ToCp932Lossy(std::string_view utf8) {
  std::string out;
  Convert("CP932", "UTF-8", utf8, out, true, false);
  return out;
}

}  // namespace plat
