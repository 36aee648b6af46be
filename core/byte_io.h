#pragma once
// The bounded little-endian reader and writer every format of the engine is read and written
// through. They live on the platform floor because the platform's own parsers (cursor files)
// read with them too; engine code includes them from here.

#include "platform/byte_io.h"
