// Version texts of an OpenGL context ("4.5 (Compatibility Profile) Mesa 22.3.6", "4.50") read
// as a major and a minor number, and compared as integers.
#pragma once

#include <string>

struct GLVersionNumber {
    int major = 0;
    int minor = 0;
};

// Reads an integer, skips exactly one character, reads a second integer, as a text stream
// does: "4.6.0 NVIDIA" gives 4 and 6, "4.60" gives 4 and 60. A number that is missing reads
// as 0 and stops the reading ("x" gives 0.0, "4" gives 4.0).
GLVersionNumber ParseGLVersion(const std::string& text);

// Whether the current version text is at least the required one: a larger major wins, equal
// majors compare the minors as whole integers (4.10 is newer than 4.5). An empty current
// text, or one that does not begin with a number, is never enough.
bool GLVersionTextAtLeast(const std::string& current, const std::string& required);
