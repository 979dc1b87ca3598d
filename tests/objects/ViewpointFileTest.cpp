#include <gtest/gtest.h>

#include <cmath>

#include "CameraObjectsSupport.h"
#include "ViewpointFile.h"

using namespace fieldtest;

namespace {

LookAtCamera Camera(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy,
                    double uz) {
    LookAtCamera camera;
    const double values[9] = {ex, ey, ez, cx, cy, cz, ux, uy, uz};
    for (int i = 0; i < 3; ++i) {
        camera.eye[i] = values[i];
        camera.center[i] = values[3 + i];
        camera.up[i] = values[6 + i];
    }
    return camera;
}

void ExpectNear(const LookAtCamera& a, const LookAtCamera& b, double relative) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a.eye[i], b.eye[i], std::abs(b.eye[i]) * relative + 1e-300) << "eye " << i;
        EXPECT_NEAR(a.center[i], b.center[i], std::abs(b.center[i]) * relative + 1e-300) << "center " << i;
        EXPECT_NEAR(a.up[i], b.up[i], std::abs(b.up[i]) * relative + 1e-300) << "up " << i;
    }
}

}  // namespace

TEST(ViewpointFile, WritesTheTenLinesInCNotationUnderACommaLocale) {
    CommaDecimalLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no comma-decimal locale installed";

    ViewpointFile file;
    file.camera = Camera(0.5, 2, -3, 0.5, 2, 1, 0, 1, 0);
    file.polygonCount = 1234;
    EXPECT_EQ(file.ToText(),
              "5.000000e-01 2.000000e+00 -3.000000e+00 \r\n"
              "5.000000e-01 2.000000e+00 1.000000e+00 \r\n"
              "0.000000e+00 1.000000e+00 0.000000e+00 \r\n"
              "\r\n"
              "#from     : 0.5 , 2 , -3 \r\n"
              "#to       : 0.5 , 2 , 1 \r\n"
              "#ref      : 0 , 1 , 0 \r\n"
              "#direction: 0 , 0 , 1 \r\n"
              "#zoom     : 4 \r\n"
              "#polygon  : 1234 \r\n");
}

TEST(ViewpointFile, EyeOnTheCentreStillWritesWithAZeroZoom) {
    ViewpointFile file;
    file.camera = Camera(1, 1, 1, 1, 1, 1, 0, 1, 0);
    const std::string text = file.ToText();
    const size_t direction = text.find("#direction: ");
    ASSERT_NE(direction, std::string::npos);
    EXPECT_NE(text.substr(direction, text.find('\n', direction) - direction).find("nan"), std::string::npos)
        << text;
    EXPECT_NE(text.find("#zoom     : 0 \r\n"), std::string::npos);
    ASSERT_TRUE(ViewpointFile::ParseCamera(text));
    EXPECT_EQ(*ViewpointFile::ParseCamera(text), file.camera);
}

TEST(ViewpointFile, RoundTripThroughTheFileUnderACommaLocale) {
    CommaDecimalLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no comma-decimal locale installed";
    ScratchFolder folder;
    const std::filesystem::path scene = folder.Path() / "wing.Orbiscope";

    ViewpointFile file;
    file.camera = Camera(1.25, -0.000123456789, 98765.4321, 0.1, 0.2, 0.3, 0, 0.6, 0.8);
    ASSERT_TRUE(file.Write(scene));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "wing.Orbiscope_opt"));
    const auto read = ViewpointFile::ReadCamera(scene);
    ASSERT_TRUE(read);
    ExpectNear(*read, file.camera, 5e-7);  // "%e" keeps seven significant digits
}

TEST(ViewpointFile, ParsesTheFirstThreeNumbersOfTheFirstThreeLines) {
    CommaDecimalLocale comma;  // parsing must not follow the locale either
    const LookAtCamera expected = Camera(1.5, 2, 3, -4, 5e-1, 6, 0, 1, 0);
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"written form",
         "1.500000e+00 2.000000e+00 3.000000e+00 \r\n-4 0.5 6 \r\n0 1 0 \r\n\r\n#from : x\r\n"},
        {"LF ends, no trailing blank", "1.5 2 3\n-4 .5 6\n0 1 0"},
        {"tabs, repeated blanks, signs", "  +1.5\t 2   3\n-4 5e-1 +6\n0 1 0\n"},
        {"quoted tokens", "\"1.5\" 2 \"3\"\n-4 0.5 6\n0 1 0\n"},
        {"extra numbers and words after the third", "1.5 2 3 99 hello\n-4 0.5 6 7\n0 1 0 # up\nnot read\n"},
        {"numbers read up to glued-on text", "1.5x 2,0 3\n-4 0.5 6;\n0 1 0\n"},
    };
    for (const Case& c : cases) {
        const auto camera = ViewpointFile::ParseCamera(c.text);
        ASSERT_TRUE(camera) << c.name;
        EXPECT_EQ(*camera, expected) << c.name;
    }
}

TEST(ViewpointFile, MalformedTextGivesNoCamera) {
    CommaDecimalLocale comma;
    const char* cases[] = {
        "",
        "1 2 3\n4 5 6\n",             // two lines
        "1 2 3\n4 5\n7 8 9\n",        // a short line
        "1 2 3\n\n7 8 9\n",           // an empty line among the three
        "1 2 3\n4 five 6\n7 8 9\n",   // text where a number belongs
        "1 2 3\n4 5 6\nnan 8 9\n",    // not a finite number
        "1 2 3\n4 5 1e999\n7 8 9\n",  // out of range
        "1 2 3\n4 5 \"\"\n7 8 9\n",   // an empty quoted token
        "1 2 3\n4 5 ++6\n7 8 9\n",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(ViewpointFile::ParseCamera(text)) << text;
    }
}

TEST(ViewpointFile, PathsBesideAndInTheOptFolder) {
    const std::filesystem::path scene = "/data/run 1/mani.Orbiscope";
    EXPECT_EQ(ViewpointFile::BesidePath(scene), "/data/run 1/mani.Orbiscope_opt");
    EXPECT_EQ(ViewpointFile::OptFolderPath(scene), "/data/run 1/OPT/mani.Orbiscope_opt");
    EXPECT_EQ(ViewpointFile::OptFolderPath("mani.Orbiscope"), "OPT/mani.Orbiscope_opt");
    EXPECT_EQ(ViewpointFile::NativePath(L"/d/\u00e9t\u00e9 \u6e2c.Orbiscope").string(),
              "/d/\xc3\xa9t\xc3\xa9 \xe6\xb8\xac.Orbiscope");

    ViewpointFile file;
    EXPECT_FALSE(file.Write(""));  // no scene, no "_opt" in the working folder
    EXPECT_FALSE(ViewpointFile::ReadCamera(""));
}
