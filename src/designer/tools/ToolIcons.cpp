/*
 * Paints 20-pixel icons chosen by a kind string. toolIcon hands draw to ui::drawnIcon, and draw
 * picks a branch by exact kind or by a frame- or align- prefix, using helpers for letters, text
 * lines, vertical placement and aligned boxes. Every shape sits at fixed coordinates in a 20 by 20
 * space. A kind that matches no branch paints nothing, and the ink and accent colours come from
 * the ui icon constants.
 */
#include "ToolIcons.h"
#include "ui/DrawnIcon.h"

#include <QPainter>

namespace tools {

namespace {

// References, so these follow the ui values.
const QColor& kInk = ui::kIconInk;
const QColor& kAccent = ui::kIconAccent;
const QColor kBox(0xd6, 0xea, 0xf8);

// A fixed pixel size of 17 centred in the 20-pixel square, so the letter size does not depend on
// screen DPI settings.
void letter(QPainter& p, const QString& text, bool bold, bool italic, bool underline) {
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(17);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, text);
}

// Lines of text, aligned as the alignment says (0 left, 1 centre, 2 right, 3 justified).
void textLines(QPainter& p, int how) {
    p.setPen(QPen(kInk, 1.6));
    // Lines alternate long and short; justified lines all use the full 14.
    const double widths[] = {14, 9, 14, 7};
    for (int i = 0; i < 4; ++i) {
        const double w = how == 3 ? 14 : widths[i];
        // Left and justified start at 3, centred lines sit about 10, and right-aligned lines end
        // at 17; a centred line of width 9 runs from 5.5 to 14.5.
        const double x = how == 0 || how == 3 ? 3 : how == 1 ? 10 - w / 2 : 17 - w;
        // The four rows fall at 4.5, 8.3, 12.1 and 15.9.
        p.drawLine(QPointF(x, 4.5 + i * 3.8), QPointF(x + w, 4.5 + i * 3.8));
    }
}

// A box in a frame, placed top (0), middle (1) or bottom (2).
void verticalPlace(QPainter& p, int where) {
    p.setPen(QPen(kInk, 1));
    p.drawRect(QRectF(2.5, 2.5, 15, 15));
    p.setPen(QPen(kAccent, 2));
    // Top, middle and bottom map to 5.5, 10 and 14.5 inside the frame.
    const double y = where == 0 ? 5.5 : where == 1 ? 10 : 14.5;
    p.drawLine(QPointF(6, y), QPointF(14, y));
}

// Two boxes aligned along a guide line.
void alignBoxes(QPainter& p, const QString& how) {
    p.setPen(QPen(kAccent, 1.5));
    QRectF a(0, 0, 12, 4.5), b(0, 0, 7, 4.5);
    // Left, right and hcentre stack two wide flat boxes; every other value puts two tall narrow
    // boxes side by side.
    const bool horizontal = how == u"left" || how == u"right" || how == u"hcentre";
    if (!horizontal) {
        a = QRectF(0, 0, 4.5, 12);
        b = QRectF(0, 0, 4.5, 7);
    }
    if (how == u"left") {
        p.drawLine(QPointF(3, 2), QPointF(3, 18));
        a.moveTopLeft({4, 4});
        b.moveTopLeft({4, 11});
    } else if (how == u"right") {
        p.drawLine(QPointF(17, 2), QPointF(17, 18));
        a.moveTopRight({16, 4});
        b.moveTopRight({16, 11});
    } else if (how == u"hcentre") {
        p.drawLine(QPointF(10, 2), QPointF(10, 18));
        // Centres at 6.25 and 13.75 stack the two boxes on either side of the middle.
        a.moveCenter({10, 6.25});
        b.moveCenter({10, 13.75});
    } else if (how == u"top") {
        p.drawLine(QPointF(2, 3), QPointF(18, 3));
        a.moveTopLeft({4, 4});
        b.moveTopLeft({11, 4});
    } else if (how == u"bottom") {
        p.drawLine(QPointF(2, 17), QPointF(18, 17));
        a.moveBottomLeft({4, 16});
        b.moveBottomLeft({11, 16});
    } else {
        p.drawLine(QPointF(2, 10), QPointF(18, 10));
        a.moveCenter({6.25, 10});
        b.moveCenter({13.75, 10});
    }
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBox);
    p.drawRect(a);
    p.drawRect(b);
}

