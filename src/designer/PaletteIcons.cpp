/*
 * Draws the palette and command icons by hand with QPainter, so each icon is plain vector drawing
 * rather than an image file. PaletteIcon hands Draw to ui::drawnIcon at size 32, and Draw picks
 * one drawing by the kind string. Every drawing uses a 32 by 32 coordinate square, two shared
 * colours taken from ui and one local paper colour. DrawBand holds the frame that the two band
 * kinds share. Any kind that matches no branch gets a dashed empty frame.
 */
#include "designer/PaletteIcons.h"
#include "ui/DrawnIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor& kInk = ui::kIconInk;
const QColor& kAccent = ui::kIconAccent;
const QColor kPaper(0xfd, 0xfe, 0xfe);

// Draws a framed sheet with a coloured stripe across its top, for the "band" and "databand" icons.
void DrawBand(QPainter& p, const QColor& stripe) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3, 6, 26, 20));
    // The stripe sits 0.75 inside the frame, which is half the 1.5 pen, so it leaves the border
    // visible: x starts at 3 + 0.75 = 3.75 and the width is 26 - 1.5 = 24.5.
    p.fillRect(QRectF(3.75, 6.75, 24.5, 6), stripe);
}

// Compares kind against fixed names one branch at a time and draws the first match. The painter's
// pen, brush and font stay as each branch leaves them.
void Draw(QPainter& p, const QString& kind) {
    p.setRenderHint(QPainter::Antialiasing);
    // Starts from a copy of the painter's current font, so each branch changes only the size,
    // weight or slant it sets.
    QFont f = p.font();
    if (kind == u"text") {
        f.setPixelSize(22);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kInk);
        // Centres the letter in the whole 32 by 32 square; the accent underline is drawn below it
        // at y 28.
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("A"));
        p.setPen(QPen(kAccent, 2));
        p.drawLine(QPointF(6, 28), QPointF(26, 28));
    } else if (kind == u"line") {
        p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 27), QPointF(27, 5));
    } else if (kind == u"shape") {
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(0xd6, 0xea, 0xf8));
        p.drawRoundedRect(QRectF(4, 8, 24, 17), 3, 3);
    } else if (kind == u"picture") {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 6, 24, 20));
        p.setBrush(QColor(0x58, 0xd6, 0x8d));
        QPainterPath hill;
        hill.moveTo(5, 25);
        hill.lineTo(13, 15);
        hill.lineTo(19, 21);
        hill.lineTo(22, 18);
        hill.lineTo(27, 25);
        hill.closeSubpath();
        p.setPen(Qt::NoPen);
        p.drawPath(hill);
        p.setBrush(QColor(0xf4, 0xd0, 0x3f));
        p.drawEllipse(QPointF(21, 11), 2.5, 2.5);
    } else if (kind == u"barcode") {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        // Even indices are bars and odd indices are gaps, and each step adds another 0.5. Traced:
        // the bar at x 5 is 2 wide, x becomes 7.5, then the gap of 1 moves it to 9, where the next
        // bar is 3 wide.
        const int widths[] = {2, 1, 3, 1, 1, 2, 3, 1, 2, 1};
        double x = 5;
        for (int i = 0; i < 10; ++i) {
            if (i % 2 == 0) p.drawRect(QRectF(x, 6, widths[i], 20));
            x += widths[i] + 0.5;
        }
    } else if (kind == u"checkbox") {
        p.setPen(QPen(kInk, 2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(6, 6, 20, 20));
        p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(10, 16), QPointF(14, 21), QPointF(22, 10)}));
    } else if (kind == u"rich") {
        f.setPixelSize(15);
        f.setItalic(true);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0xc0, 0x39, 0x2b));
        p.drawText(QRectF(0, 2, 16, 16), Qt::AlignCenter, QStringLiteral("R"));
        p.setPen(QPen(kInk, 2));
        // Draws three full-width lines at y 20, 24 and 28 under the letter. The two shorter lines
        // beside the letter follow.
        for (int y = 20; y <= 28; y += 4)
            p.drawLine(QPointF(4, y), QPointF(28, y));
        p.drawLine(QPointF(18, 8), QPointF(28, 8));
        p.drawLine(QPointF(18, 13), QPointF(28, 13));
    } else if (kind == u"gradient") {
        QLinearGradient g(0, 0, 32, 0);
        g.setColorAt(0, kPaper);
        g.setColorAt(1, kAccent);
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(g);
        p.drawRect(QRectF(4, 6, 24, 20));
    } else if (kind == u"chart") {
        p.setPen(Qt::NoPen);
        const QColor bars[] = {kAccent, QColor(0xe6, 0x7e, 0x22), QColor(0x27, 0xae, 0x60)};
        const double heights[] = {12, 20, 8};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(bars[i]);
            // Each bar stands on the baseline at y 27 and grows upward. The middle bar (i = 1)
            // starts at x 6 + 7.5 = 13.5, at y 27 - 20 = 7, and is 20 tall.
            p.drawRect(QRectF(6 + i * 7.5, 27 - heights[i], 6, heights[i]));
        }
        p.setPen(QPen(kInk, 1.5));
        // The axis lies half a unit below the bars' bottom edge, so its 1.5 pen does not cover
        // them.
        p.drawLine(QPointF(4, 27.5), QPointF(28, 27.5));
    } else if (kind == u"cross") {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 6, 24, 20));
        // The header strip is inset 0.75 inside the frame pen, as in DrawBand.
        p.fillRect(QRectF(4.75, 6.75, 22.5, 5), QColor(0xd6, 0xea, 0xf8));
        p.drawLine(QPointF(12, 6), QPointF(12, 26));
        p.drawLine(QPointF(20, 6), QPointF(20, 26));
        p.drawLine(QPointF(4, 12), QPointF(28, 12));
        p.drawLine(QPointF(4, 19), QPointF(28, 19));
    } else if (kind == u"ole") {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 6, 24, 20));
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(4, 6, 24, 20), Qt::AlignCenter, QStringLiteral("OLE"));
    } else if (kind == u"subreport") {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        // The back sheet comes first so that the front sheet, drawn over it with the paper brush,
        // hides the part where they overlap.
        p.drawRect(QRectF(8, 4, 18, 22));
        p.drawRect(QRectF(4, 8, 18, 22));
        p.setPen(QPen(kAccent, 2));
        p.drawLine(QPointF(8, 15), QPointF(18, 15));
        p.drawLine(QPointF(8, 20), QPointF(18, 20));
    } else if (kind == u"band") {
        DrawBand(p, QColor(0xf9, 0xe7, 0x9f));
    } else if (kind == u"databand") {
        DrawBand(p, QColor(0xab, 0xeb, 0xc6));
        p.setPen(QPen(kInk, 1));
        // Adds three short lines at y 16, 20 and 24 inside the band's body, below the stripe.
        for (int y = 16; y <= 24; y += 4)
            p.drawLine(QPointF(7, y), QPointF(25, y));
    } else if (kind == u"control") {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(0xea, 0xed, 0xed));
        p.drawRoundedRect(QRectF(3, 9, 26, 14), 3, 3);
        f.setPixelSize(8);
        p.setFont(f);
        p.drawText(QRectF(3, 9, 26, 14), Qt::AlignCenter, QStringLiteral("OK"));
    } else if (kind == u"select") {
        // A closed outline of a pointer whose tip is at (9, 4). It is filled with paper and
        // stroked with rounded joins.
        QPainterPath arrow;
        arrow.moveTo(9, 4);
        arrow.lineTo(9, 26);
        arrow.lineTo(14, 21);
        arrow.lineTo(18, 29);
        arrow.lineTo(21, 27.5);
        arrow.lineTo(17, 19.5);
        arrow.lineTo(24, 19.5);
        arrow.closeSubpath();
        p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kPaper);
        p.drawPath(arrow);
    } else {
        // Fallback for any kind not named above.
        p.setPen(QPen(kInk, 1.5, Qt::DashLine));
        p.drawRect(QRectF(5, 7, 22, 18));
    }
}

} // namespace

QIcon PaletteIcon(const QString& Kind) {
    // The lambda keeps a reference to Kind, so Kind must still exist whenever the drawing function
    // is called.
    return ui::drawnIcon(32, [&Kind](QPainter& p) { Draw(p, Kind); });
}
