// Value types shared by the scene file readers, the objects and the view.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

using int64 = std::int64_t;

// Cursor position in client pixels, top-left origin.
struct POINT {
    int x = 0;
    int y = 0;
};

// The header of the open scene file as the view keeps it; on disk it is "OSFF", version, date.
struct SceneFileHeader {
    int reserved = 0;  // always 0
    int version = 0;   // 0 for a file without header (legacy layout), 2 for the tagged layout
    int date = 0;      // yyyymmdd
};

// Newest date stamp a version-2 file may carry; later ones were written by an exporter
// whose records this viewer does not know.
constexpr int kNewestAcceptedDate = 20120727;

// Value of the "ENCD" record: kTextEncodingUtf16 means counted texts are UTF-16 code units;
// anything else means multibyte text in the ANSI code page.
constexpr int kTextEncodingUtf16 = 1;

// A viewport in client pixels (OpenGL orientation: bottom is the lower edge) with the
// bounds of its projection window.
struct ViewportRecord {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
};

// One node of the scene's object tree ("TREE" record).
struct TreeItem {
    std::wstring name;
    int data = -1;    // id of the scene objects the node stands for; -1 for a grouping node
    int id = -1;      // node id
    int parent = -1;  // parent node id; -1 at top level
    int icon = 0;     // index into the tree pane's image list
};

// The messages the viewer shows when it refuses a scene; they are the program's own texts.
inline constexpr const char* kMsgFileFormatInvalid = "File format is invalid!";
inline constexpr const char* kMsgVersionMismatch = "Version Missmatch !";

// Raised by every reader of file bytes when the bytes are not a well-formed scene:
// a payload whose leading word is not 0, a count or length that runs past its block,
// a negative size. what() is the text shown to the user; detail() says what was wrong.
class SceneFormatError : public std::runtime_error {
public:
    explicit SceneFormatError(std::string detail)
        : std::runtime_error(kMsgFileFormatInvalid), m_detail(std::move(detail)) {}
    const std::string& detail() const { return m_detail; }

private:
    std::string m_detail;
};

// Raised for a version-2 file (or a legacy environment record) dated after kNewestAcceptedDate.
class VersionMismatchError : public std::runtime_error {
public:
    VersionMismatchError() : std::runtime_error(kMsgVersionMismatch) {}
};
