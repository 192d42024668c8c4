/*
 * Turns one template band into a BandInstance for the current record: memo texts, chosen
 * highlights, stretched heights, downward shifts, prepared drawing items, and the subreports and
 * cross tabs it holds. layout drives the work. memoText, highlightFor and objectValue evaluate
 * expressions in the shared EvalContext and report failures to the shared RenderWarnings, while
 * textHeight measures text for stretching. Font metrics per text style and placeholder styles per
 * barcode object are cached across calls, keyed by the address of the style or object.
 */
#include "BandLayout.h"

#include "Barcode.h"
#include "FieldPicture.h"
#include "HighlightContext.h"
#include "PagePainter.h"
#include "Value.h"

#include <QTextDocument>
#include <cmath>

namespace render {

BandLayout::BandLayout(EvalContext& context, RenderWarnings& warnings)
    : m_context(context), m_warnings(warnings) {}

// Every call adds a warning carrying the error's cause and message, the object's name and the
// failing text.
void BandLayout::warnOnce(const EvalError& e, const TemplateObject& object, const QString& text) {
    m_warnings.add({e.cause, object.name, text, e.message});
}

QString BandLayout::memoText(const TemplateObject& o, QVariant* value) {
    const MemoTemplate& memo = o.memo;
    // A memo made of one plain text part is returned as it stands, and that text is also the value
    // handed to highlights.
    if (memo.parts.size() == 1 && !memo.parts.front().isExpression) {
        if (value) *value = memo.parts.front().text;
        return memo.parts.front().text;
    }
    // The value handed back is the last expression evaluated. Only a memo where nothing evaluated
    // hands back its whole text.
    bool evaluated = false;
    QString out;
    for (const MemoPart& part : memo.parts) {
        if (!part.isExpression) {
            out += part.text;
            continue;
        }
        // Rebuilds the expression with the memo's open and close marks, so a part that fails is
        // printed as written instead of vanishing.
        const QString written = memo.open + part.text + memo.close;
        if (!part.expression.isValid()) {
            m_warnings.add(
                {WarningCause::ExpressionError, o.name, written,
                 QStringLiteral("the expression cannot be read: %1").arg(part.expression.errorString())});
            out += written;
            continue;
        }
        try {
            const QVariant v = evaluate(*part.expression.root(), m_context);
            if (value) *value = v;
            evaluated = true;
            QString error;
            // A part's own display format takes precedence over the object's. If formatting fails,
            // a warning is added and plain toText is printed.
            const DisplayFormat& format = part.format ? *part.format : o.format;
            if (const std::optional<QString> text = format.format(v, m_context.formatSettings(), &error)) {
                out += *text;
            } else {
                m_warnings.add({WarningCause::ExpressionError, o.name, written,
                                QStringLiteral("the display format fails: %1").arg(error)});
                out += toText(v, m_context.formatSettings());
            }
        } catch (const EvalError& e) {
            warnOnce(e, o, written);
            out += written;
        }
        // The loop stops once the text passes kMaxMemoText, so later parts are not evaluated.
        if (out.size() > kMaxMemoText) break;
    }
    // Text layout of a huge field (a whole file in one cell) would take the process down.
    if (out.size() > kMaxMemoText) {
        m_warnings.add({WarningCause::Unsupported,
                        o.name,
                        {},
                        QStringLiteral("the text is longer than %1 characters; the rest is not printed")
                            .arg(kMaxMemoText)});
        out.truncate(kMaxMemoText);
    }
    if (value && !evaluated) *value = out;
    return out;
}

const TemplateHighlight* BandLayout::highlightFor(const TemplateObject& o, const QVariant& value) {
    if (o.highlights.empty()) return nullptr;
    // Highlight conditions are evaluated in a context built from the evaluation context and the
    // object's value.
    HighlightContext context(m_context, value);
    // Highlights are tried in order and the first true condition wins. A condition that throws is
    // warned and passed over.
    for (const TemplateHighlight& h : o.highlights) {
        try {
            if (toBool(evaluate(*h.condition.root(), context))) return &h;
        } catch (const EvalError& e) {
            warnOnce(e, o, h.condition.source());
        }
    }
    return nullptr;
}

double BandLayout::textHeight(const TextStyle& style, double width, const QString& text) {
    auto it = m_metrics.find(&style);
    // QFontMetricsF is built once per style and reused for later records.
    if (it == m_metrics.end()) it = m_metrics.insert(&style, QFontMetricsF(style.font));
    // The text width is the object's width less gapX on both sides, never under 1. For example,
    // width 50 with gapX 2 gives 46.
    const double w = std::max(1.0, width - 2 * style.gapX);
    if (style.html) {
        QTextDocument doc;
        layoutHtmlText(doc, style, w, text);
        return doc.size().height() + 2 * style.gapY;
    }
    // Measured in a box 1e7 tall so nothing clips. Vertical alignment is masked out, since it does
    // not change the needed height, and gapY is added above and below.
    const QRectF need =
        it->boundingRect(QRectF(0, 0, w, 1e7), style.drawFlags() & ~Qt::AlignVertical_Mask, text);
    return need.height() + 2 * style.gapY;
}

TextItem BandLayout::barcodePlaceholder(const TemplateObject& o, const QString& value) {
    auto& styles = m_placeholderStyles[&o];
    if (!styles.first) {
        auto text = std::make_shared<TextStyle>(*o.textStyle);
        text->alignment = Qt::AlignCenter;
        text->rotation = 0;
        text->wordWrap = true;
        auto box = std::make_shared<BoxStyle>(*o.boxStyle);
        box->frame.left = box->frame.right = box->frame.top = box->frame.bottom = true;
        box->frame.penStyle = Qt::DashLine;
        box->frame.color = o.textStyle->color;
        styles = {std::move(text), std::move(box)};
    }
    return TextItem{styles.first, styles.second, value};
}

QVariant BandLayout::objectValue(const TemplateObject& o, bool* ok) {
    *ok = true;
    // Without a valid value expression the value is the memo text, or the object's plain text when
    // it has no memo parts. ok turns false only when evaluation throws.
    if (!o.valueExpression.isValid()) {
        if (!o.memo.parts.empty()) return memoText(o);
        return o.text;
    }
    try {
        return evaluate(*o.valueExpression.root(), m_context);
    } catch (const EvalError& e) {
        warnOnce(e, o, o.valueExpression.source());
        *ok = false;
        return {};
    }
}

BandInstance BandLayout::layout(const TemplateBand& band, bool itemsWanted) {
    BandInstance inst;
    inst.band = &band;
    inst.height = band.height;
    // Heights change only when the band is set to stretch and has objects that can stretch.
    const bool stretch = band.stretched && band.hasStretchingObjects;
    auto collectSubreports = [&](const std::vector<double>& offsets) {
        for (size_t i = 0; i < band.objects.size(); ++i) {
            const TemplateObject& o = band.objects[i];
            const QPointF at = o.rect.topLeft() + QPointF(0, offsets.empty() ? 0 : offsets[i]);
            if (o.type == ObjectType::Subreport && o.subreportPage)
                inst.subreports.push_back({o.subreportPage, at, o.rect.size()});
            if (o.type == ObjectType::CrossTab && o.crossTab && o.visible) inst.crossTabs.push_back({&o, at});
        }
    };
    // With no items wanted and no stretching, the band keeps its design height. Only subreports
    // and cross tabs are collected, at their unshifted places.
    if (!itemsWanted && !stretch) {
        collectSubreports({});
        return inst;
    }

    const size_t n = band.objects.size();
    std::vector<QString> texts(n);
    std::vector<const TemplateHighlight*> highlights(n, nullptr);
    std::vector<double> heights(n), shifts(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const TemplateObject& o = band.objects[i];
        heights[i] = o.rect.height();
        if (o.type != ObjectType::Memo || !o.visible) continue;
        const bool measured = stretch && o.stretch == StretchMode::ActualHeight;
        // A memo's text is evaluated only when items are wanted or its height must be measured.
        if (!itemsWanted && !measured) continue;
        QVariant value;
        texts[i] = memoText(o, o.highlights.empty() ? nullptr : &value);
        highlights[i] = highlightFor(o, value);
        const TextStyle& style = highlights[i] ? *highlights[i]->textStyle : *o.textStyle;
        // A rotation of 90, 270 or -90 degrees keeps the design height. Otherwise the measured
        // height can only raise it, never lower it.
        if (measured && std::abs(style.rotation % 180) != 90)
            heights[i] = std::max(o.rect.height(), textHeight(style, o.rect.width(), texts[i]));
    }
    if (stretch) {
        // An object moves down by what the stretched objects above it (and overlapping it
        // sideways) grew, and by what moved those; one set not to shift stays.
        std::vector<size_t> order(n);
        // Objects are visited by top edge, and stable_sort keeps template order for equal tops.
        // Every object that could push one down is therefore settled before it.
        for (size_t i = 0; i < n; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return band.objects[a].rect.top() < band.objects[b].rect.top();
        });
        for (size_t oi = 0; oi < n; ++oi) {
            const size_t i = order[oi];
            const QRectF& r = band.objects[i].rect;
            for (size_t oj = 0; oj < oi; ++oj) {
                const size_t j = order[oj];
                const QRectF& s = band.objects[j].rect;
                const double grew = heights[j] - s.height();
                // An object that neither grew nor moved cannot push others down.
                if (grew <= 0 && shifts[j] <= 0) continue;
                // The 0.01 tolerance lets an object starting exactly at another's bottom count as
                // below it.
                const bool below = s.bottom() <= r.top() + 0.01;
                const bool sideways = s.left() < r.right() && r.left() < s.right();
                // For example, j at top 0 grows from 20 to 50 (grew 30). An i at top 25 that
                // overlaps it sideways and may shift moves down 30. An object below i then moves
                // by i's 30 plus whatever i grew.
                if (below && sideways && band.objects[i].shiftsDown)
                    shifts[i] = std::max(shifts[i], shifts[j] + std::max(grew, 0.0));
            }
        }
        // The band grows to the lowest bottom of any visible object after shifting and stretching.
        for (size_t i = 0; i < n; ++i)
            if (band.objects[i].visible)
                inst.height = std::max(inst.height, band.objects[i].rect.top() + shifts[i] + heights[i]);
        // MaxHeight objects then reach the new band bottom. For example, a band grown to 80 with
        // an unshifted object at top 10 gives that object a height of at least 70.
        for (size_t i = 0; i < n; ++i)
            if (band.objects[i].stretch == StretchMode::MaxHeight)
                heights[i] = std::max(heights[i], inst.height - band.objects[i].rect.top() - shifts[i]);
    }
    // Subreports and cross tabs move down by the same shifts as the objects.
    collectSubreports(shifts);
    if (!itemsWanted) return inst;

