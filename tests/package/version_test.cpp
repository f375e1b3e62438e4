// SPDX-License-Identifier: MIT
// The version macros, the library's own detmath_version() and the project's
// version agree.
#include <detmath/version.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(Version, MacrosAgreeWithEachOther) {
    EXPECT_EQ(DETMATH_VERSION,
              DETMATH_VERSION_MAJOR * 10000 + DETMATH_VERSION_MINOR * 100 + DETMATH_VERSION_PATCH);
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d", DETMATH_VERSION_MAJOR, DETMATH_VERSION_MINOR,
                  DETMATH_VERSION_PATCH);
    EXPECT_STREQ(text, DETMATH_VERSION_STRING);
}

TEST(Version, HeaderLibraryAndProjectAgree) {
    ASSERT_NE(detmath_version(), nullptr);
    EXPECT_STREQ(detmath_version(), DETMATH_VERSION_STRING);
    EXPECT_STREQ(DETMATH_VERSION_STRING, DETMATH_PROJECT_VERSION);
}

}  // namespace
