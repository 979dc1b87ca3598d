// The help pages: HTML pages and their pictures, embedded as resources and written side by side
// into the program's help folder in the user's cache, then opened with the desktop's browser.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

struct HelpFile {
    int resourceId;        // the id the pages are known by in the program's resources
    const char* fileName;  // name in the temporary folder; the pages link to each other by it
};

// The viewer help, in the order of writing: Japanese page, English page, pictures.
const std::vector<HelpFile>& ViewerHelpFiles();
// The help on the VR function: Japanese page, English page, pictures.
const std::vector<HelpFile>& VRHelpFiles();

// Resource path of an embedded help file.
QString HelpResourcePath(const char* fileName);

// The folder the help pages go to: "Nimbrel/Orbiscope/help" in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache). One folder that every run writes its pages into again, so
// that runs leave nothing new behind, yet the browser still finds the pages after "-HELP" has
// ended the program. It is created private (0700); a folder of ours that others can reach is
// made private again. Empty when it cannot be made, or when something else has its name: a
// symbolic link, a file, or a folder of another user (pages written there could be changed
// or read by someone else).
QString PrepareHelpFolder();

// Writes the embedded file byte for byte into folder (which ends without "/"), replacing any
// file there, and returns the full path. When the file cannot be written the path is returned
// all the same: the browser then misses that page or picture.
QString ExtractHelpResource(const QString& folder, const char* fileName);

// Opens an address with the desktop's handler (a browser for pages). Tests replace it; the
// default is QDesktopServices::openUrl. The result is not waited for.
using OpenUrlFunction = std::function<bool(const QUrl&)>;
void SetOpenUrlFunction(OpenUrlFunction function);
bool OpenUrl(const QUrl& url);

// The maker's web page in the interface language.
QUrl MakerWebPage(bool english);
