// The help pages: HTML pages and their pictures, embedded as resources and written side by side
// into a private temporary folder, then opened with the desktop's browser.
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
