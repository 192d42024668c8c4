/*
 * Paints report objects on the designer canvas, both as the designer shows them and as the printed
 * page would. `ObjectAppearance::of` reads an object's attributes once into a plain value.
 * `paintObject` then dispatches on its kind to a file-local helper. Each helper fills, draws the
 * content and finally the frame, so the frame lies on top. `paintObject` saves and restores the
 * painter around every call, so the pens, fonts and clips a helper sets never reach the next
 * object. Bands get a tinted strip and a caption tab whose place `bandCaptionRect` computes, so
 * the canvas can hit-test captions with the same geometry it paints.
 */
#include "ObjectPainter.h"

#include "PageLayout.h"
#include "PictureDecoder.h"
#include "render/Barcode.h"
#include "render/CrossTabGrid.h"
#include "render/PagePainter.h"
#include "render/TextLook.h"
#include "report/AttributeNames.h"
#include "report/Report.h"
#include "report/RichText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace canvas {

ObjectAppearance ObjectAppearance::of(const TfrxComponent* object) {
    ObjectAppearance a;
    a.object = object;
    a.kind = kindOf(object);
    a.elementClass = object->RawElementName();
    a.name = object->Name();
    a.style = styleOf(object);
    // Without hinting, glyphs are not snapped to device pixels, so a text's width scales evenly
    // with zoom instead of jumping between zoom levels.
    a.style.font.setHintingPreference(QFont::PreferNoHinting);
    switch (a.kind) {
    case ObjectKind::Band:
        a.dataSet = object->DataSetName();
        // A group header tells what it groups by.
        if (a.dataSet.isEmpty()) a.dataSet = object->Prop(report::attr::Condition);
        a.captionAbove = bandCaptionFitsAbove(object);
        break;
    case ObjectKind::Shape:
        // The ordinal follows the order of this list; paintShape clamps it to 0..6, so a value
        // outside that range draws the first or last shape.
        a.shape = enumOrdinal(object->Prop(report::attr::Shape),
                              {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle", "skDiamond",
                               "skDiagonal1", "skDiagonal2"});
        break;
    case ObjectKind::Line:
        a.diagonal = object->PropBool(report::attr::Diagonal);
        break;
    case ObjectKind::CheckBox:
        // A check box reads as checked unless its attribute says otherwise.
        a.checked = object->PropBool(report::attr::Checked, true);
        break;
    case ObjectKind::Gradient: {
        const render::GradientStyle g = render::gradientOf(object);
        a.gradientBegin = g.begin;
        a.gradientEnd = g.end;
        a.gradientStyle = g.style;
        break;
    }
    case ObjectKind::Picture:
        a.stretched = object->PropBool(report::attr::Stretched, true);
        a.keepAspect = object->PropBool(report::attr::KeepAspectRatio, true);
        a.center = object->PropBool(report::attr::Center);
        break;
    case ObjectKind::Subreport:
        a.text = object->Prop(report::attr::Page);
        break;
    default:
        break;
    }
    // Rich text is not in this list; it takes its text from its HTML further down.
    if (a.kind == ObjectKind::Memo || a.kind == ObjectKind::DialogControl || a.kind == ObjectKind::Barcode ||
        a.kind == ObjectKind::CheckBox)
        a.text = displayTextOf(object);
    // The text style is shared and const, so copies of an appearance reuse it without copying.
    if (a.kind == ObjectKind::Memo || a.kind == ObjectKind::RichText) {
        auto textStyle = render::textStyleOf(a.style);
        textStyle->html = render::holdsHtml(object);
        a.textStyle = std::move(textStyle);
    }
    if (a.kind == ObjectKind::RichText) a.text = report::RichText::htmlOf(object);
    // This is keyed on the element class rather than the kind, so any kind can carry a grid;
    // paintObject's default branch is where a grid gets drawn.
    if (render::isCrossTabElement(a.elementClass))
        if (const std::optional<render::CrossTabTemplate> crossTab =
                render::CrossTabTemplate::read(object, nullptr)) {
            const render::CrossTabGrid grid = render::CrossTabGrid::design(*crossTab);
            a.crossTabGrid = std::make_shared<const std::vector<render::PreparedItem>>(
                grid.part(grid.headerRows, grid.rowCount(), grid.headerColumns, grid.columnCount(), a.name));
        }
    return a;
}

