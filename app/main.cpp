#include <cstdio>
#include <cstring>

#include "app/version.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("quorvane %s\n", qv::kVersion);
      return 0;
    }
  }
  std::fprintf(stderr, "quorvane: nothing to run yet\n");
  return 1;
}
