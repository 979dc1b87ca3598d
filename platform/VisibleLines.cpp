#include "VisibleLines.h"

#include <QChar>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QRectF>
#include <QStringView>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// How QPainter::drawText lays out a text that is aligned to the left and the top and not
// wrapped (Qt 6's text formatting): every line feed becomes a line separator, carriage returns
// and tabs become spaces, and '&' marks a mnemonic unless the flags leave it out; the lines
// follow one another from the rectangle's top, the first at row 0, each next one at
// ceil(previous row + that line's height + the font's leading), where a line's height is the
// largest ascent plus descent of the fonts its characters are drawn in; a line is wrapped only
// when it is wider than the layout's line width. Characters of one script in the face's own
// glyphs give every line the face's ascent and descent: lines then stand
// ceil(ascent + descent + leading) pixels apart.
//
// What the layout of a line takes from the lines around it: the bidirectional algorithm runs
// over the whole text (no text here changes direction, so every character stays at level 0),
// and characters common to all scripts (digits, punctuation, spaces, line separators) take the
// script of the last letter before them, or before any letter, of the first one after them.
// The script picks the shaping rules, so an excerpt whose first lines begin with such
// characters starts with one letter of the script they have in the whole text, on a line of its
// own above the excerpt.

namespace platform {
namespace {

// The line width of a text that is not wrapped: a wider line is wrapped all the same.
constexpr double kLayoutLineWidth = 16777216.0;

// Lines of up to this many characters are laid out whole; a longer one is cut at a length
// found by trying ever longer beginnings, starting at this one.
constexpr qsizetype kShortLine = 256;

enum CharKind : quint8 {
    kUnseen = 0,
    kOther,   // the whole text has to be laid out
    kCommon,  // takes the script of the letters around it
    kLetter,  // a script of its own, drawn in the face
};

// What the layout makes of the characters of one font, learnt as they are met.
class FaceCharacters {
public:
    explicit FaceCharacters(const QFont& font)
        : m_font(font), m_metrics(font), m_face(QRawFont::fromFont(font)), m_basic(0x10000, kUnseen) {}

    bool Valid() const { return m_face.isValid(); }
    const QFontMetricsF& Metrics() const { return m_metrics; }

    CharKind Kind(char32_t ucs4) {
        if (ucs4 < 0x10000) {
            quint8& kind = m_basic[ucs4];
            if (kind == kUnseen) {
                kind = Classify(ucs4);
            }
            return static_cast<CharKind>(kind);
        }
        auto it = m_astral.constFind(ucs4);
        if (it == m_astral.constEnd()) {
            it = m_astral.insert(ucs4, Classify(ucs4));
        }
        return static_cast<CharKind>(*it);
    }

    // How far the glyphs met so far reach beyond their line's cell (above its top, below its
    // bottom, left of their origin) and their widest advance, in pixels.
    double inkAbove = 0;
    double inkBelow = 0;
    double inkLeft = 0;
    double widestAdvance = 0;

private:
    CharKind Classify(char32_t ucs4) {
        switch (QChar::category(ucs4)) {
            case QChar::Mark_NonSpacing:
            case QChar::Mark_SpacingCombining:
            case QChar::Mark_Enclosing:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Other_Surrogate:
            case QChar::Other_PrivateUse:
            case QChar::Other_NotAssigned:
                return kOther;
            default:
                break;
        }
        switch (QChar::direction(ucs4)) {
            case QChar::DirL:
            case QChar::DirEN:
            case QChar::DirES:
            case QChar::DirET:
            case QChar::DirCS:
            case QChar::DirWS:
            case QChar::DirON:
                break;
            default:
                return kOther;
        }
        const QChar::Script script = QChar::script(ucs4);
        if (script == QChar::Script_Inherited || script == QChar::Script_Unknown ||
            !m_face.supportsCharacter(ucs4)) {
            return kOther;
        }
        if (script != QChar::Script_Common && !ScriptInFace(script, ucs4)) {
            return kOther;
        }
        MeasureGlyph(ucs4);
        return script == QChar::Script_Common ? kCommon : kLetter;
    }

