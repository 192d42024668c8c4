/*
 * Cuts a laid-out band instance in two where a page ends. splitBandInstance sorts each item as
 * above the cut, below it or crossing it. A crossing text that is plain and not turned a quarter
 * turn is rewrapped with wrappedLines and broken between two lines. A crossing item taller than a
 * whole page is cut at the same height, and any other crossing item pulls the remainder's start up
 * to its own top. Every item of the remainder is then shifted with moveUp so that the remainder
 * begins at zero.
 */
#include "BandSplitter.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace render {

namespace {

// A line keeps its end points apart from its rect, so both have to move with the rect, or the line
// would be drawn where it was before.
void moveUp(PreparedItem& item, double dy) {
    item.rect.translate(0, -dy);
    if (auto* line = std::get_if<LineItem>(&item.content)) {
        line->from.ry() -= dy;
        line->to.ry() -= dy;
    }
}

// The text's lines as they wrap in the box, each ending where the box breaks it.
QStringList wrappedLines(const TextStyle& style, double width, const QString& text) {
    QStringList lines;
    // The gaps on both sides come off the box width, and the result is at least one unit, so a box
    // narrower than its gaps still lays out.
    const double w = std::max(1.0, width - 2 * style.gapX);
    for (const QString& paragraph : text.split(u'\n')) {
        // Without word wrap, or for an empty paragraph, the paragraph is one line. Keeping empty
        // ones keeps blank lines when the parts are joined again with '\n'.
        if (!style.wordWrap || paragraph.isEmpty()) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, style.font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // Each QTextLine takes as much of the paragraph as fits in w; its textStart and textLength
        // give the slice that is copied out.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(w);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace

SplitBand splitBandInstance(BandInstance&& inst, double at, double fullHeight) {
    SplitBand out;
    out.top.band = out.rest.band = inst.band;
    // Starts at the cut and only moves up: an item that goes on whole pulls the remainder's start
    // to its top, and the space above it stays empty on this page.
    double restStart = at; // where the remainder begins, in the band's coordinates
    std::vector<PreparedItem> crossing;
    for (PreparedItem& item : inst.items) {
        const QRectF& r = item.rect;
        // A tolerance of 0.01 keeps items that end or begin at the cut, within rounding, on one
        // side instead of counting them as crossing.
        if (r.bottom() <= at + 0.01)
            out.top.items.push_back(std::move(item));
        else if (r.top() >= at - 0.01)
            out.rest.items.push_back(std::move(item));
        else
            crossing.push_back(std::move(item));
    }
    for (PreparedItem& item : crossing) {
        const QRectF r = item.rect;
        auto* text = std::get_if<TextItem>(&item.content);
        if (text && text->style && !text->style->html && std::abs(text->style->rotation % 180) != 90) {
            const TextStyle& s = *text->style;
            const double lineHeight = QFontMetricsF(s.font).lineSpacing();
            const QStringList lines = wrappedLines(s, r.width(), text->text);
            // The number of lines that fit above the cut. For example top 100, at 160, gapY 2 and
            // line spacing 14 give (160 - 100 - 2) / 14 = 4.1, so 4 lines.
            const int fit = std::clamp(static_cast<int>((at - r.top() - s.gapY) / lineHeight), 0,
                                       static_cast<int>(lines.size()));
            // Splits only when at least one line goes each way; 0 lines or all of them falls
            // through to the whole-item handling below.
            if (fit > 0 && fit < lines.size()) {
                PreparedItem first = item;
                std::get<TextItem>(first.content).text = lines.mid(0, fit).join(u'\n');
                first.rect.setBottom(at);
                out.top.items.push_back(std::move(first));
                std::get<TextItem>(item.content).text = lines.mid(fit).join(u'\n');
                item.rect.setTop(at);
                out.rest.items.push_back(std::move(item));
                continue;
            }
        }
        if (r.height() > fullHeight) {
            // Taller than any page: cut where the page ends.
            PreparedItem first = item;
            first.rect.setBottom(at);
            out.top.items.push_back(std::move(first));
            item.rect.setTop(at);
            out.rest.items.push_back(std::move(item));
            continue;
        }
        // The item goes on whole, so this page's part has to end where the item begins.
        restStart = std::min(restStart, r.top());
        out.rest.items.push_back(std::move(item));
    }
    out.top.height = restStart;
    // The remainder is whatever of the band lies below restStart, never negative.
    out.rest.height = std::max(0.0, inst.height - restStart);
    for (PreparedItem& item : out.rest.items)
        moveUp(item, restStart);
    out.rest.subreports = std::move(inst.subreports);
    return out;
}

} // namespace render
