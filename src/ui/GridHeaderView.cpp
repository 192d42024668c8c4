/*
 * Draws the grid's horizontal header and takes the sort column, sort order and each column's
 * filter from the controller, whose sortingChanged and filterChanged signals trigger its repaints.
 * Each section is painted as the style's bare section background, then a word-wrapped caption, a
 * triangle for the sorted column and a funnel-shaped filter button at the right edge. captionRect
 * reserves the room for the button and the arrow. Painting and the height from
 * sectionSizeFromContents both use it, and sizeHint takes the largest height over the visible
 * sections. A left press inside a section's filter button emits filterButtonClicked and skips the
 * usual header handling.
 */
#include "ui/GridHeaderView.h"

#include "ui/GridDataController.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Gap in pixels between a section's left edge and its caption, and between the caption and the
// reserved space on the right.
constexpr int kMargin = 4;
// Space reserved at every section's right for the funnel; captionRect, filterButtonRect and
// paintSection all lay out from this width.
constexpr int kButtonWidth = 14;
// Extra space reserved left of the button, only on the sorted column, for the sort triangle.
constexpr int kArrowWidth = 10;
} // namespace

ui::GridHeaderView::GridHeaderView(ui::GridDataController* Controller, QWidget* Parent)
    : QHeaderView(Qt::Horizontal, Parent), m_controller(Controller) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(24);
    // The header holds no sort or filter state of its own, so a change made anywhere in the
    // controller reaches the screen only through these repaints.
    connect(m_controller, &ui::GridDataController::sortingChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_controller, &ui::GridDataController::filterChanged, viewport(), qOverload<>(&QWidget::update));
}

QRect ui::GridHeaderView::captionRect(const QRect& Section, int LogicalIndex) const {
    // Room for the sort arrow only where there is one.
    const int arrow = m_controller->sortItem() == LogicalIndex ? kArrowWidth : 0;
    // Example: a 100-pixel section gives a caption 100 - 4 - 28 = 68 wide when it is the sorted
    // column, and 100 - 4 - 18 = 78 when it is not, inset 2 pixels top and bottom.
    return Section.adjusted(kMargin, 2, -(kMargin + kButtonWidth + arrow), -2);
}

QRect ui::GridHeaderView::filterButtonRect(int LogicalIndex) const {
    // Viewport position, so after a horizontal scroll the rectangle still matches the painted
    // button and the press positions in mousePressEvent.
    const int x = sectionViewportPosition(LogicalIndex);
    const int w = sectionSize(LogicalIndex);
    // Example: a section at x 50 and 100 wide gives a button from x 134 to 147, ending 2 pixels
    // inside the section's right edge and spanning the whole header height.
    return QRect(x + w - kButtonWidth - 2, 0, kButtonWidth, height());
}

QSize ui::GridHeaderView::sectionSizeFromContents(int LogicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(LogicalIndex);
    const QString caption = model() ? model()->headerData(LogicalIndex, orientation()).toString() : QString();
    // Only the width of this rectangle is read. The floor of 8 gives a very narrow column a finite
    // wrapped height.
    const int width =
        std::max(captionRect(QRect(0, 0, sectionSize(LogicalIndex), 100), LogicalIndex).width(), 8);
    // The 10000-pixel-tall box lets boundingRect report the full height of the wrapped caption.
    const QRect needed =
        fontMetrics().boundingRect(QRect(0, 0, width, 10000), Qt::AlignLeft | Qt::TextWordWrap, caption);
    // Only the height can grow, never below the style's own size; 8 pixels of padding go over the
    // text.
    size.setHeight(std::max(size.height(), needed.height() + 8));
    return size;
}

QSize ui::GridHeaderView::sizeHint() const {
    // Not cached: the height follows the wrapped captions at the current widths.
    QSize hint = QHeaderView::sizeHint();
    // At least one line of text plus the same 8 pixels of padding, even with no sections.
    int height = fontMetrics().height() + 8;
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i)) height = std::max(height, sectionSizeFromContents(i).height());
    hint.setHeight(height);
    return hint;
}