    // Whether the layout draws the letters of a script in the face itself, at its ascent and
    // descent: the font it picks for a script need not be the one asked for.
    bool ScriptInFace(QChar::Script script, char32_t letter) {
        const auto known = m_scripts.find(script);
        if (known != m_scripts.end()) {
            return known->second;
        }
        QTextLayout layout(QString::fromUcs4(&letter, 1), m_font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        bool inFace = false;
        if (line.isValid() && line.ascent() == m_metrics.ascent() && line.descent() == m_metrics.descent()) {
            const QList<QGlyphRun> runs = layout.glyphRuns();
            if (runs.size() == 1) {
                const QRawFont used = runs.front().rawFont();
                inFace = used.familyName() == m_face.familyName() && used.styleName() == m_face.styleName() &&
                         used.pixelSize() == m_face.pixelSize() && used.weight() == m_face.weight() &&
                         used.style() == m_face.style();
            }
        }
        m_scripts.emplace(script, inFace);
        return inFace;
    }

    void MeasureGlyph(char32_t ucs4) {
        const QList<quint32> glyphs = m_face.glyphIndexesForString(QString::fromUcs4(&ucs4, 1));
        if (glyphs.isEmpty()) {
            return;
        }
        const QRectF ink = m_face.boundingRect(glyphs.front());
        inkAbove = std::max(inkAbove, -ink.top() - m_metrics.ascent());
        inkBelow = std::max(inkBelow, ink.bottom() - m_metrics.descent());
        inkLeft = std::max(inkLeft, -ink.left());
        const QList<QPointF> advances = m_face.advancesForGlyphIndexes(glyphs);
        if (!advances.isEmpty()) {
            widestAdvance = std::max(widestAdvance, std::abs(advances.front().x()));
        }
    }

    QFont m_font;
    QFontMetricsF m_metrics;
    QRawFont m_face;
    std::vector<quint8> m_basic;
    QHash<char32_t, quint8> m_astral;
    std::map<QChar::Script, bool> m_scripts;
};

// The character at i as the layout sees it (carriage returns and tabs are spaces), and the
// index after it; false for half a surrogate pair.
bool Decode(const QChar* chars, qsizetype length, qsizetype& i, char32_t& ucs4) {
    const char16_t c = chars[i].unicode();
    ++i;
    if (QChar::isHighSurrogate(c)) {
        if (i < length && QChar::isLowSurrogate(chars[i].unicode())) {
            ucs4 = QChar::surrogateToUcs4(c, chars[i].unicode());
            ++i;
            return true;
        }
        return false;
    }
    if (QChar::isLowSurrogate(c)) {
        return false;
    }
    ucs4 = (c == u'\r' || c == u'\t') ? char32_t(u' ') : char32_t(c);
    return true;
}

// A line of this many characters or more could be wider than the layout's line width (kerning
// allowed for).
qsizetype WrapLength(const QFontMetricsF& metrics) {
    return static_cast<qsizetype>(kLayoutLineWidth / 4 / std::max(1.0, metrics.maxWidth()));
}

// The lines of a text all of whose characters the face draws in its own glyphs: they stand one
// pitch apart.
struct StackedLines {
    double cellHeight = 0;       // a line's ascent plus descent, in pixels
    qint64 pitch = 0;            // rows from a line's top to the next one's
    qint64 count = 1;            // one more than the line feeds
    qint64 firstLongLine = -1;   // the first line that could be wrapped, or -1
    qsizetype firstLetter = -1;  // where the first letter of a script of its own stands, or -1
};

// Every character once: whether each line is laid out as on its own, and the glyphs' reach
// (kept by face). Nothing for flags other than left and top alignment with or without
// mnemonics, or for a character that needs the whole text laid out.
std::optional<StackedLines> StackLines(FaceCharacters& face, int flags, const QString& text) {
    if ((flags & ~Qt::TextShowMnemonic) != static_cast<int>(Qt::AlignLeft | Qt::AlignTop) || !face.Valid()) {
        return std::nullopt;
    }
    const QFontMetricsF& metrics = face.Metrics();
    StackedLines lines;
    lines.cellHeight = metrics.ascent() + metrics.descent();
    lines.pitch = static_cast<qint64>(std::ceil(lines.cellHeight + metrics.leading()));
    if (!(lines.cellHeight > 0) || lines.pitch <= 0) {
        return std::nullopt;
    }
    const qsizetype wrapLength = WrapLength(metrics);
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype length = text.size();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = chars[i];
        if (c == u'\n') {
            if (lines.firstLongLine < 0 && i - lineStart >= wrapLength) {
                lines.firstLongLine = lines.count - 1;
            }
            ++lines.count;
            lineStart = i + 1;
            continue;
        }
        CharKind kind = kOther;
        if (!QChar::isSurrogate(c)) {
            kind = face.Kind(c == u'\r' || c == u'\t' ? u' ' : c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(chars[i + 1])) {
            kind = face.Kind(QChar::surrogateToUcs4(c, chars[i + 1]));
            ++i;
        }
        if (kind == kOther) {
            return std::nullopt;
        }
        if (kind == kLetter && lines.firstLetter < 0) {
            lines.firstLetter = QChar::isHighSurrogate(c) ? i - 1 : i;
        }
    }
    if (lines.firstLongLine < 0 && length - lineStart >= wrapLength) {
        lines.firstLongLine = lines.count - 1;
    }
    return lines;
}

// The rows a text's stacked lines fill: nothing where a line before the last could be wrapped,
// and so move the lines after it.
std::optional<qint64> StackedHeight(const StackedLines& stacked) {
    if (stacked.firstLongLine >= 0 && stacked.firstLongLine < stacked.count - 1) {
        return std::nullopt;
    }
    return (stacked.count - 1) * stacked.pitch + static_cast<qint64>(std::ceil(stacked.cellHeight));
}

// VisibleLinesOf, of a text whose characters have been through StackLines.
std::optional<VisibleLines> LinesInBand(FaceCharacters& face, const StackedLines& stacked, int flags,
                                        const QString& text, qint64 top, qint64 bottom, int right) {
    if (bottom <= top || right <= 0) {
        return std::nullopt;
    }
    const QFontMetricsF& metrics = face.Metrics();
    const double cellHeight = stacked.cellHeight;
    const qint64 pitch = stacked.pitch;
    const qint64 lines = stacked.count;
    const qint64 firstLongLine = stacked.firstLongLine;
    const qsizetype firstLetter = stacked.firstLetter;
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype length = text.size();

    // Line j's cell is rows [j pitch, j pitch + cellHeight); the ink of its glyphs, and the
    // underline of a mnemonic, stay within reach rows of it (two more for antialiasing).
    const double underline = metrics.underlinePos() + metrics.lineWidth() - metrics.descent();
    const qint64 reach =
        static_cast<qint64>(std::ceil(std::max({0.0, face.inkAbove, face.inkBelow, underline}))) + 2;
    // A cut line keeps what reaches columns [0, right): glyphs further on start this far right
    // of them, and the few before a cut, shaped without what follows, as far again.
    const double sideReach = std::ceil(std::max(0.0, face.inkLeft)) + 4 * std::ceil(face.widestAdvance) + 2;
    if (top >= lines * pitch + reach) {
        return VisibleLines{QString(), top};  // below every line's reach
    }
    bottom = std::min(bottom, lines * pitch + reach);
    auto reachesBand = [&](qint64 line) { return line * pitch + cellHeight + reach > top; };
    qint64 first = std::max<qint64>(0, static_cast<qint64>((top - cellHeight - reach) / pitch));
    while (first > 0 && reachesBand(first - 1)) {
        --first;
    }
    while (!reachesBand(first)) {
        ++first;
    }
    const qint64 last = bottom + reach <= 0 ? -1 : std::min(lines - 1, (bottom + reach - 1) / pitch);
    // Where a long line is wrapped is known only from laying it out: lines after it cannot be
    // placed, but its own beginning can, and whatever follows it stands a pitch or more below.
    if (firstLongLine >= 0 && firstLongLine < last) {
        return std::nullopt;
    }
    if (first > last) {
        return VisibleLines{QString(), first * pitch};
    }

    // Where the first line that shows starts, counted from the nearer end of the text (a
    // screen text shows its last lines), and the last letter before it.
    qsizetype pos = 0;
    if (first > 0 && first < lines / 2) {
        for (qint64 feeds = 0; feeds < first; ++pos) {
            feeds += chars[pos] == u'\n';
        }
    } else if (first > 0) {
        pos = length;
        for (qint64 feeds = 0; feeds < lines - first; --pos) {
            feeds += chars[pos - 1] == u'\n';
        }
        ++pos;
    }
    qsizetype lastLetter = -1;
    for (qsizetype i = pos; i > 0 && lastLetter < 0; --i) {
        const char16_t c = chars[i - 1];
        if (QChar::isLowSurrogate(c)) {
            if (face.Kind(QChar::surrogateToUcs4(chars[i - 2], c)) == kLetter) {
                lastLetter = i - 2;
            }
            --i;
        } else if (c != u'\n' && face.Kind(c == u'\r' || c == u'\t' ? u' ' : c) == kLetter) {
            lastLetter = i - 1;
        }
    }

    // The lines that show; of a long one, as much as can show in columns [0, right).
    QString body;
    bool cut = false;
    const QRectF unbounded(0, 0, 1 << 20, 1 << 20);
    for (qint64 line = first; line <= last; ++line) {
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0) {
            end = length;
        }
        const QStringView content(chars + pos, end - pos);
        qsizetype keep = content.size();
        for (qsizetype tried = kShortLine; tried < content.size(); tried *= 4) {
            const qsizetype prefix = content[tried - 1].isHighSurrogate() ? tried + 1 : tried;
            if (metrics.boundingRect(unbounded, flags, content.left(prefix).toString()).width() >=
                right + sideReach) {
                keep = prefix;
                break;
            }
        }
        cut = cut || keep < content.size();
        body += content.left(keep);
        if (end < length) {
            body += u'\n';  // the line's own separator, after the last line too
        }
        pos = end + 1;
    }

