/*
 * Draws a set of small tree icons as vector pictures at run time, so no image files are needed.
 * Draw paints one picture, chosen by index, on a 16 x 16 logical grid, using a shared palette and
 * the Ink and Arrow helpers. DrawTreeIcon clamps the index, prepares a transparent antialiased
 * image and scales the grid to the requested pixel size before calling Draw. TreeIcon repeats this
 * at several sizes and gathers the results into one QIcon.
 */
#include "TreeIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

const int kTreeIconTable[kTreeIconCount] = {189, 174, 203, 166, 172, 167, 204, 183, 205, 188,
                                            173, 175, 206, 185, 181, 170, 180, 182, 179, 168,
                                            186, 169, 187, 184, 178, 207, 208, 176, 223};

namespace {

// Every picture is drawn on a 16 x 16 grid and scaled; strokes are 1.2 grid units or more so
// that they stay visible at 16 pixels.
const QColor kInk(40, 40, 48);
// kLightBlue is paired with kBlue as the lit or lighter face on surfaces, solids, panels and the
// globe.
const QColor kBlue(40, 110, 210);
const QColor kLightBlue(140, 190, 245);
const QColor kRed(210, 50, 40);
const QColor kGreen(40, 150, 60);
const QColor kYellow(240, 200, 60);
const QColor kOrange(235, 130, 30);
const QColor kGrey(150, 150, 160);
const QColor kPurple(130, 70, 190);

// Round joins and caps keep polyline corners and line ends soft at 16 pixels. The default width of
// 1.2 grid units is the minimum stroke the pictures use.
QPen Ink(qreal width = 1.2, const QColor& colour = kInk) {
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Draws the shaft in a 1.6-wide pen, then a filled triangular head built from the unit direction u
// and its normal n. The tip sits 1 unit past `to`, so it covers the shaft's round cap, which
// reaches 0.8 beyond `to`. The base is 3.5 units back and 5.2 units wide. For example, from (2,14)
// to (14,2) gives u ≈ (0.707,-0.707), which puts the tip at about (14.71,1.29).
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(Ink(1.6, colour));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    // A zero-length arrow keeps only its shaft, because dividing by the length would fail.
    if (length <= 0) {
        return;
    }
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    QPainterPath head;
    head.moveTo(to + u * 1.0);
    head.lineTo(to - u * 3.5 + n * 2.6);
    head.lineTo(to - u * 3.5 - n * 2.6);
    head.closeSubpath();
    // The head is filled without an outline. The pen and brush are left changed, so callers must
    // set their own pen before drawing anything further.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(head);
}

// Each case draws on the 16 x 16 grid that DrawTreeIcon has already scaled, so coordinates here
// are grid units rather than pixels.
void Draw(QPainter& p, int index) {
    p.setBrush(Qt::NoBrush);
    switch (index) {
        // An index with no case of its own falls through to the folder picture.
        default:
        case 0: {  // folder
            QPainterPath folder;
            folder.moveTo(1.5, 4);
            folder.lineTo(6, 4);
            folder.lineTo(7.5, 5.5);
            folder.lineTo(14.5, 5.5);
            folder.lineTo(14.5, 13.5);
            folder.lineTo(1.5, 13.5);
            folder.closeSubpath();
            p.setPen(Ink());
            p.setBrush(kYellow);
            p.drawPath(folder);
            break;
        }
        case 1: {  // field camera
            p.setPen(Ink());
            p.setBrush(kGrey);
            p.drawRoundedRect(QRectF(1.5, 5, 10, 8), 1.5, 1.5);
            QPolygonF lens{{11.5, 7.5}, {15, 5.5}, {15, 12.5}, {11.5, 10.5}};
            p.drawPolygon(lens);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(6.5, 9), 2.2, 2.2);
            break;
        }
        case 2: {  // surface: two lit triangles
            p.setPen(Ink());
            p.setBrush(kBlue);
            p.drawPolygon(QPolygonF{{1.5, 13.5}, {8, 2.5}, {8, 13.5}});
            p.setBrush(kLightBlue);
            p.drawPolygon(QPolygonF{{8, 2.5}, {14.5, 13.5}, {8, 13.5}});
            break;
        }
        case 3: {  // animated surface: a wave
            QPainterPath wave;
            wave.moveTo(1, 9);
            wave.cubicTo(4, 3, 6, 3, 8, 8);
            wave.cubicTo(10, 13, 12, 13, 15, 7);
            wave.lineTo(15, 14.5);
            wave.lineTo(1, 14.5);
            wave.closeSubpath();
            p.setPen(Ink());
            p.setBrush(kLightBlue);
            p.drawPath(wave);
            break;
        }
        case 4:  // line
            p.setPen(Ink(1.8, kRed));
            p.drawPolyline(QPolygonF{{1.5, 13}, {6, 6}, {10, 10}, {14.5, 3}});
            break;
        case 5:  // arrow
            Arrow(p, {2, 14}, {14, 2}, kRed);
            break;
        case 6: {  // oscillating vector: arrow with a swing mark
            Arrow(p, {3, 14}, {11, 3}, kOrange);
            p.setPen(Ink(1.2, kInk));
            // Qt arc angles are in sixteenths of a degree, counted anticlockwise from three
            // o'clock. This arc starts at 300 degrees and sweeps 90, so it crosses the right side
            // of the 10 x 10 box centred at (10,6).
            p.drawArc(QRectF(5, 1, 10, 10), 300 * 16, 90 * 16);
            break;
        }
        case 7:  // particles
            // With no pen set, each particle is a plain disc of radius 2.
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            for (QPointF c :
                 {QPointF(4, 4), QPointF(11, 3.5), QPointF(7.5, 8), QPointF(3.5, 12), QPointF(12, 12)}) {
                p.drawEllipse(c, 2, 2);
            }
            break;
        case 8:  // particle trail
            p.setPen(Ink(1.2, kGrey));
            p.drawPolyline(QPolygonF{{1.5, 14}, {5, 10}, {8, 9}, {11, 5}});
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(12, 4), 2.5, 2.5);
            break;
        case 9: {  // glyph particle: a small solid
            p.setPen(Ink());
            p.setBrush(kBlue);
            p.drawPolygon(QPolygonF{{8, 1.5}, {14, 5}, {14, 11}, {8, 14.5}, {2, 11}, {2, 5}});
            p.setBrush(kLightBlue);
            p.drawPolygon(QPolygonF{{8, 1.5}, {14, 5}, {8, 8.5}, {2, 5}});
            break;
        }
        case 10: {  // background: gradient panel
            // Gradient coordinates are logical, so the scale applies to them. The colour runs from
            // the top of the panel (y 1) to its bottom (y 15) at every icon size.
            QLinearGradient gradient(0, 1, 0, 15);
            gradient.setColorAt(0, kLightBlue);
            gradient.setColorAt(1, kBlue);
            p.setPen(Ink());
            p.setBrush(gradient);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            break;
        }
        case 11: {  // fan: three blades
            p.setPen(Ink(1.0));
            p.setBrush(kGreen);
            // For each blade, the origin moves to the centre and turns a further 120 degrees. The
            // ellipse spans x -2 to 2.5 and y -7.5 to -0.5, so it hangs off-centre above the hub.
            // save and restore stop the turns from adding up across blades.
            for (int blade = 0; blade < 3; ++blade) {
                p.save();
                p.translate(8, 8);
                p.rotate(blade * 120.0);
                p.drawEllipse(QRectF(-2, -7.5, 4.5, 7));
                p.restore();
            }
            // The hub is drawn after the blades so it covers their inner ends.
            p.setBrush(kInk);
            p.drawEllipse(QPointF(8, 8), 1.5, 1.5);
            break;
        }
        case 12: {  // camera path: dashed curve ending in a dot
            QPen dashed = Ink(1.4, kPurple);
            // Dash lengths are multiples of the pen width: 2 x 1.4 = 2.8 units of line, then 1.5 x
            // 1.4 = 2.1 units of gap.
            dashed.setDashPattern({2, 1.5});
            p.setPen(dashed);
            QPainterPath path;
            path.moveTo(1.5, 13);
            path.cubicTo(2, 3, 10, 14, 12, 4);
            p.drawPath(path);
            p.setPen(Qt::NoPen);
            p.setBrush(kPurple);
            p.drawEllipse(QPointF(12.5, 3.5), 2.2, 2.2);
            break;
        }
        case 13: {  // light: a sun
            p.setPen(Ink(1.4, kOrange));
            // Eight rays at 45-degree steps run from radius 4.5 to 7 around (8,8). Ray 0, for
            // example, goes from (12.5,8) to (15,8). The disc is drawn afterwards on top of their
            // inner ends.
            for (int ray = 0; ray < 8; ++ray) {
                const qreal a = ray * M_PI / 4;
                p.drawLine(QPointF(8 + 4.5 * std::cos(a), 8 + 4.5 * std::sin(a)),
                           QPointF(8 + 7 * std::cos(a), 8 + 7 * std::sin(a)));
            }
            p.setPen(Ink(1.0, kOrange));
            p.setBrush(kYellow);
            p.drawEllipse(QPointF(8, 8), 3.2, 3.2);
            break;
        }
        case 14: {  // screen text: a "T"
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawRect(QRectF(2, 2, 12, 2.5));
            p.drawRect(QRectF(6.7, 2, 2.6, 12));
            break;
        }
        case 15: {  // text label: a tag with a pointer line
            p.setPen(Ink(1.2));
            p.drawLine(QPointF(2, 14), QPointF(6, 9));
            p.setBrush(kYellow);
            p.drawRect(QRectF(5.5, 2, 9, 7));
            p.drawLine(QPointF(7.5, 4.5), QPointF(12.5, 4.5));
            p.drawLine(QPointF(7.5, 6.5), QPointF(11, 6.5));
            break;
        }
        case 16: {  // texture: a checker
            p.setPen(Qt::NoPen);
            // Cells are 3 units square, starting at (2,2). (x + y) % 2 alternates the colours, so
            // cell (0,0) is ink and its neighbours are white.
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    p.setBrush((x + y) % 2 ? QColor(Qt::white) : kInk);
                    p.drawRect(QRectF(2 + 3 * x, 2 + 3 * y, 3, 3));
                }
            }
            // The outline is drawn with no brush so it does not paint over the cells.
            p.setPen(Ink(1.0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(2, 2, 12, 12));
            break;
        }
        case 17: {  // toggle button
            p.setPen(Ink());
            p.setBrush(kGrey);
            p.drawRoundedRect(QRectF(1.5, 4.5, 13, 7), 3.5, 3.5);
            p.setBrush(kGreen);
            p.drawEllipse(QPointF(11, 8), 2.5, 2.5);
            break;
        }
        case 18: {  // environment: a globe
            p.setPen(Ink(1.1, kBlue));
            p.setBrush(kLightBlue);
            p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(8, 8), 3, 6.5);
            p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
            break;
        }
        case 19: {  // logo: a star
            QPolygonF star;
            // Points alternate between radius 7 (even i) and radius 3 (odd i), 36 degrees apart,
            // starting straight up. i = 0 gives (8,1.5). The centre is at y 8.5 so the star sits
            // lower in the square.
            for (int i = 0; i < 10; ++i) {
                const qreal r = i % 2 ? 3 : 7;
                const qreal a = -M_PI / 2 + i * M_PI / 5;
                star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
            }
            p.setPen(Ink(1.0));
            p.setBrush(kYellow);
            p.drawPolygon(star);
            break;
        }
        case 20:  // point marker: cross-hair
            p.setPen(Ink(1.4, kRed));
            p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
            p.drawLine(QPointF(8, 1), QPointF(8, 15));
            p.drawLine(QPointF(1, 8), QPointF(15, 8));
            break;
        case 21: {  // volume: a shaded cube
            p.setPen(Ink(1.0));
            p.setBrush(kPurple);
            p.drawPolygon(QPolygonF{{2, 5}, {10, 5}, {10, 14}, {2, 14}});
            // The top face is lighter and the side face darker than the front, which gives the
            // cube its shading.
            p.setBrush(kPurple.lighter(150));
            p.drawPolygon(QPolygonF{{2, 5}, {6, 1.5}, {14, 1.5}, {10, 5}});
            p.setBrush(kPurple.darker(130));
            p.drawPolygon(QPolygonF{{10, 5}, {14, 1.5}, {14, 10.5}, {10, 14}});
            break;
        }
        case 22: {  // text: "Ab" drawn as strokes
            p.setPen(Ink(1.5));
            p.drawPolyline(QPolygonF{{1.5, 14}, {4.5, 3}, {7.5, 14}});
            p.drawLine(QPointF(2.7, 10), QPointF(6.3, 10));
            p.drawLine(QPointF(10, 3), QPointF(10, 14));
            p.drawEllipse(QPointF(12.3, 11), 2.3, 3);
            break;
        }
        case 23:  // objects: three squares
            p.setPen(Ink(1.0));
            p.setBrush(kRed);
            p.drawRect(QRectF(1.5, 1.5, 6, 6));
            p.setBrush(kGreen);
            p.drawRect(QRectF(8.5, 1.5, 6, 6));
            p.setBrush(kBlue);
            p.drawRect(QRectF(5, 8.5, 6, 6));
            break;
        case 24: {  // eye
            QPainterPath eye;
            eye.moveTo(1, 8);
            // Two quadratic curves with controls at (8,1) and (8,15) meet at both corners and form
            // the almond outline.
            eye.quadTo(8, 1, 15, 8);
            eye.quadTo(8, 15, 1, 8);
            p.setPen(Ink());
            p.setBrush(Qt::white);
            p.drawPath(eye);
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
            break;
        }
        case 25: {  // clip plane: a slanted plane with a cut
            p.setPen(Ink());
            p.setBrush(kLightBlue);
            p.drawPolygon(QPolygonF{{1.5, 12}, {6, 3}, {14.5, 3}, {10, 12}});
            p.setPen(Ink(1.6, kRed));
            p.drawLine(QPointF(1, 14.5), QPointF(15, 14.5));
            break;
        }
        case 26: {  // contour: nested rings
            p.setPen(Ink(1.3, kGreen));
            p.drawEllipse(QPointF(8, 8), 6.5, 5.5);
            p.setPen(Ink(1.3, kOrange));
            p.drawEllipse(QPointF(8, 8), 4, 3.3);
            p.setPen(Ink(1.3, kRed));
            p.drawEllipse(QPointF(8, 8), 1.5, 1.2);
            break;
        }
        case 27: {  // mesh: a grid
            p.setPen(Ink(1.0, kBlue));
            // Four lines each way, at 2, 6, 10 and 14, make a 3 x 3 grid of cells.
            for (int i = 0; i < 4; ++i) {
                const qreal at = 2 + i * 4;
                p.drawLine(QPointF(at, 2), QPointF(at, 14));
                p.drawLine(QPointF(2, at), QPointF(14, at));
            }
            break;
        }
        case 28: {  // scene document with a folded corner
            // The page outline skips the top-right corner from (10,1.5) to (13.5,5). The polyline
            // below then draws the fold inside that cut.
            QPainterPath page;
            page.moveTo(3, 1.5);
            page.lineTo(10, 1.5);
            page.lineTo(13.5, 5);
            page.lineTo(13.5, 14.5);
            page.lineTo(3, 14.5);
            page.closeSubpath();
            p.setPen(Ink());
            p.setBrush(Qt::white);
            p.drawPath(page);
            p.drawPolyline(QPolygonF{{10, 1.5}, {10, 5}, {13.5, 5}});
            p.setPen(Ink(1.2, kBlue));
            p.drawLine(QPointF(5, 8), QPointF(11.5, 8));
            p.drawLine(QPointF(5, 11), QPointF(11.5, 11));
            break;
        }
    }
}

}  // namespace

QImage DrawTreeIcon(int index, int size) {
    // An out-of-range index draws picture 0 rather than failing.
    if (index < 0 || index >= kTreeIconCount) {
        index = 0;
    }
    // The image is filled transparent first, so only the strokes and fills are opaque.
    // Antialiasing smooths the fractional grid coordinates.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling by size / 16 maps the grid onto the image. At size 20 the factor is 1.25, so a 1.2
    // stroke becomes 1.5 pixels.
    painter.scale(size / 16.0, size / 16.0);
    Draw(painter, index);
    return image;
}

QIcon TreeIcon(int index) {
    QIcon icon;
    // Each size is drawn anew rather than resized from one bitmap, so strokes stay sharp. QIcon
    // picks the pixmap nearest the size it is asked for.
    for (int size : {16, 20, 32, 40}) {
        icon.addPixmap(QPixmap::fromImage(DrawTreeIcon(index, size)));
    }
    return icon;
}