    inst.items.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const TemplateObject& o = band.objects[i];
        // Hidden at design time and not shown by the report's code.
        if (!o.visible) continue;
        // The rectangle uses the shifted top and the stretched height; normalized flips any
        // negative width or height.
        const QRectF rect(o.rect.left(), o.rect.top() + shifts[i], o.rect.width(), heights[i]);
        PreparedItem item;
        item.objectName = o.name;
        item.rect = rect.normalized();
        switch (o.type) {
        case ObjectType::Memo: {
            // A highlight may hide the object for this record.
            if (highlights[i] && !highlights[i]->visible) continue;
            TextItem t;
            t.style = highlights[i] ? highlights[i]->textStyle : o.textStyle;
            t.box = highlights[i] ? highlights[i]->boxStyle : o.boxStyle;
            t.text = std::move(texts[i]);
            item.content = std::move(t);
            break;
        }
        case ObjectType::Line: {
            LineItem l;
            const FrameStyle& f = o.boxStyle->frame;
            l.color = f.color;
            l.width = f.width;
            l.penStyle = f.penStyle;
            l.from = rect.topLeft();
            // A line starts at the top-left corner. A diagonal one ends at the bottom-right;
            // otherwise it runs along the longer side, so a 100×2 rectangle gives a horizontal
            // line.
            if (o.diagonal)
                l.to = rect.bottomRight();
            else if (std::abs(rect.width()) >= std::abs(rect.height()))
                l.to = QPointF(rect.right(), rect.top());
            else
                l.to = QPointF(rect.left(), rect.bottom());
            item.rect = QRectF(l.from, l.to).normalized();
            item.content = l;
            break;
        }
        case ObjectType::Shape:
            item.content = ShapeItem{o.shape, o.boxStyle};
            break;
        case ObjectType::Picture: {
            QImage image = o.image;
            if (o.valueExpression.isValid()) {
                bool ok = false;
                const QVariant value = objectValue(o, &ok);
                QString error;
                // When evaluation fails no picture is read from the field, and the stored picture
                // is kept.
                const QImage fromField =
                    ok ? pictureFromFieldValue(value, m_pictureFiles, rect.size(), &error) : QImage();
                // An empty field leaves the stored picture, if any.
                if (!fromField.isNull())
                    image = fromField;
                else if (!error.isEmpty())
                    m_warnings.add({WarningCause::Unsupported, o.name, o.valueExpression.source(),
                                    QStringLiteral("the field's picture cannot be shown: %1").arg(error)});
            }
            // An object with no image, stored or from its field, adds no item.
            if (image.isNull()) continue;
            item.content = PictureItem{image, o.pictureStretched, o.keepAspect, o.center, o.boxStyle};
            break;
        }
        case ObjectType::Barcode: {
            bool ok = false;
            const QString data = toText(objectValue(o, &ok), m_context.formatSettings());
            QString error;
            if (!ok || !canEncodeBarcode(o.symbology, data, &error)) {
                if (ok)
                    m_warnings.add({WarningCause::Unsupported, o.name, data,
                                    QStringLiteral("the bar code cannot hold '%1': %2").arg(data, error)});
                // A framed stand-in with the value, so that the code's place and value show.
                item.content = barcodePlaceholder(o, ok ? data : o.valueExpression.source());
                break;
            }
            BarcodeItem b;
            b.symbology = o.symbology;
            b.data = data;
            b.showText = o.showText;
            // Brings the rotation into 0 to 359, so -90 becomes 270.
            b.rotation = ((o.textStyle->rotation % 360) + 360) % 360;
            b.color = o.textStyle->color;
            b.box = o.boxStyle;
            item.content = std::move(b);
            break;
        }
        case ObjectType::CheckBox: {
            bool checked = o.checked;
            if (o.valueExpression.isValid()) {
                bool ok = false;
                const QVariant v = objectValue(o, &ok);
                // The stored checked state stays unless the value expression evaluates.
                if (ok) checked = toBool(v);
            }
            item.content = CheckBoxItem{checked, o.textStyle->color, o.boxStyle};
            break;
        }
        case ObjectType::Gradient:
            item.content = GradientItem{o.gradientBegin, o.gradientEnd, o.gradientStyle, o.boxStyle};
            break;
        // Subreports and cross tabs were collected above and produce no item, and Other objects
        // are not drawn.
        case ObjectType::Subreport:
        case ObjectType::CrossTab:
            continue;
        case ObjectType::Other:
            continue;
        }
        inst.items.push_back(std::move(item));
    }
    return inst;
}

} // namespace render