    // The script that characters common to all scripts at the excerpt's start take in the whole
    // text, and the one they would take in the excerpt on its own.
    const qsizetype contextLetter = lastLetter >= 0 ? lastLetter : firstLetter;
    auto scriptAt = [](const QString& s, qsizetype i) {
        char32_t ucs4 = 0;
        Decode(s.constData(), s.size(), i, ucs4);
        return QChar::script(ucs4);
    };
    const QChar::Script wanted = contextLetter >= 0 ? scriptAt(text, contextLetter) : QChar::Script_Common;
    QChar::Script own = QChar::Script_Common;
    bool commonFirst = false;
    for (qsizetype i = 0; i < body.size();) {
        const qsizetype at = i;
        char32_t ucs4 = 0;
        if (body[i] == u'\n') {
            ++i;
        } else {
            Decode(body.constData(), body.size(), i, ucs4);
            if (face.Kind(ucs4) == kLetter) {
                own = scriptAt(body, at);
                break;
            }
        }
        commonFirst = true;
    }
    const bool needsContext = commonFirst && own != wanted;
    if (first == 0 && last == lines - 1 && !cut && !needsContext) {
        return std::nullopt;
    }
    if (!needsContext) {
        return VisibleLines{body, first * pitch};
    }
    // The letter stands on a line of its own above the excerpt, with empty lines between where
    // it would reach the band.
    qint64 above = 1;
    while ((first - above) * pitch + cellHeight + reach > top) {
        ++above;
    }
    const qsizetype letterLength = QChar::isHighSurrogate(chars[contextLetter]) ? 2 : 1;
    return VisibleLines{text.mid(contextLetter, letterLength) + QString(above, u'\n') + body,
                        (first - above) * pitch};
}

}  // namespace

qsizetype UnwrappedLength(const QFont& font) {
    return WrapLength(QFontMetricsF(font));
}

std::optional<qint64> StackedTextHeight(const QFont& font, int flags, const QString& text) {
    FaceCharacters face(font);
    const std::optional<StackedLines> stacked = StackLines(face, flags, text);
    return stacked ? StackedHeight(*stacked) : std::nullopt;
}

std::optional<VisibleLines> VisibleLinesOf(const QFont& font, int flags, const QString& text, qint64 top,
                                           qint64 bottom, int right) {
    if (bottom <= top || right <= 0) {
        return std::nullopt;
    }
    FaceCharacters face(font);
    const std::optional<StackedLines> stacked = StackLines(face, flags, text);
    return stacked ? LinesInBand(face, *stacked, flags, text, top, bottom, right) : std::nullopt;
}

std::optional<VisibleLines> LastVisibleLines(const QFont& font, int flags, const QString& text, qint64 rows,
                                             int right, qint64 maxHeight, qint64& height) {
    if (rows <= 0 || right <= 0) {
        return std::nullopt;
    }
    FaceCharacters face(font);
    const std::optional<StackedLines> stacked = StackLines(face, flags, text);
    const std::optional<qint64> stackedHeight = stacked ? StackedHeight(*stacked) : std::nullopt;
    if (!stackedHeight) {
        return std::nullopt;
    }
    const qint64 kept = std::min(*stackedHeight, maxHeight);
    std::optional<VisibleLines> lines =
        LinesInBand(face, *stacked, flags, text, kept - std::min(rows, kept), kept, right);
    if (lines) {
        height = kept;
    }
    return lines;
}

}  // namespace platform
