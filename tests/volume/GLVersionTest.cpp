/*
 * Checks that a version text is read as a leading major and a minor integer, and that two texts
 * are compared as the pair (major, minor), so the minor of "4.60" counts as sixty, not six tenths.
 */
#include <gtest/gtest.h>

#include "GLVersion.h"

// A text that does not open with a digit reads as 0.0, a missing minor reads as 0, any non-digit
// splits the two numbers, and a major too large for an int stops at 2147483647.
TEST(GLVersion, TextsAreReadAsTwoIntegers) {
    const struct {
        const char* text;
        int major;
        int minor;
    } cases[] = {
        {"4.6.0 NVIDIA 531.18", 4, 6},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5},
        {"4.60", 4, 60},
        {"3.3.0", 3, 3},
        {"4", 4, 0},
        {"10_2", 10, 2},
        {"OpenGL ES 3.2", 0, 0},
        {"", 0, 0},
        {"99999999999.1", 2147483647, 1},
    };
    for (const auto& c : cases) {
        const GLVersionNumber v = ParseGLVersion(c.text);
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
    }
}

// The minor numbers compare as whole integers: 4.10 is newer than 4.5, and a GLSL text 4.60
// passes 4.0.
TEST(GLVersion, ComparisonIsLexicographicOnIntegers) {
    const struct {
        const char* current;
        const char* required;
        bool atLeast;
    } cases[] = {
        {"3.3.0", "4.0", false},
        {"3.3 (Compatibility Profile) Mesa 22.3.6", "4.0", false},
        {"4.0.0", "4.0", true},
        {"4.6.0", "4.0", true},
        {"4.10", "4.5", true},
        {"4.5", "4.10", false},
        {"4.60", "4.0", true},
        {"3.30", "4.0", false},
        {"5.0", "4.9", true},
        {"", "4.0", false},
        {"OpenGL ES 3.2", "0.0", false},
    };
    // A current text that cannot be read, such as "OpenGL ES 3.2" or the empty text, fails even
    // against a required 0.0.
    for (const auto& c : cases) {
        EXPECT_EQ(GLVersionTextAtLeast(c.current, c.required), c.atLeast)
            << c.current << " vs " << c.required;
    }
}
