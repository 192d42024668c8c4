/*
 * Builds one page's list of placed items and named band rectangles between start() and finish().
 * place() does nothing unless start() has opened a page. Every item goes through add(), which
 * clips it to the paper, and also to the caller's limit when that limit lies above the printable
 * bottom. add() records a warning when an item lies partly or wholly outside. cut() removes
 * everything placed after counts taken earlier from itemCount() and bandCount(), and paste() puts
 * that block back shifted, for instance onto the next page after a new start().
 */
#include "PageBuilder.h"

#include <cmath>

namespace render {

namespace {

// What lies this far beyond the paper is a designer's rounding, not worth a word.
constexpr double kTolerance = 2.0;

// Lines carry end points besides the rect, so both must move together or the drawn line would stay
// where it was.
void moveItem(PreparedItem& item, const QPointF& d) {
    item.rect.translate(d);
    if (auto* line = std::get_if<LineItem>(&item.content)) {
        line->from += d;
        line->to += d;
    }
}

} // namespace

void PageBuilder::start(int number, const QSizeF& paper, const QRectF& printable, bool landscape,
                        const QString& templatePage) {
    // Resetting the whole page also drops anything left from a page that was started but never
    // finished.
    m_page = PreparedPage();
    m_page.number = number;
    m_page.paperSize = paper;
    m_page.printable = printable;
    m_page.landscape = landscape;
    m_page.templatePage = templatePage;
    m_open = true;
}

PreparedPage PageBuilder::finish() {
    m_open = false;
    // After this the builder is closed, and m_page is moved-from until the next start().
    return std::move(m_page);
}

void PageBuilder::place(BandInstance&& instance, const QPointF& pos, double clipBottom, bool atBack) {
    if (!m_open) return;
    // Only named bands are recorded. The rect begins at the band's left offset and spans the
    // band's width and the instance's height.
    if (instance.band && !instance.band->name.isEmpty())
        m_page.bands.push_back({instance.band->name, QRectF(pos.x() + instance.band->left, pos.y(),
                                                            instance.band->width, instance.height)});
    const QPointF origin(pos.x() + (instance.band ? instance.band->left : 0), pos.y());
    if (atBack) {
        // For an overlay the existing items are set aside, the new ones are added first and the
        // old ones appended after them. Since items paint in list order, the new ones end up
        // beneath.
        std::vector<PreparedItem> front = std::move(m_page.items);
        m_page.items.clear();
        for (PreparedItem& item : instance.items) {
            moveItem(item, origin);
            add(std::move(item), clipBottom);
        }
        for (PreparedItem& item : front)
            m_page.items.push_back(std::move(item));
        return;
    }
    for (PreparedItem& item : instance.items) {
        moveItem(item, origin);
        add(std::move(item), clipBottom);
    }
}

void PageBuilder::add(PreparedItem&& item, double clipBottom) {
    // Objects print where the template puts them, margins included; the paper's edge cuts,
    // and in the band flow the limit the band was given (the page footer's top).
    QRectF area(QPointF(0, 0), m_page.paperSize);
    // The limit only applies when it sits more than 0.01 above the printable bottom. With
    // printable bottom 800, clipBottom 700 cuts the area at 700, while 800 keeps the full paper.
    // max() stops a negative limit from inverting the area.
    if (clipBottom < m_page.printable.bottom() - 0.01) area.setBottom(std::max(area.top(), clipBottom));
    const QRectF r = item.rect;
    // Up to kTolerance (2) units past an edge still counts as inside: no warning is given, but the
    // item is clamped below all the same.
    const bool inside = r.left() >= area.left() - kTolerance && r.right() <= area.right() + kTolerance &&
                        r.top() >= area.top() - kTolerance && r.bottom() <= area.bottom() + kTolerance;
    if (!inside) {
        const QRectF kept = r.intersected(area);
        // A zero-width or zero-height line lying exactly on the area's edge intersects to an empty
        // rect. It still touches the area, so it is kept rather than dropped.
        const bool lineOnEdge = std::holds_alternative<LineItem>(item.content) &&
                                (r.width() == 0 || r.height() == 0) && r.left() <= area.right() &&
                                r.right() >= area.left() && r.top() <= area.bottom() &&
                                r.bottom() >= area.top();
        if (kept.isEmpty() && !lineOnEdge) {
            m_warnings.add({WarningCause::Unsupported,
                            item.objectName,
                            {},
                            QStringLiteral("the object lies outside the paper; it is not printed")});
            return;
        }
        m_warnings.add({WarningCause::Unsupported,
                        item.objectName,
                        {},
                        QStringLiteral("the object reaches beyond the paper; it is cut off there")});
    }
    // Within the tolerance too: nothing is drawn outside the paper.
    const QRectF kept(QPointF(std::clamp(r.left(), area.left(), area.right()),
                              std::clamp(r.top(), area.top(), area.bottom())),
                      QPointF(std::clamp(r.right(), area.left(), area.right()),
                              std::clamp(r.bottom(), area.top(), area.bottom())));
    if (auto* line = std::get_if<LineItem>(&item.content)) {
        auto clampPoint = [&](QPointF p) {
            return QPointF(std::clamp(p.x(), area.left(), area.right()),
                           std::clamp(p.y(), area.top(), area.bottom()));
        };
        // Diagonals are rare enough to shorten along their own axis by clamping both ends.
        line->from = clampPoint(line->from);
        line->to = clampPoint(line->to);
    }
    item.rect = kept;
    m_page.items.push_back(std::move(item));
}

PageBuilder::Block PageBuilder::cut(size_t items, size_t bands) {
    Block b;
    // A count at or beyond the current size takes nothing from that list.
    if (items < m_page.items.size()) {
        b.items.assign(std::make_move_iterator(m_page.items.begin() + static_cast<std::ptrdiff_t>(items)),
                       std::make_move_iterator(m_page.items.end()));
        m_page.items.resize(items);
    }
    if (bands < m_page.bands.size()) {
        b.bands.assign(m_page.bands.begin() + static_cast<std::ptrdiff_t>(bands), m_page.bands.end());
        m_page.bands.resize(bands);
    }
    return b;
}

void PageBuilder::paste(Block&& block, const QPointF& offset) {
    for (PreparedBand& b : block.bands) {
        b.rect.translate(offset);
        m_page.bands.push_back(std::move(b));
    }
    for (PreparedItem& item : block.items) {
        moveItem(item, offset);
        // The printable bottom as clipBottom never shrinks the area, so pasted items are clipped
        // only to the paper's edge, not to any band limit they had before.
        add(std::move(item), m_page.printable.bottom());
    }
}

} // namespace render
