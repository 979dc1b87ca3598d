// The viewpoint file of a scene: a small text file named like the scene with "_opt" appended
// that holds the camera every field starts from. Three lines of three numbers (eye, point
// looked at, up vector), an empty line and six comment lines:
//
//   1.000000e+00 2.000000e+00 3.000000e+00 <CR LF>      (eye, "%e")
//   ...centre, up...
//   <CR LF>
//   #from     : 1 , 2 , 3 <CR LF>                        ("%g")
//   #to, #ref, #direction (unit vector from eye to centre), #zoom (eye distance), #polygon
//
// Numbers are written and read in the C notation whatever the process locale ("0.5", never
// "0,5"). Reading takes the first three blank-separated tokens of each of the first three
// lines; anything after them, and every later line, is ignored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "LookAtCamera.h"

struct ViewpointFile {
    LookAtCamera camera;
    int polygonCount = 0;  // polygons of the frame drawn last; written as a comment only

    // The file's text, with CR LF line ends.
    std::string ToText() const;
    // The camera of a file's text, or nothing when one of the first three lines has fewer
    // than three tokens or a token that does not start with a finite number.
    static std::optional<LookAtCamera> ParseCamera(const std::string& text);

    // Beside the scene: the scene path with "_opt" appended.
    static std::filesystem::path BesidePath(const std::filesystem::path& scenePath);
    // The same name in the subfolder "OPT" of the scene's folder (of the working folder for a
    // path without folder part).
    static std::filesystem::path OptFolderPath(const std::filesystem::path& scenePath);

    // The camera of the viewpoint file beside the scene or, when that cannot be opened, of
    // the one in the "OPT" subfolder. Only regular files are read (a FIFO or a device in
    // their place counts as no file). Nothing when neither opens, when the path is empty, or
    // when the file that opened is malformed (the "OPT" file is not tried then).
    static std::optional<LookAtCamera> ReadCamera(const std::filesystem::path& scenePath);
    // Writes the file beside the scene: into a new file in the same folder that then replaces
    // the old one by renaming, so the old file survives a failed write and a symbolic link in
    // its place is replaced, never written through. Returns false when the path is empty or
    // the file cannot be written.
    bool Write(const std::filesystem::path& scenePath) const;

    // A scene path as the view holds it (wide text, see NativePath.h) as the file system's
    // bytes; empty for text that names no file.
    static std::filesystem::path NativePath(const std::wstring& path);
};
