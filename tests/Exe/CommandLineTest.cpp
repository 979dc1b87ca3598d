// The command line as a table: tokens in, options out, and whether the first-argument warning
// shows.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cwchar>
#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ExePath.h"

namespace {

// The options one row expects after ApplyCommandLine, plus whether NeedsFirstArgumentWarning fires
// for the same tokens. The "no arguments" row expects these defaults, so they are what a fresh
// CommandLineOptions must hold.
struct Expected {
    bool help = false;
    bool geForce = false;
    bool oculus = false;
    bool openVR = false;
    bool camera = false;
    std::wstring file;
    int width = 960;
    int height = 540;
    bool warning = false;
};

// One table case, whose name doubles as the gtest test name after sanitising.
struct Row {
    const char* name;
    // Copied into options.geForceMode before parsing, so a row can check whether an option such as
    // /QUADRO clears a mode the adapter already set.
    bool adapterIsGeForce;
    std::vector<std::wstring> args;  // without the program
    Expected expected;
};

// Starts from the defaults and applies one edit, so each row lists only what differs. Captureless
// lambdas convert to this function pointer.
Expected With(void (*edit)(Expected&)) {
    Expected e;
    edit(e);
    return e;
}

// kLongToken has exactly kMaxTokenLength characters and kTooLongToken has one more. The two rows
// built on them pin the boundary at which scanning stops.
const std::wstring kLongToken(kMaxTokenLength, L'x');
const std::wstring kTooLongToken(kMaxTokenLength + 1, L'x');

const std::vector<Row> kRows = {
    {"no arguments", false, {}, {}},
    {"ost opens a file, no warning", false, {L"/OST", L"/data/pump.Orbiscope"}, With([](Expected& e) {
         e.file = L"/data/pump.Orbiscope";
     })},
    {"a path alone is warned about and not opened", false, {L"/data/pump.Orbiscope"}, With([](Expected& e) {
         e.warning = true;
     })},
    {"any letter case", false, {L"/width", L"1280", L"-HeIgHt", L"720"}, With([](Expected& e) {
         e.width = 1280, e.height = 720;
     })},
    {"width as the last token keeps the default", false, {L"/WIDTH"}, {}},
    {"ost followed by help opens /HELP and asks for help", false, {L"/OST", L"/HELP"}, With([](Expected& e) {
         // The token after /OST becomes the file even when it looks like an option, and it is
         // still examined as an option afterwards, so help is also set.
         e.file = L"/HELP", e.help = true;
     })},
    {"extra letters make no option and no value",
     false,
     {L"-ost", L"x", L"/WIDTHX", L"1280"},
     With([](Expected& e) { e.file = L"x"; })},
    {"htc, camera, height", false, {L"/HTC", L"/CAMERA", L"/HEIGHT", L"500"}, With([](Expected& e) {
         e.openVR = true, e.camera = true, e.height = 500;
     })},
    {"adapter says GeForce, quadro wins", true, {L"/QUADRO"}, {}},
    {"adapter says GeForce", true, {}, With([](Expected& e) { e.geForce = true; })},
    {"the later of geforce and quadro wins", false, {L"-GEFORCE", L"-QUADRO"}, {}},
    {"geforce after quadro", false, {L"-quadro", L"/geforce"}, With([](Expected& e) { e.geForce = true; })},
    {"oculus", false, {L"-Oculus"}, With([](Expected& e) { e.oculus = true; })},
    {"width takes the next option word as 0, which is out of range",
     false,
     {L"-WIDTH", L"-HEIGHT", L"600"},
     With([](Expected& e) { e.height = 600; })},
    {"extent below the range", false, {L"-WIDTH", L"0", L"-HEIGHT", L"-5"}, {}},
    {"extent above the range", false, {L"-WIDTH", L"16385"}, {}},
    {"extent at both ends of the range",
     false,
     {L"-WIDTH", L"16384", L"-HEIGHT", L"1"},
     With([](Expected& e) { e.width = 16384, e.height = 1; })},
    {"a later value overrides", false, {L"-WIDTH", L"100", L"-WIDTH", L"200"}, With([](Expected& e) {
         e.width = 200;
     })},
    {"values read as leading digits", false, {L"-WIDTH", L"12abc", L"-HEIGHT", L" +7"}, With([](Expected& e) {
         // Values are read with WToI: "12abc" yields 12, and " +7" skips the blank and the sign to
         // yield 7.
         e.width = 12, e.height = 7;
     })},
    {"a quoted path with blanks", false, {L"-OST", L"/my scenes/a b.Orbiscope"}, With([](Expected& e) {
         e.file = L"/my scenes/a b.Orbiscope";
     })},
    {"ost at the end opens nothing", false, {L"-OST"}, {}},
    {"an empty token ends the scan", false, {L"-HTC", L"", L"-HELP"}, With([](Expected& e) {
         // Scanning stops at the empty token, so the -HELP after it is never seen.
         e.openVR = true;
     })},
    {"a token longer than the buffer ends the scan",
     false,
     {L"-HTC", kTooLongToken, L"-HELP"},
     With([](Expected& e) { e.openVR = true, e.warning = false; })},
    {"a token that just fits is examined", false, {L"-OST", kLongToken, L"-HELP"}, With([](Expected& e) {
         e.file = kLongToken, e.help = true;
     })},
    {"other spellings are ignored and warned about",
     false,
     {L"--HELP", L"HELP", L"\\HELP"},
     With([](Expected& e) { e.warning = true; })},
    {"an empty first token is not warned about", false, {L""}, {}},
    {"a number first is warned about", false, {L"5"}, With([](Expected& e) { e.warning = true; })},
};

// Rows print as their names, so test listings stay readable.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class CommandLineTable : public ::testing::TestWithParam<Row> {};

TEST_P(CommandLineTable, AppliesOptions) {
    const Row& row = GetParam();
    // The program path is put first because the first token is the program itself and is never
    // examined as an option.
    std::vector<std::wstring> tokens{L"/opt/orbiscope/Orbiscope"};
    tokens.insert(tokens.end(), row.args.begin(), row.args.end());
    CommandLineOptions options;
    // This seeds the adapter's answer before the command line can change it.
    options.geForceMode = row.adapterIsGeForce;
    ApplyCommandLine(tokens, options);

    const Expected& e = row.expected;
    EXPECT_EQ(options.help, e.help);
    EXPECT_EQ(options.geForceMode, e.geForce);
    EXPECT_EQ(options.oculus, e.oculus);
    EXPECT_EQ(options.openVR, e.openVR);
    EXPECT_EQ(options.camera, e.camera);
    EXPECT_TRUE(options.startupFile == e.file);
    EXPECT_EQ(options.width, e.width);
    EXPECT_EQ(options.height, e.height);
    // The warning is judged from the raw token list, separately from the parsed options.
    EXPECT_EQ(NeedsFirstArgumentWarning(tokens), e.warning);
}

// gtest accepts only letters, digits and underscores in test names, so every other character
// becomes '_'. For example, "ost opens a file, no warning" becomes ost_opens_a_file__no_warning.
// The cast to unsigned char keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Rows, CommandLineTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// With a single token, that token is the program name, so even -HELP in that position sets nothing
// and brings no warning.
TEST(CommandLine, ProgramTokenIsNeverExamined) {
    CommandLineOptions options;
    ApplyCommandLine({L"-HELP"}, options);
    EXPECT_FALSE(options.help);
    EXPECT_FALSE(NeedsFirstArgumentWarning({L"-HELP"}));
}

// WToI skips leading blanks, takes one sign and stops at the first non-digit. A sign followed by a
// blank gives 0, and out-of-range values clamp to INT_MAX or INT_MIN.
TEST(CommandLine, WToIReadsLikeTheCRuntime) {
    const struct {
        const wchar_t* text;
        int value;
    } cases[] = {
        {L"", 0},
        {L"12", 12},
        {L"-12", -12},
        {L"+3", 3},
        {L" \t42x", 42},
        {L"x42", 0},
        {L"- 4", 0},
        {L"99999999999999", INT_MAX},
        {L"-99999999999999", INT_MIN},
        {L"2147483647", INT_MAX},
        {L"-2147483648", INT_MIN},
    };
    for (const auto& c : cases) {
        // The failure message narrows each wide character to a char, which is readable for the
        // ASCII inputs used here.
        EXPECT_EQ(WToI(c.text), c.value) << std::string(c.text, c.text + std::wcslen(c.text));
    }
}

// FolderOf keeps the trailing slash and returns "" for a bare name. BaseNameOf drops only the last
// extension of the file part, so "my.viewer.exe" becomes "my.viewer".
TEST(ExePath, SplitsFolderAndBaseName) {
    const struct {
        const char* path;
        const char* folder;
        const char* base;
    } cases[] = {
        {"/opt/orbiscope/Orbiscope", "/opt/orbiscope/", "Orbiscope"},
        {"/opt/v1.2/Orbiscope", "/opt/v1.2/", "Orbiscope"},  // a dot in the folder is no extension
        {"/opt/Orbiscope.bin", "/opt/", "Orbiscope"},
        {"/opt/my.viewer.exe", "/opt/", "my.viewer"},
        {"Orbiscope", "", "Orbiscope"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(BaseNameOf(c.path), c.base) << c.path;
    }
    // GetExeBaseName names the running test binary, so this check holds only while the binary is
    // built as Exe_tests.
    EXPECT_EQ(GetExeBaseName(), "Exe_tests");
}

}  // namespace