// Groups band classes into five tints: data bands, group header/footer, page and column
// header/footer, report title/summary, and a grey for any other class.
QColor bandTint(const QByteArray& cls) {
    if (isDataBandClass(cls)) return QColor(226, 238, 252);
    if (cls == "TfrxGroupHeader" || cls == "TfrxGroupFooter") return QColor(232, 246, 232);
    if (cls == "TfrxPageHeader" || cls == "TfrxPageFooter" || cls == "TfrxColumnHeader" ||
        cls == "TfrxColumnFooter")
        return QColor(246, 240, 226);
    if (cls == "TfrxReportTitle" || cls == "TfrxReportSummary") return QColor(244, 234, 248);
    return QColor(238, 238, 238);
}

QString bandCaption(const ObjectAppearance& look) {
    // An unnamed band falls back to its short class name. With name "GroupHeader1" and dataSet
    // "Orders.City" the caption is "GroupHeader1: Orders.City".
    QString caption = look.name.isEmpty() ? shortClassName(look.elementClass) : look.name;
    if (!look.dataSet.isEmpty()) caption += QStringLiteral(": ") + look.dataSet;
    return caption;
}

namespace {

// Caption text is 10 pixels high, a little under kBandCaptionHeight (13), and unhinted so its
// measured width matches what is drawn at any zoom.
QFont captionFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(10);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace

QRectF bandCaptionRect(const ObjectAppearance& look, const QRectF& r) {
    // The metrics are built once on first call and reused; the font never changes.
    static const QFontMetricsF fm(captionFont());
    // The 12 pixels leave room for the 5-pixel left inset and 2-pixel right inset that paintObject
    // uses for the text. The tab never grows wider than the band. Example: band 300 wide, text 80
    // → tab 92 wide.
    const double w = std::min(r.width(), fm.horizontalAdvance(bandCaption(look)) + 12);
    if (look.captionAbove) return QRectF(r.left(), r.top() - kBandCaptionHeight, w, kBandCaptionHeight);
    // Inside a band shorter than 13 pixels the tab shrinks to the band's height, e.g. an 8-pixel
    // band gives an 8-pixel tab.
    return QRectF(r.left(), r.top(), w, std::min(kBandCaptionHeight, r.height()));
}

namespace {

QPen framePen(const FrameStyle& f) {
    // A flat cap and miter join keep line ends and corners flush with the object's box.
    QPen pen(f.color, f.width, f.penStyle, Qt::FlatCap, Qt::MiterJoin);
    // A non-cosmetic pen scales its width with the zoom, as the printed line would.
    pen.setCosmetic(false);
    return pen;
}

using render::paintFrame;

void paintDesignOutline(QPainter& p, const QRectF& r) {
    // Width 0 with a cosmetic pen stays one device pixel wide at every zoom, so the outline does
    // not thicken when zoomed in.
    QPen pen(QColor(150, 150, 150), 0, Qt::DotLine);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// Draws a light placeholder box with centred, wrapped text. An empty label shows the short class
// name over the object's name.
void paintLabelBox(QPainter& p, const ObjectAppearance& a, const QRectF& r, const QString& label) {
    p.save();
    p.setPen(QPen(QColor(120, 130, 150), 0));
    p.setBrush(QColor(240, 243, 248));
    p.drawRect(r);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    f.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(f);
    p.setPen(QColor(60, 70, 90));
    // The clip is intersected with any clip already set, so long labels never spill out of the box
    // or past an outer clip.
    p.setClipRect(r, Qt::IntersectClip);
    p.drawText(r.adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWordWrap,
               label.isEmpty() ? shortClassName(a.elementClass) + QLatin1Char('\n') + a.name : label);
    p.restore();
}

void paintPicture(QPainter& p, const ObjectAppearance& a, const QRectF& r, const PaintOptions& o) {
    const DecodedPicture pic = pictureOf(a.object);
    if (a.style.fill.isValid()) p.fillRect(r, a.style.fill);
    // Outside the designer a picture with no image draws only its fill and frame.
    if (pic.image.isNull()) {
        if (o.design) {
            // A picture from data shows where its pictures come from.
            const QString field = a.object->Prop(report::attr::DataField);
            const QString source = field.isEmpty()
                                       ? QString()
                                       : QStringLiteral("\n%1.\"%2\"").arg(a.object->DataSetName(), field);
            paintLabelBox(
                p, a, r,
                QStringLiteral("Picture\n") + a.name +
                    (pic.className.isEmpty() ? QString() : QStringLiteral(" (") + pic.className + u')') +
                    source);
        }
    } else {
        render::paintPicture(p, render::PictureItem{pic.image, a.stretched, a.keepAspect, a.center, nullptr},
                             r);
    }
    paintFrame(p, a.style.frame, r);
}

void paintShape(QPainter& p, const ObjectAppearance& a, const QRectF& r) {
    // The clamp keeps any ordinal inside the seven ShapeKind values before the cast.
    render::paintShape(p, static_cast<render::ShapeKind>(std::clamp(a.shape, 0, 6)),
                       render::BoxStyle{a.style.fill, a.style.frame}, r);
}

void paintGradient(QPainter& p, const ObjectAppearance& a, const QRectF& r) {
    render::paintGradient(p, render::GradientItem{a.gradientBegin, a.gradientEnd, a.gradientStyle, nullptr},
                          r);
    paintFrame(p, a.style.frame, r);
}

void paintCheckBox(QPainter& p, const ObjectAppearance& a, const QRectF& r) {
    if (a.style.fill.isValid()) p.fillRect(r, a.style.fill);
    render::paintCheckBox(p, a.checked, Qt::black, r);
    paintFrame(p, a.style.frame, r);
}

void paintBarcode(QPainter& p, const ObjectAppearance& a, const QRectF& r) {
    if (a.style.fill.isValid()) p.fillRect(r, a.style.fill);
    // The real encoding, as the report prints it; data that comes from an expression is
    // stood in for by sample digits.
    const QString barType = a.object ? a.object->Prop(report::attr::BarType) : QString();
    const std::optional<int> symbology = render::symbologyForObject(a.elementClass, barType);
    // With no symbology, data stays empty. The isEmpty test on the next condition then
    // short-circuits before *symbology is read, so that order must be kept.
    const QString data = symbology ? render::barcodeSampleData(*symbology, a.text) : QString();
    render::BarcodeLook look;
    // Without an object, the human-readable text is shown by default.
    look.showText = !a.object || a.object->PropBool(report::attr::ShowText, true);
    look.rotation = a.style.rotation;
    // Falls back to a labelled box when the type is unknown, there is no sample data, or the
    // barcode painter refuses the data.
    if (data.isEmpty() || !render::paintBarcode(p, r, *symbology, data, look))
        paintLabelBox(p, a, r, QStringLiteral("Bar code\n") + (barType.isEmpty() ? a.name : barType));
    paintFrame(p, a.style.frame, r);
}

void paintControl(QPainter& p, const ObjectAppearance& a, const QRectF& r) {
    const QByteArray& c = a.elementClass;
    const QColor face(240, 240, 240), border(122, 122, 122);
    // No save here: paintObject restores the font, pens and brushes this function changes.
    p.setFont(a.style.font);
    auto caption = [&](const QRectF& box, Qt::Alignment al) {
        p.setPen(a.style.fontColor);
        // An empty caption falls back to the control's name, so an unlabelled control still shows
        // what it is.
        p.drawText(box, static_cast<int>(al) | Qt::TextSingleLine, a.text.isEmpty() ? a.name : a.text);
    };
    if (c == "TfrxButtonControl" || c == "TfrxBitBtnControl") {
        p.setPen(QPen(border, 1));
        p.setBrush(QColor(225, 225, 225));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        QRectF textBox = r;
        if (c == "TfrxBitBtnControl") {
            const DecodedPicture g = pictureOf(a.object, u"Glyph.PropData");
            if (!g.image.isNull()) {
                const QSizeF gs = g.image.deviceIndependentSize();
                // A bitmap button's glyph often holds several states side by side; show the first.
                const double w = gs.width() >= 2 * gs.height() ? gs.height() : gs.width();
                const QRectF src(0, 0, w, gs.height());
                const QRectF dst(r.left() + 6, r.center().y() - gs.height() / 2, w, gs.height());
                p.drawImage(dst, g.image, src);
                // The caption is centred in the space right of the glyph.
                textBox.setLeft(dst.right() + 2);
            }
        }
        caption(textBox, Qt::AlignCenter);
    } else if (c == "TfrxLabelControl") {
        // The plain dialog face colour is not painted, so labels with the default background stay
        // see-through.
        if (a.style.fill.isValid() && a.style.fill != face) p.fillRect(r, a.style.fill);
        p.setPen(a.style.fontColor);
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, a.text.isEmpty() ? a.name : a.text);
    } else if (c == "TfrxCheckBoxControl" || c == "TfrxRadioButtonControl") {
        // The box is at most 13 pixels and never taller than the control; the caption starts 4
        // pixels past it.
        const double s = std::min(13.0, r.height());
        const QRectF box(r.left(), r.center().y() - s / 2, s, s);
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::white);
        if (c == "TfrxRadioButtonControl")
            p.drawEllipse(box);
        else
            p.drawRect(box);
        caption(r.adjusted(s + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter);
    } else if (c == "TfrxGroupBoxControl" || c == "TfrxPanelControl") {
        p.setPen(QPen(QColor(200, 200, 200), 1));
        p.setBrush(Qt::NoBrush);
        // The border starts 7.5 pixels down, so the 15-pixel caption strip straddles the top line.
        // Filling the strip with the face colour then breaks the line behind the text.
        p.drawRect(r.adjusted(0.5, 7.5, -0.5, -0.5));
        // The caption strip keeps 8 pixels clear at each end and is capped at 200 wide.
        const QRectF cap(r.left() + 8, r.top(), std::min(r.width() - 16, 200.0), 15);
        p.fillRect(cap, face);
        caption(cap, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        // Edits, combo boxes, date edits, lists, memos: a white field with a border.
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::white);
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        QRectF textBox = r.adjusted(4, 0, -4, 0);
        if (c == "TfrxComboBoxControl" || c == "TfrxDateEditControl" || c == "TfrxDBLookupComboBoxControl" ||
            c == "TfrxDBLookupComboBox") {
            // A 16-pixel button strip inset by one pixel inside the right border; the text box
            // then stops 2 pixels short of it.
            const QRectF button(r.right() - 17, r.top() + 1, 16, r.height() - 2);
            p.fillRect(button, QColor(230, 230, 230));
            p.setPen(QPen(Qt::black, 1));
            const QPointF arrow[] = {{button.center().x() - 4, button.center().y() - 2},
                                     {button.center().x() + 4, button.center().y() - 2},
                                     {button.center().x(), button.center().y() + 2}};
            p.setBrush(Qt::black);
            p.drawPolygon(arrow, 3);
            textBox.setRight(button.left() - 2);
        }
        p.save();
        p.setClipRect(r);
        // Multi-line controls (memos, list boxes) start their text at the top; single-line fields
        // centre it vertically.
        caption(textBox,
                (c == "TfrxMemoControl" || c == "TfrxListBoxControl" ? Qt::AlignTop : Qt::AlignVCenter) |
                    Qt::AlignLeft);
        p.restore();
    }
}

} // namespace

void paintObject(QPainter& p, const ObjectAppearance& a, const QRectF& rect, const PaintOptions& o) {
    // Helpers get a normalized box so negative widths or heights still fill and frame correctly.
    // Only the line case uses the raw rect.
    const QRectF r = rect.normalized();
    p.save();
    switch (a.kind) {
    case ObjectKind::Band: {
        if (o.design) {
            // With bandStrip off the canvas has drawn the strip itself beneath all objects; only
            // edges and caption are drawn here.
            if (o.bandStrip) p.fillRect(r, bandTint(a.elementClass));
            // Edge lines are cosmetic so they stay hairlines at any zoom.
            QPen edge(bandTint(a.elementClass).darker(135), 0);
            edge.setCosmetic(true);
            p.setPen(edge);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topLeft(), r.topRight());
            const QRectF cap = bandCaptionRect(a, r);
            if (a.captionAbove) {
                QPainterPath tab;
                tab.addRoundedRect(cap, 3, 3);
                p.fillPath(tab, bandTint(a.elementClass).darker(112));
                // The rounded tab's lower 3 pixels are refilled square, so the tab joins the strip
                // with straight corners.
                p.fillRect(QRectF(cap.left(), cap.bottom() - 3, cap.width(), 3),
                           bandTint(a.elementClass).darker(112));
            }
            p.setFont(captionFont());
            p.setPen(bandTint(a.elementClass).darker(280));
            p.drawText(cap.adjusted(5, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       bandCaption(a));
        }
        // A band's own fill and frame are drawn in every mode, as they print.
        if (a.style.fill.isValid()) p.fillRect(r, a.style.fill);
        paintFrame(p, a.style.frame, r);
        break;
    }
    case ObjectKind::Memo:
    case ObjectKind::RichText:
        if (a.style.fill.isValid()) p.fillRect(r, a.style.fill);
        // An outline is drawn only when no frame side is set, so frameless texts remain findable
        // in the designer.
        if (o.design && !a.style.frame.any()) paintDesignOutline(p, r);
        if (a.textStyle) render::paintText(p, *a.textStyle, r, a.text);
        paintFrame(p, a.style.frame, r);
        break;
    case ObjectKind::Line: {
        p.setPen(framePen(a.style.frame));
        // Lines use the raw rect so their direction survives. A line wider than tall is drawn
        // horizontally along its top, otherwise vertically along its left edge. Example: 100×3 →
        // horizontal.
        if (a.diagonal)
            p.drawLine(rect.topLeft(), rect.bottomRight());
        else if (std::abs(rect.width()) >= std::abs(rect.height()))
            p.drawLine(QPointF(rect.left(), rect.top()), QPointF(rect.right(), rect.top()));
        else
            p.drawLine(QPointF(rect.left(), rect.top()), QPointF(rect.left(), rect.bottom()));
        break;
    }
    case ObjectKind::Shape:
        paintShape(p, a, r);
        break;
    case ObjectKind::Picture:
        paintPicture(p, a, r, o);
        break;
    case ObjectKind::Gradient:
        paintGradient(p, a, r);
        break;
    case ObjectKind::CheckBox:
        paintCheckBox(p, a, r);
        break;
    case ObjectKind::Barcode:
        paintBarcode(p, a, r);
        break;
    case ObjectKind::DialogControl:
        paintControl(p, a, r);
        break;
    case ObjectKind::Subreport:
        paintLabelBox(p, a, r, QStringLiteral("Subreport ") + a.name + QStringLiteral("\n→ ") + a.text);
        break;
    default:
        // A cross-tab reaches here whatever its kind, as long as a grid was built.
        if (a.crossTabGrid) {
            // The grid as it will print, from the object's corner; what reaches past its box shows.
            p.translate(r.topLeft());
            for (const render::PreparedItem& item : *a.crossTabGrid)
                render::paintPreparedItem(p, item);
            break;
        }
        // Outside the designer only kind Other still gets a placeholder box; other unhandled kinds
        // draw nothing.
        if (o.design || a.kind == ObjectKind::Other) paintLabelBox(p, a, r, {});
        break;
    }
    p.restore();
}

} // namespace canvas
