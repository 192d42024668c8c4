/*
 * Paints prepared pages onto a QPainter. paintPreparedPage() optionally fills white paper, then
 * paints items in list order, so later items cover earlier ones. paintPreparedItem() dispatches on
 * the content type; most kinds paint fill, then content, then frame, so the frame stays on top.
 * paintText() uses plain drawText for unrotated non-HTML text. Otherwise it clips to the object's
 * rect, rotates about its centre, and lays out HTML through layoutHtmlText(). Frames, shapes,
 * gradients, check boxes and pictures have their own helpers, each drawing into the item's rect.
 */
#include "PagePainter.h"

#include "Barcode.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

namespace render {

int TextStyle::drawFlags() const {
    int flags = static_cast<int>(alignment);
    // Justify replaces whichever horizontal flag the alignment holds and keeps the vertical one;
    // e.g. AlignRight|AlignBottom becomes AlignJustify|AlignBottom.
    if (justify) flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignJustify;
    if (wordWrap) flags |= Qt::TextWordWrap;
    // Left and right are places on the page, also for right-to-left paragraphs.
    return flags | Qt::AlignAbsolute;
}

int TextStyle::drawFlagsFor(const QString& text) const {
    // Said outright: a painter's own direction (a widget's) must not decide.
    return drawFlags() |
           (rightToLeft || text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

namespace {

QPen framePen(const FrameStyle& f) {
    // Non-cosmetic, so the width scales with the painter's transform. Flat caps end each side
    // exactly at the corner points.
    QPen pen(f.color, f.width, f.penStyle, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(false);
    return pen;
}

} // namespace

void paintFrame(QPainter& p, const FrameStyle& f, const QRectF& r) {
    // The shadow is two strips of width s, drawn even when no frame side is set. One runs down the
    // right side starting s below the top; the other runs along the bottom starting s right of the
    // left edge.
    if (f.shadow && f.shadowWidth > 0) {
        const double s = f.shadowWidth;
        p.fillRect(QRectF(r.right(), r.top() + s, s, r.height()), f.shadowColor);
        p.fillRect(QRectF(r.left() + s, r.bottom(), r.width(), s), f.shadowColor);
    }
    if (!f.any()) return;
    p.save();
    p.setBrush(Qt::NoBrush);
    auto draw = [&](double off) {
        const QRectF q = r.adjusted(off, off, -off, -off);
        p.setPen(framePen(f));
        if (f.left) p.drawLine(q.topLeft(), q.bottomLeft());
        if (f.right) p.drawLine(q.topRight(), q.bottomRight());
        if (f.top) p.drawLine(q.topLeft(), q.topRight());
        if (f.bottom) p.drawLine(q.bottomLeft(), q.bottomRight());
    };
    // Each side is drawn twice, width outside and width inside the rect. With width 1 on a rect
    // from 0 to 100, the lines fall at -1 and 101, then at 1 and 99.
    if (f.doubleLine) {
        draw(-f.width);
        draw(f.width);
    } else {
        draw(0);
    }
    p.restore();
}

void paintBox(QPainter& p, const BoxStyle& box, const QRectF& r) {
    if (box.fill.isValid()) p.fillRect(r, box.fill);
    paintFrame(p, box.frame, r);
}

void paintText(QPainter& p, const TextStyle& s, const QRectF& r, const QString& text) {
    if (text.isEmpty()) return;
    // The gaps inset the text box on every side; the clip on the rotated or HTML path uses r
    // itself, not this box.
    QRectF box = r.adjusted(s.gapX, s.gapY, -s.gapX, -s.gapY);
    // Brings any rotation into 0 to 359, so -90 becomes 270.
    const int rot = ((s.rotation % 360) + 360) % 360;
    if (rot == 0 && !s.html) {
        // drawText clips to the box by itself, and only when the text does not fit: a clip of
        // our own for every text would cost a PDF state change each.
        p.setFont(s.font);
        p.setPen(s.color);
        p.drawText(box, s.drawFlagsFor(text), text);
        return;
    }
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    if (rot != 0) {
        p.translate(r.center());
        p.rotate(-rot);
        // At 90 or 270 degrees the box swaps width and height and is centred on the new origin.
        // Other angles keep the box's size and shift it so that r's centre is the origin.
        if (rot == 90 || rot == 270)
            box = QRectF(-box.height() / 2, -box.width() / 2, box.height(), box.width());
        else
            box.translate(-r.center());
    }
    if (s.html) {
        QTextDocument doc;
        layoutHtmlText(doc, s, box.width(), text);
        // The document's laid-out height decides the vertical place. E.g. a box 100 high holding
        // text 40 high, centred, gives top = box.top() + 30.
        const double h = doc.size().height();
        double top = box.top();
        if (s.alignment & Qt::AlignBottom)
            top = box.bottom() - h;
        else if (s.alignment & Qt::AlignVCenter)
            top = box.top() + (box.height() - h) / 2;
        p.translate(box.left(), top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, s.color);
        // After the translate, the document's origin sits at (box.left(), top), so this is the box
        // expressed in document coordinates.
        context.clip = QRectF(0, box.top() - top, box.width(), box.height());
        doc.documentLayout()->draw(&p, context);
        p.restore();
        return;
    }
    p.setFont(s.font);
    p.setPen(s.color);
    p.drawText(box, s.drawFlagsFor(text), text);
    p.restore();
}

void layoutHtmlText(QTextDocument& doc, const TextStyle& s, double width, const QString& text) {
    doc.setDocumentMargin(0);
    doc.setDefaultFont(s.font);
    QTextOption option;
    option.setAlignment((s.justify ? Qt::AlignJustify : (s.alignment & Qt::AlignHorizontal_Mask)) |
                        Qt::AlignAbsolute);
    // Wrapping may break inside a word that is wider than the box.
    option.setWrapMode(s.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTextDirection(s.rightToLeft ? Qt::RightToLeft : Qt::LayoutDirectionAuto);
    doc.setDefaultTextOption(option);
    // The memo's lines stay lines; spaces stay as typed.
    QString html = text;
    html.replace(u'\n', QStringLiteral("<br>"));
    doc.setHtml(QStringLiteral("<span style=\"white-space: pre-wrap\">%1</span>").arg(html));
    // Width -1 turns off width-based wrapping. With wrapping, the width is at least 1, so a
    // zero-width box still lays out.
    doc.setTextWidth(s.wordWrap ? std::max(1.0, width) : -1);
}

void paintShape(QPainter& p, ShapeKind shape, const BoxStyle& box, const QRectF& r) {
    p.save();
    QPen pen(box.frame.color, box.frame.width, box.frame.penStyle, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(box.fill.isValid() ? QBrush(box.fill) : QBrush(Qt::NoBrush));
    switch (shape) {
    case ShapeKind::RoundRectangle: {
        // Corner radius is a quarter of the shorter side, e.g. 40 for a 200 × 160 rect.
        const double c = std::min(r.width(), r.height()) / 4;
        p.drawRoundedRect(r, c, c);
        break;
    }
    case ShapeKind::Ellipse:
        p.drawEllipse(r);
        break;
    case ShapeKind::Triangle: {
        const QPointF pts[] = {{r.center().x(), r.top()}, r.bottomRight(), r.bottomLeft()};
        p.drawPolygon(pts, 3);
        break;
    }
    case ShapeKind::Diamond: {
        const QPointF pts[] = {{r.center().x(), r.top()},
                               {r.right(), r.center().y()},
                               {r.center().x(), r.bottom()},
                               {r.left(), r.center().y()}};
        p.drawPolygon(pts, 4);
        break;
    }
    case ShapeKind::Diagonal1:
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
    case ShapeKind::Diagonal2:
        p.drawLine(r.bottomLeft(), r.topRight());
        break;
    case ShapeKind::Rectangle:
        p.drawRect(r);
        break;
    }
    p.restore();
}

void paintGradient(QPainter& p, const GradientItem& g, const QRectF& r) {
    switch (g.style) {
    // Styles 2 and 3 share one radial gradient, from the centre out to half the longer side.
    case 2:
    case 3: {
        QRadialGradient rg(r.center(), std::max(r.width(), r.height()) / 2);
        rg.setColorAt(0, g.begin);
        rg.setColorAt(1, g.end);
        p.fillRect(r, rg);
        break;
    }
    // Styles 4 and 5 run begin, end, begin, with the end colour in the middle: 4 from left to
    // right, 5 from top to bottom.
    case 4:
    case 5: {
        QLinearGradient lg = g.style == 4 ? QLinearGradient(r.topLeft(), r.topRight())
                                          : QLinearGradient(r.topLeft(), r.bottomLeft());
        lg.setColorAt(0, g.begin);
        lg.setColorAt(0.5, g.end);
        lg.setColorAt(1, g.begin);
        p.fillRect(r, lg);
        break;
    }
    default: {
        // Style 1 runs left to right; every other value, 0 included, runs top to bottom.
        QLinearGradient lg = g.style == 1 ? QLinearGradient(r.topLeft(), r.topRight())
                                          : QLinearGradient(r.topLeft(), r.bottomLeft());
        lg.setColorAt(0, g.begin);
        lg.setColorAt(1, g.end);
        p.fillRect(r, lg);
        break;
    }
    }
}

void paintCheckBox(QPainter& p, bool checked, const QColor& color, const QRectF& r) {
    // The box is 80% of the shorter side, centred; e.g. a 50 × 30 rect gives a 24 square. The
    // tick's pen is an eighth of that side, at least 1.
    const double side = std::min(r.width(), r.height()) * 0.8;
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    p.save();
    p.setPen(QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    if (checked) {
        QPen pen(color, std::max(1.0, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const QPointF pts[] = {{box.left() + side * 0.2, box.top() + side * 0.55},
                               {box.left() + side * 0.42, box.top() + side * 0.78},
                               {box.left() + side * 0.82, box.top() + side * 0.25}};
        p.drawPolyline(pts, 3);
    }
    p.restore();
}

void paintPicture(QPainter& p, const PictureItem& pic, const QRectF& r) {
    if (pic.image.isNull()) return;
    const QSizeF img = pic.image.deviceIndependentSize();
    QRectF target = r;
    // Unstretched, the image keeps its device-independent size, at the top-left or centred.
    // Stretched without keepAspect it fills r; with keepAspect it is scaled to fit inside r. The
    // clip cuts whatever exceeds r.
    if (!pic.stretched) {
        target = QRectF(r.topLeft(), img);
        if (pic.center) target.moveCenter(r.center());
    } else if (pic.keepAspect) {
        target = QRectF(r.topLeft(), img.scaled(r.size(), Qt::KeepAspectRatio));
        if (pic.center) target.moveCenter(r.center());
    }
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, pic.image);
    p.restore();
}

void paintPreparedItem(QPainter& p, const PreparedItem& item) {
    const QRectF& r = item.rect;
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, TextItem>) {
                // Fill first, then text, then frame, so the frame is drawn over the text.
                if (c.box && c.box->fill.isValid()) p.fillRect(r, c.box->fill);
                if (c.style) paintText(p, *c.style, r, c.text);
                if (c.box) paintFrame(p, c.box->frame, r);
            } else if constexpr (std::is_same_v<T, LineItem>) {
                p.save();
                // A line uses its own pen and end points; its rect plays no part in drawing.
                p.setPen(QPen(c.color, c.width, c.penStyle, Qt::FlatCap));
                p.drawLine(c.from, c.to);
                p.restore();
            } else if constexpr (std::is_same_v<T, ShapeItem>) {
                // A shape without a box style is not drawn at all, since the box supplies its pen
                // and brush.
                if (c.box) paintShape(p, c.shape, *c.box, r);
            } else if constexpr (std::is_same_v<T, PictureItem>) {
                if (c.box && c.box->fill.isValid()) p.fillRect(r, c.box->fill);
                paintPicture(p, c, r);
                if (c.box) paintFrame(p, c.box->frame, r);
            } else if constexpr (std::is_same_v<T, BarcodeItem>) {
                if (c.box && c.box->fill.isValid()) p.fillRect(r, c.box->fill);
                BarcodeLook look;
                look.showText = c.showText;
                look.rotation = c.rotation;
                look.color = c.color;
                paintBarcode(p, r, c.symbology, c.data, look);
                if (c.box) paintFrame(p, c.box->frame, r);
            } else if constexpr (std::is_same_v<T, CheckBoxItem>) {
                if (c.box && c.box->fill.isValid()) p.fillRect(r, c.box->fill);
                paintCheckBox(p, c.checked, c.color, r);
                if (c.box) paintFrame(p, c.box->frame, r);
            } else if constexpr (std::is_same_v<T, GradientItem>) {
                // A gradient fills the whole rect itself, so there is no separate fill step.
                paintGradient(p, c, r);
                if (c.box) paintFrame(p, c.box->frame, r);
            }
        },
        item.content);
}

void paintPreparedPage(QPainter& p, const PreparedPage& page, const PaintPageOptions& options) {
    // Without paperBackground the paper shows whatever the painter's device already holds.
    if (options.paperBackground) p.fillRect(QRectF(QPointF(0, 0), page.paperSize), Qt::white);
    for (const PreparedItem& item : page.items)
        paintPreparedItem(p, item);
}

} // namespace render