void draw(QPainter& p, const QString& kind) {
    p.setRenderHint(QPainter::Antialiasing);
    if (kind == u"bold") {
        letter(p, QStringLiteral("B"), true, false, false);
    } else if (kind == u"italic") {
        letter(p, QStringLiteral("I"), false, true, false);
    } else if (kind == u"underline") {
        letter(p, QStringLiteral("U"), false, false, true);
    } else if (kind == u"text-left") {
        textLines(p, 0);
    } else if (kind == u"text-centre") {
        textLines(p, 1);
    } else if (kind == u"text-right") {
        textLines(p, 2);
    } else if (kind == u"text-justify") {
        textLines(p, 3);
    } else if (kind == u"text-top") {
        verticalPlace(p, 0);
    } else if (kind == u"text-middle") {
        verticalPlace(p, 1);
    } else if (kind == u"text-bottom") {
        verticalPlace(p, 2);
    } else if (kind.startsWith(u"frame-")) {
        // The four sides, thin and grey, with the ones the command sets drawn strong.
        p.setPen(QPen(QColor(0xb0, 0xb8, 0xc0), 1, Qt::DotLine));
        p.drawRect(QRectF(3.5, 3.5, 13, 13));
        p.setPen(QPen(kInk, 2.2));
        // mid(6) drops the frame- prefix; a side other than all, left, right, top or bottom leaves
        // only the dotted outline.
        const QString side = kind.mid(6);
        if (side == u"all" || side == u"left") p.drawLine(QPointF(3.5, 3.5), QPointF(3.5, 16.5));
        if (side == u"all" || side == u"right") p.drawLine(QPointF(16.5, 3.5), QPointF(16.5, 16.5));
        if (side == u"all" || side == u"top") p.drawLine(QPointF(3.5, 3.5), QPointF(16.5, 3.5));
        if (side == u"all" || side == u"bottom") p.drawLine(QPointF(3.5, 16.5), QPointF(16.5, 16.5));
    } else if (kind.startsWith(u"align-")) {
        // The align- prefix is also six characters long.
        alignBoxes(p, kind.mid(6));
    } else if (kind == u"same-width" || kind == u"same-height") {
        const bool width = kind == u"same-width";
        p.setPen(QPen(kInk, 1));
        p.setBrush(kBox);
        if (width) {
            p.drawRect(QRectF(4, 3, 12, 5));
            p.drawRect(QRectF(4, 12, 12, 5));
        } else {
            p.drawRect(QRectF(3, 4, 5, 12));
            p.drawRect(QRectF(12, 4, 5, 12));
        }
        p.setPen(QPen(kAccent, 1.2));
        if (width)
            p.drawLine(QPointF(4, 10), QPointF(16, 10));
        else
            p.drawLine(QPointF(10, 4), QPointF(10, 16));
    } else if (kind == u"distribute-h" || kind == u"distribute-v") {
        const bool across = kind == u"distribute-h";
        p.setPen(QPen(kInk, 1));
        p.setBrush(kBox);
        for (int i = 0; i < 3; ++i)
            p.drawRect(across ? QRectF(1.5 + i * 6.5, 5, 4, 10) : QRectF(5, 1.5 + i * 6.5, 10, 4));
    } else if (kind == u"centre-band-h" || kind == u"centre-band-v") {
        const bool across = kind == u"centre-band-h";
        p.fillRect(QRectF(1, 1, 18, 18), QColor(0xfb, 0xf1, 0xd8));
        p.setPen(QPen(QColor(0xc8, 0x9d, 0x3c), 1));
        p.drawRect(QRectF(1.5, 1.5, 17, 17));
        p.setPen(QPen(kInk, 1));
        p.setBrush(kBox);
        // Both variants draw a box away from the centre line, to the side the guide crosses.
        p.drawRect(across ? QRectF(6, 3, 8, 6) : QRectF(3, 7, 6, 6));
        p.setPen(QPen(kAccent, 1.2, Qt::DashLine));
        if (across)
            p.drawLine(QPointF(10, 2), QPointF(10, 18));
        else
            p.drawLine(QPointF(2, 10), QPointF(18, 10));
    }
}

} // namespace

QIcon toolIcon(const QString& kind) {
    // Each call paints a new icon for the given kind.
    return ui::drawnIcon(20, [&kind](QPainter& p) { draw(p, kind); });
}

} // namespace tools
