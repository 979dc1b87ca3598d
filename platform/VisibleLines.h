// The part of a long multi-line text that a band of rows can show, found without laying out
// the rest. QPainter::drawText lays out and paints every line of a text, however many fall
// outside the picture, so a text of a million lines costs seconds. The lines of a text whose
// every character the face draws with its own glyphs, none changing the direction or joined to
// its neighbour as a mark, stand one line pitch apart, and each is laid out as it would be on
// its own: the lines that reach a band of rows follow from a count of line feeds, and only
// they need laying out.
#pragma once

#include <QFont>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

struct VisibleLines {
    QString text;    // whole lines of the text, joined by line feeds; a long line may be cut
                     // where nothing more of it can show
    qint64 top = 0;  // the row at which text starts, counted from the whole text's top
};

// Of text drawn by QPainter::drawText into a rectangle from its top-left corner with the flags
// Qt::AlignLeft | Qt::AlignTop, with or without Qt::TextShowMnemonic, the part that can reach
// rows [top, bottom) and columns [0, right) of the rectangle: drawn from row lines.top, it
// paints the same pixels there as the whole text. Rows and columns count from the rectangle's
// top-left corner; rows below the text's last line are empty.
// Nothing when the whole text has to be drawn: for other flags; for a character the face
// lacks, one that changes the direction, a mark, a control or format character, anywhere in
// the text (the place or the shape of a line would depend on what stands around it); for a
// line before the band long enough to be wrapped at the layout's width; or when every line
// can reach the band anyway.
std::optional<VisibleLines> VisibleLinesOf(const QFont& font, int flags, const QString& text, qint64 top,
                                           qint64 bottom, int right);

// The rows that text drawn as above fills, from the top of its first line to the bottom of its
// last, as QPainter's measuring call gives them, found from the count of its lines where they
// stand one pitch apart: nothing where the lines would have to be laid out (as for
// VisibleLinesOf), or where a line before the last is long enough to be wrapped at the
// layout's width. Of a last line wrapped there, only its first piece counts.
std::optional<qint64> StackedTextHeight(const QFont& font, int flags, const QString& text);

// StackedTextHeight, kept to maxHeight, and VisibleLinesOf for the text's last rows rows of
// that height, in one pass over the text: height is set where there are lines. Nothing where
// either would be nothing.
std::optional<VisibleLines> LastVisibleLines(const QFont& font, int flags, const QString& text, qint64 rows,
                                             int right, qint64 maxHeight, qint64& height);

// Lines of fewer characters than this, drawn without wrapping in the font's own glyphs, stay
// within the layout's line width.
qsizetype UnwrappedLength(const QFont& font);

}  // namespace platform
