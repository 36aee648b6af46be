/*
 * Checks only that the version string is not empty.
 */
#include <gtest/gtest.h>

#include "app/version.h"

TEST(Version, IsSet) { EXPECT_STRNE(qv::kVersion, ""); }
