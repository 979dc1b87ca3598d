/*
 * Stores and reads text settings through QSettings: on Windows in the current user's registry,
 * elsewhere in one INI file per executable base name. Each call checks the sub-key and value name,
 * turns the '\'-separated levels into a '/'-joined group, and opens a fresh store for that single
 * read or write. Reads copy the value into one static buffer and return its address. Writes sync
 * at once and map the store's status to a result code.
 */
#include "RegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <filesystem>
#include <memory>

namespace {

// One spelling for reading and writing alike.
constexpr char kMakerKey[] = "Nimbrel";

// Empty means the user's configuration folder. SetRegistryFolder replaces the value for all later
// calls.
QString& RegistryFolder() {
    static QString folder;
    return folder;
}

// For example, a folder of "/tmp/t" gives "/tmp/t/" followed by kMakerKey.
QString SettingsFolder() {
    const QString base = RegistryFolder().isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             : RegistryFolder();
    return base + QLatin1Char('/') + QLatin1String(kMakerKey);
}

// The group of a sub-key: its '\'-separated levels joined with '/'. False for a name that
// would reach another key (an empty level, or a '/' in a level's name).
bool GroupOf(const wchar_t* subKey, QString* group) {
    // A null sub-key counts as empty, which is the top level with no group.
    const QString key = QString::fromStdWString(subKey ? subKey : L"");
    if (key.contains(QLatin1Char('/'))) {
        return false;
    }
    QStringList levels = key.split(QLatin1Char('\\'));
    // Splitting an empty string yields one empty level, which the loop would reject, so clearing
    // it lets an empty key mean the top level. L"Tools\\App" becomes "Tools/App", while a doubled
    // or trailing backslash fails.
    if (key.isEmpty()) {
        levels.clear();
    }
    for (const QString& level : levels) {
        if (level.isEmpty()) {
            return false;
        }
    }
    *group = levels.join(QLatin1Char('/'));
    return true;
}

// Null and empty names are refused. A '/' or '\' would address a different group.
bool UsableValueName(const wchar_t* valueName, QString* name) {
    if (!valueName || !*valueName) {
        return false;
    }
    *name = QString::fromStdWString(valueName);
    return !name->contains(QLatin1Char('/')) && !name->contains(QLatin1Char('\\'));
}

// Each call opens its own store, so nothing is cached between reads and writes.
std::unique_ptr<QSettings> OpenStore() {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\") + QLatin1String(kMakerKey), QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(platform::RegistryFilePath(), QSettings::IniFormat);
#endif
}

// Shared by every successful read: each one overwrites the text that the previous read returned.
wchar_t g_readBuffer[kRegistryReadBufferLength];

// The file name of the running executable without folder and extension.
std::wstring ExeBaseName() {
    // Without an application object, the executable's path is read from /proc/self/exe. If that
    // fails, the path and so the base name are empty. completeBaseName strips only the last
    // suffix, so "tool.v2.exe" becomes "tool.v2".
    QString path;
    if (QCoreApplication::instance()) {
        path = QCoreApplication::applicationFilePath();
    } else {
        std::error_code error;
        path = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe", error).string());
    }
    return QFileInfo(path).completeBaseName().toStdWString();
}

}  // namespace

std::wstring GetRegistrySubKey() {
    return L"Tools\\" + ExeBaseName();
}

const wchar_t* ReadRegistryString(RegistryRoot, const wchar_t* subKey, const wchar_t* valueName) {
    QString group;
    QString name;
    if (!GroupOf(subKey, &group) || !UsableValueName(valueName, &name)) {
        return nullptr;
    }
#ifndef Q_OS_WIN
    if (!QFileInfo::exists(platform::RegistryFilePath())) {
        return nullptr;  // QSettings would not create it, but there is nothing to read either
    }
#endif
    std::unique_ptr<QSettings> store = OpenStore();
    const QString key = group.isEmpty() ? name : group + QLatin1Char('/') + name;
    // A status error or an absent key both read as missing.
    if (store->status() != QSettings::NoError || !store->contains(key)) {
        return nullptr;
    }
    const QVariant value = store->value(key);
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
        return nullptr;  // a list or another structure written by hand
    }
    const QString text = value.toString();
    // The text and its terminator must fit the buffer.
    if (text.size() >= kRegistryReadBufferLength) {
        return nullptr;
    }
    const std::wstring wide = text.toStdWString();  // never longer than text in UTF-16 units
    wide.copy(g_readBuffer, wide.size());
    g_readBuffer[wide.size()] = L'\0';
    return g_readBuffer;
}

const wchar_t* ReadRegistryString(const wchar_t* subKey, const wchar_t* valueName) {
    // This overload uses the current user's root. The root argument is not consulted by either
    // overload.
    return ReadRegistryString(HKEY_CURRENT_USER, subKey, valueName);
}

int WriteRegistryString(RegistryRoot, const wchar_t* subKey, const wchar_t* valueName,
                        const std::wstring& value) {
    QString group;
    QString name;
    if (!GroupOf(subKey, &group) || !UsableValueName(valueName, &name)) {
        return kRegistryKeyNotCreated;
    }
#ifndef Q_OS_WIN
    // The settings folder is made first, so a folder that cannot be created is reported as
    // kRegistryKeyNotCreated.
    if (!QDir().mkpath(SettingsFolder())) {
        return kRegistryKeyNotCreated;
    }
#endif
    std::unique_ptr<QSettings> store = OpenStore();
    const QString key = group.isEmpty() ? name : group + QLatin1Char('/') + name;
    store->setValue(key, QString::fromStdWString(value));
    // Syncing writes the value now, so the status checked next reflects this write.
    store->sync();
    switch (store->status()) {
        case QSettings::NoError:
            return 0;
        case QSettings::AccessError:
            return kRegistryAccessDenied;
        default:
            return kRegistryInvalidData;
    }
}

int WriteRegistryString(const wchar_t* subKey, const wchar_t* valueName, const std::wstring& value) {
    return WriteRegistryString(HKEY_CURRENT_USER, subKey, valueName, value);
}

namespace platform {

void SetRegistryFolder(const QString& folder) {
    RegistryFolder() = folder;
}

QString RegistryFilePath() {
    // A folder of "/tmp/t" and an executable named "tool" give "/tmp/t/" + kMakerKey +
    // "/tool.ini".
    return SettingsFolder() + QLatin1Char('/') + QString::fromStdWString(ExeBaseName()) +
           QStringLiteral(".ini");
}

}  // namespace platform
