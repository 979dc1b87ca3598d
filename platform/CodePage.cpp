#include "CodePage.h"

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include "HostServices.h"

namespace platform {
namespace {

QByteArray& CodePageName() {
    static QByteArray name("windows-1252");
    return name;
}

}  // namespace

bool SetAnsiCodePage(const QByteArray& name) {
    // Never the system converter: that is UTF-8 here, not a Windows code page.
    if (name.isEmpty() || !QStringDecoder(name.constData()).isValid() ||
        !QStringEncoder(name.constData()).isValid()) {
        return false;
    }
    CodePageName() = name;
    return true;
}

QByteArray GetAnsiCodePage() {
    return CodePageName();
}

void SetAnsiCodePageForLanguage(bool englishUI) {
    SetAnsiCodePage(englishUI ? "windows-1252" : "CP932");
}

std::wstring DecodeAnsi(const char* bytes, int count) {
    if (!bytes || count <= 0) {
        return std::wstring();
    }
    // The converter keeps a lead byte cut off at the end for a next call that never comes; a
    // NUL after the text makes it settle that byte (as a substitute) and is then taken off again.
    QByteArray terminated(bytes, count);
    terminated.append('\0');
    QStringDecoder decoder(CodePageName().constData(), QStringConverter::Flag::Stateless);
    QString text = decoder.decode(terminated);
    if (text.endsWith(QChar(u'\0'))) {
        text.chop(1);
    }
    return text.toStdWString();
}

std::string EncodeAnsi(const std::wstring& text) {
    const QString qtext = QString::fromStdWString(text);
    QStringEncoder encoder(CodePageName().constData(), QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(qtext);
    if (encoder.hasError()) {
        // The converter's own substitute differs by code page (0x1A, 0xFCFC); take one
        // character at a time so that every unmappable one becomes a single '?'.
        bytes.clear();
        const QList<uint> codes = qtext.toUcs4();
        for (uint code : codes) {
            const char32_t c = code;
            QStringEncoder one(CodePageName().constData(), QStringConverter::Flag::Stateless);
            const QByteArray piece = one.encode(QString::fromUcs4(&c, 1));
            bytes += one.hasError() ? QByteArray("?") : piece;
        }
    }
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void InstallCodePageServices() {
    host::SetDecodeMultibyte(DecodeAnsi);
    host::SetEncodeMultibyte(EncodeAnsi);
}

}  // namespace platform
