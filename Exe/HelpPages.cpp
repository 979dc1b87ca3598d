/*
 * Lists the embedded help files, copies them into a private folder in the user's cache and opens
 * pages through a replaceable opener. PrepareHelpFolder creates and vets the folder, and
 * ExtractHelpResource copies one resource into it by file name. OpenUrl calls whatever function
 * SetOpenUrlFunction last stored.
 */
#include "HelpPages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>

namespace {

// A function-local static, built on first use; it defaults to the desktop opener until
// SetOpenUrlFunction replaces it.
OpenUrlFunction& OpenUrlSlot() {
    static OpenUrlFunction function = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return function;
}

}  // namespace

// Order matters: the caller treats the first two entries as the Japanese and the English page, and
// the rest as pictures.
const std::vector<HelpFile>& ViewerHelpFiles() {
    static const std::vector<HelpFile> files = {
        {144, "Orbiscope_Help_0_J.html"}, {146, "Orbiscope_Help_0_E.html"}, {148, "Orbiscope_Help_1.png"},
        {149, "Orbiscope_Help_2.png"},    {150, "Orbiscope_Help_3.png"},    {151, "Orbiscope_Help_4.png"},
        {152, "Orbiscope_Help_5.png"},    {6, "Orbiscope_Help_6.png"},      {145, "Orbiscope_Help_7.png"},
    };
    return files;
}

const std::vector<HelpFile>& VRHelpFiles() {
    static const std::vector<HelpFile> files = {
        {142, "Orbiscope_Help5_0_J.html"}, {143, "Orbiscope_Help5_0_E.html"},
        {230, "Orbiscope_Help2_1.png"},    {231, "Orbiscope_Help2_2.png"},
        {232, "Orbiscope_Help2_7.png"},    {233, "Orbiscope_Help2_9.png"},
        {234, "Orbiscope_Help2_3_J.png"},  {235, "Orbiscope_Help2_4_J.png"},
        {236, "Orbiscope_Help2_5_J.png"},  {237, "Orbiscope_Help2_6_J.png"},
        {238, "Orbiscope_Help2_8_J.png"},  {239, "Orbiscope_Help2_3_E.png"},
        {240, "Orbiscope_Help2_4_E.png"},  {241, "Orbiscope_Help2_5_E.png"},
        {242, "Orbiscope_Help2_6_E.png"},  {243, "Orbiscope_Help2_8_E.png"},
        {244, "Orbiscope_Help2_10.png"},   {246, "Orbiscope_Help2_11_J.png"},
        {247, "Orbiscope_Help2_12_J.png"}, {248, "Orbiscope_Help2_11_E.png"},
        {249, "Orbiscope_Help2_12_E.png"}, {250, "Orbiscope_Help2_13.gif"},
    };
    return files;
}

QString HelpResourcePath(const char* fileName) {
    return QStringLiteral(":/shell/help/") + QLatin1String(fileName);
}

QString PrepareHelpFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        return {};
    }
    const QString parent = cache + QStringLiteral("/Nimbrel/Orbiscope");
    // mkpath creates any missing parent folders with default permissions; only the last level,
    // below, is made with mode 0700.
    if (!QDir().mkpath(parent)) {
        return {};
    }
    const QString folder = parent + QStringLiteral("/help");
    const QByteArray native = QFile::encodeName(folder);
    // EEXIST is accepted because every run reuses the folder; the checks below then decide whether
    // what exists there is acceptable.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    // lstat: a symbolic link by this name is refused, not followed.
    struct stat info {};
    // Refuses anything that is not a plain directory owned by the effective user, including a
    // symbolic link, since lstat does not follow links.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return {};
    }
    // Only group and other bits are checked: mode 0755 gives 0755 & 077 = 055, so the folder is
    // reset to 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        return {};
    }
    return folder;
}

QString ExtractHelpResource(const QString& folder, const char* fileName) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(fileName);
    QFile source(HelpResourcePath(fileName));
    // A resource that cannot be read still yields its path; the browser will then miss that file.
    if (!source.open(QIODevice::ReadOnly)) {
        return path;
    }
    // Written aside and renamed, so a reader never sees half a file.
    QSaveFile target(path);
    if (target.open(QIODevice::WriteOnly)) {
        target.write(source.readAll());
        // commit replaces the target only when the write succeeded, so a failed copy leaves any
        // earlier file as it was.
        target.commit();
    }
    return path;
}

void SetOpenUrlFunction(OpenUrlFunction function) {
    OpenUrlSlot() = std::move(function);
}

bool OpenUrl(const QUrl& url) {
    // An empty function stored through SetOpenUrlFunction makes every open fail with false.
    return OpenUrlSlot() ? OpenUrlSlot()(url) : false;
}

QUrl MakerWebPage(bool english) {
    return QUrl(english ? QStringLiteral("https://www.nimbrel.example/en/")
                        : QStringLiteral("https://www.nimbrel.example/ja/"));
}
