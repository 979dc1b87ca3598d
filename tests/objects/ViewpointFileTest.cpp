/*
 * Tests ViewpointFile, which turns a LookAtCamera into a ten-line text, writes it beside a scene
 * under the scene name with "_opt" appended, and reads a camera back from the first three lines.
 * The tests pin the exact text under a comma-decimal locale and show how loose and malformed input
 * parse. They also check the beside and "OPT" folder paths, and how Write replaces or keeps what
 * is on disk. Reading falls back to the "OPT" copy when the beside path is not a regular file.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CameraObjectsSupport.h"
#include "FifoHangGuard.h"
#include "NativePath.h"
#include "ViewpointFile.h"

using namespace fieldtest;

namespace {

// The nine arguments fill eye, center and up in that order, three components each.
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
    // The first three lines hold eye, center and up in "%e" form with a dot despite the locale.
    // The direction is center minus eye, here (0, 0, 4), normalized to (0, 0, 1), and the zoom is
    // its length 4. Lines end in CR LF, and the fourth line is blank.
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
    // When the eye equals the center, the direction has zero length, so its normalized components
    // are expected to print as nan. Only the direction line is searched for it, and the zoom
    // prints as 0.
    EXPECT_NE(text.substr(direction, text.find('\n', direction) - direction).find("nan"), std::string::npos)
        << text;
    EXPECT_NE(text.find("#zoom     : 0 \r\n"), std::string::npos);
    // Only the first three lines are parsed, so the nan line does not stop the camera from coming
    // back exactly.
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
    // Write puts the file beside the scene, named by appending "_opt" to the scene's file name.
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
    // Every case is expected to give the same camera. Blanks, tabs, quotes and a leading plus are
    // skipped. Each number is read up to the first character that cannot continue it, so "1.5x"
    // gives 1.5 and "2,0" gives 2. Anything after the third number or the third line is ignored.
    for (const Case& c : cases) {
        const auto camera = ViewpointFile::ParseCamera(c.text);
        ASSERT_TRUE(camera) << c.name;
        EXPECT_EQ(*camera, expected) << c.name;
    }
}

TEST(ViewpointFile, MalformedTextGivesNoCamera) {
    CommaDecimalLocale comma;
    // Each text must be refused: fewer than three numbers on any of the first three lines, a
    // non-numeric or empty token, a non-finite or overflowing value, or a doubled sign.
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
    // The OPT form puts the same "_opt" name into an "OPT" folder beside the scene. A scene with
    // no folder gives a relative OPT path.
    EXPECT_EQ(ViewpointFile::BesidePath(scene), "/data/run 1/mani.Orbiscope_opt");
    EXPECT_EQ(ViewpointFile::OptFolderPath(scene), "/data/run 1/OPT/mani.Orbiscope_opt");
    EXPECT_EQ(ViewpointFile::OptFolderPath("mani.Orbiscope"), "OPT/mani.Orbiscope_opt");
    // A wide name is expected to come out as its UTF-8 bytes.
    EXPECT_EQ(ViewpointFile::NativePath(L"/d/\u00e9t\u00e9 \u6e2c.Orbiscope").string(),
              "/d/\xc3\xa9t\xc3\xa9 \xe6\xb8\xac.Orbiscope");

    ViewpointFile file;
    EXPECT_FALSE(file.Write(""));  // no scene, no "_opt" in the working folder
    EXPECT_FALSE(ViewpointFile::ReadCamera(""));
}

namespace {

// Names in the folder other than the ones given: left-over temporary files.
std::vector<std::string> Others(const std::string& folder, std::vector<std::string> expected) {
    // Collects every name in the folder that is not in expected. An empty result means only the
    // expected files remain.
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
            others.push_back(name);
        }
    }
    return others;
}

}  // namespace

// The file is replaced by renaming a complete new file over it: what stood in its place (a
// file, a link to another file, a dangling link) is replaced, and a link is never written
// through. A replaced file keeps its permissions; nothing else is left in the folder.
TEST(ViewpointFile, WriteReplacesWhatStandsInThePlaceAndNeverWritesThroughALink) {
    // What occupies the target path before Write runs: nothing, a regular file, a symlink to an
    // existing file, or a symlink to a missing one.
    enum class Before { kNothing, kFile, kLinkToFile, kDanglingLink };
    const struct {
        const char* name;
        Before before;
    } cases[] = {
        {"no file yet", Before::kNothing},
        {"an old file", Before::kFile},
        {"a link to another file", Before::kLinkToFile},
        {"a link to nowhere", Before::kDanglingLink},
    };
    ViewpointFile file;
    file.camera = Camera(1, 2, 3, 0, 0, 0, 0, 1, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case stops leftovers from one case from showing up in the next.
        ScratchFolder folder;
        const std::string scene = folder.Path().string() + "/s.Orbiscope";
        const std::string target = scene + "_opt";
        const std::string other = folder.Path().string() + "/other.txt";
        // These are the names allowed to remain afterwards. The link case adds the file the link
        // pointed to.
        std::vector<std::string> names = {"s.Orbiscope_opt"};
        if (c.before == Before::kFile) {
            WriteWholeFile(target, "old");
            ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        } else if (c.before == Before::kLinkToFile) {
            WriteWholeFile(other, "not a viewpoint");
            ASSERT_EQ(::symlink(other.c_str(), target.c_str()), 0);
            names.push_back("other.txt");
        } else if (c.before == Before::kDanglingLink) {
            ASSERT_EQ(::symlink(other.c_str(), target.c_str()), 0);
        }

        ASSERT_TRUE(file.Write(scene));
        struct stat info {};
        // lstat does not follow links, so a regular-file result shows the link itself was replaced
        // rather than written through.
        ASSERT_EQ(::lstat(target.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(ReadWholeFile(target), file.ToText());
        if (c.before == Before::kFile) {
            EXPECT_EQ(info.st_mode & 0777, 0640u);
        }
        if (c.before == Before::kLinkToFile) {
            EXPECT_EQ(ReadWholeFile(other), "not a viewpoint");
        }
        if (c.before == Before::kDanglingLink) {
            EXPECT_FALSE(std::filesystem::exists(other));
        }
        // Any extra name here would be a temporary file that Write left behind.
        EXPECT_TRUE(Others(folder.Path(), names).empty());
    }
}

// A write that fails part way (here: the process may write no file larger than 16 bytes)
// reports failure and leaves the old file whole.
TEST(ViewpointFile, FailedWriteLeavesTheOldFileWhole) {
    ScratchFolder folder;
    const std::string scene = folder.Path().string() + "/s.Orbiscope";
    ViewpointFile old;
    old.camera = Camera(4, 5, 6, 0, 0, 0, 0, 0, 1);
    // The old file is written before the limit is lowered, so it starts out complete.
    ASSERT_TRUE(old.Write(scene));
    const std::string oldText = ReadWholeFile(scene + "_opt");

    ViewpointFile file;
    file.camera = Camera(1, 2, 3, 0, 0, 0, 0, 1, 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit small = saved;
    // Sixteen bytes is less than the ten-line text, so writing the new file must fail part way.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = file.Write(scene);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadWholeFile(scene + "_opt"), oldText);
    EXPECT_TRUE(Others(folder.Path(), {"s.Orbiscope_opt"}).empty());
}

// A FIFO or a device in the place of the file is no viewpoint file: it is not waited on, and
// the one in the "OPT" folder is read instead. A scene whose name is not UTF-8 has its file
// beside it under the same bytes.
TEST(ViewpointFile, OnlyRegularFilesAreReadAndNamesKeepTheirBytes) {
    ScratchFolder folder;
    const std::string scene = folder.Path().string() + "/s.Orbiscope";
    ViewpointFile inOpt;
    inOpt.camera = Camera(7, 8, 9, 0, 0, 0, 0, 1, 0);
    std::filesystem::create_directory(folder.Path().string() + "/OPT");
    WriteWholeFile(folder.Path() / "OPT/s.Orbiscope_opt", inOpt.ToText());
    // A FIFO takes the beside path, where a plain open for reading would block until a writer
    // appears.
    ASSERT_EQ(::mkfifo((scene + "_opt").c_str(), 0600), 0);
    {
        FifoHangGuard guard({scene + "_opt"});
        const auto camera = ViewpointFile::ReadCamera(scene);
        // A true result from Stop is treated as the read having waited on the FIFO.
        EXPECT_FALSE(guard.Stop()) << "the FIFO was waited on";
        ASSERT_TRUE(camera.has_value());
        // The camera must match the OPT folder copy, within a relative tolerance because it passed
        // through text.
        ExpectNear(*camera, inOpt.camera, 1e-6);
    }

    // A lone 0xe9 byte is not valid UTF-8, so the path must keep it as raw bytes both for the
    // scene name and for its "_opt" file.
    const std::string latin1 = folder.Path().string() + "/caf\xe9.Orbiscope";
    const std::filesystem::path native = ViewpointFile::NativePath(nativepath::FromBytes(latin1));
    EXPECT_EQ(native.string(), latin1);
    ASSERT_TRUE(inOpt.Write(native));
    EXPECT_TRUE(std::filesystem::is_regular_file(latin1 + "_opt"));
    const auto camera = ViewpointFile::ReadCamera(native);
    ASSERT_TRUE(camera.has_value());
    ExpectNear(*camera, inOpt.camera, 1e-6);
}