void ui::GridHeaderView::paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const {
    if (!Rect.isValid()) return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = Rect;
    opt.section = LogicalIndex;
    // With the text and sort indicator cleared, the style draws only the section background; this
    // code draws the caption and the arrow itself.
    opt.text.clear();
    opt.sortIndicator = QStyleOptionHeader::None;
    Painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, Painter, this);
    Painter->restore();

    const QString caption = model()->headerData(LogicalIndex, orientation()).toString();
    Painter->save();
    Painter->setPen(palette().color(QPalette::ButtonText));
    const QRect textRect = captionRect(Rect, LogicalIndex);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    // A word longer than the column is cut short with an ellipsis rather than run into the
    // header's buttons.
    if (fontMetrics().boundingRect(textRect, flags, caption).width() > textRect.width())
        Painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width()));
    else
        Painter->drawText(textRect, flags, caption);
    // Antialiasing is set after the caption, so it affects only the triangle and the funnel paths.
    Painter->setRenderHint(QPainter::Antialiasing);

    // The sort direction: a small triangle, point up for ascending.
    if (m_controller->sortItem() == LogicalIndex) {
        // The triangle is 8 by 6 pixels, vertically centred, in the space that captionRect
        // reserves left of the button.
        const QRect a(Rect.right() - kButtonWidth - kArrowWidth - 2, Rect.center().y() - 3, 8, 6);
        QPainterPath p;
        if (m_controller->sortOrder() == Qt::AscendingOrder) {
            p.moveTo(a.left(), a.bottom());
            p.lineTo(a.right(), a.bottom());
            // For an 8-pixel box, center().x() is left + 3, so adding 0.5 puts the apex exactly
            // midway between left and right.
            p.lineTo(a.center().x() + 0.5, a.top());
        } else {
            p.moveTo(a.left(), a.top());
            p.lineTo(a.right(), a.top());
            p.lineTo(a.center().x() + 0.5, a.bottom());
        }
        p.closeSubpath();
        Painter->fillPath(p, palette().color(QPalette::ButtonText));
    }

    // The filter button: a funnel, drawn strong while the column filters the rows.
    const bool filtered = m_controller->filter(LogicalIndex).active();
    // b.left() equals the left edge of filterButtonRect, so the funnel is drawn inside the
    // clickable area.
    const QRect b = QRect(Rect.right() - kButtonWidth - 1, Rect.center().y() - 4, 9, 8);
    QPainterPath funnel;
    // The outline is a wide top edge that narrows to a stem starting 4 pixels down and reaching
    // the bottom of the 9 by 8 box.
    funnel.moveTo(b.left(), b.top());
    funnel.lineTo(b.right(), b.top());
    funnel.lineTo(b.center().x() + 1.5, b.top() + 4);
    funnel.lineTo(b.center().x() + 1.5, b.bottom());
    funnel.lineTo(b.center().x() - 0.5, b.bottom() - 1);
    funnel.lineTo(b.center().x() - 0.5, b.top() + 4);
    funnel.closeSubpath();
    QColor colour = filtered ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    Painter->fillPath(funnel, colour);
    // Matches the save() made before the caption, so the pen and the antialiasing setting do not
    // leak to the next section.
    Painter->restore();
}

void ui::GridHeaderView::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton) {
        const int section = logicalIndexAt(Event->position().toPoint());
        // Accepting and returning without calling QHeaderView means the base header never sees
        // this press, so a press on the funnel does not go to the base class's section-press
        // handling.
        if (section >= 0 && filterButtonRect(section).contains(Event->position().toPoint())) {
            emit filterButtonClicked(section);
            Event->accept();
            return;
        }
    }
    // Other buttons, and presses anywhere outside a funnel, keep the usual header behaviour.
    QHeaderView::mousePressEvent(Event);
}
