/*
 * Moves selected report objects so they are evenly spaced or centred in their container. Both
 * public functions first narrow the selection through movable and then shift each remaining object
 * with moveBy, which keeps its size and sets its box through canvas::edit::setBox. The returned
 * flag ORs the result of every setBox call, so it is true as soon as one call reports a change.
 * distribute measures positions in page coordinates (canvas::pageRect) but applies the differences
 * as offsets to the object's own Left and Top.
 */
#include "LayoutOperations.h"

#include "designer/canvas/EditOperations.h"
#include "designer/canvas/ObjectCatalog.h"
#include "designer/canvas/PageLayout.h"
#include "report/Report.h"

#include <algorithm>

namespace tools {

namespace {

// Shifts by an offset rather than setting a position, so callers can measure in page coordinates
// while the box keeps the object's own coordinates; width and height pass through unchanged.
bool moveBy(TfrxComponent* o, double dx, double dy) {
    return canvas::edit::setBox(o, QRectF(o->Left() + dx, o->Top() + dy, o->Width(), o->Height()));
}

// Bands are laid out by the page; only the objects inside them move.
QList<TfrxComponent*> movable(const QList<TfrxComponent*>& objects) {
    // Filters the result of canvas::edit::outermost, dropping bands and page objects.
    QList<TfrxComponent*> out;
    for (TfrxComponent* o : canvas::edit::outermost(objects))
        if (canvas::kindOf(o) != canvas::ObjectKind::Band && !canvas::isPageObject(o)) out.append(o);
    return out;
}

} // namespace

bool distribute(const QList<TfrxComponent*>& objects, Qt::Orientation orientation) {
    QList<TfrxComponent*> list = movable(objects);
    // With fewer than three objects there is nothing between the two ends to move, so nothing
    // changes and false comes back.
    if (list.size() < 3) return false;
    const bool across = orientation == Qt::Horizontal;
    auto start = [across](const TfrxComponent* o) {
        const QRectF r = canvas::pageRect(o);
        return across ? r.left() : r.top();
    };
    auto extent = [across](const TfrxComponent* o) { return across ? o->Width() : o->Height(); };
    // The stable sort keeps selection order among objects that start at the same place, so ties
    // always give the same middle order.
    std::stable_sort(list.begin(), list.end(),
                     [&](const TfrxComponent* a, const TfrxComponent* b) { return start(a) < start(b); });
    double used = 0;
    for (const TfrxComponent* o : list)
        used += extent(o);
    // Example: starts 0, 30, 100 with extents 10, 10, 20 give used 40, span 120 and gap (120 - 40)
    // / 2 = 40; the middle object goes to 0 + 10 + 40 = 50, a move of 20, and the running position
    // then reaches 100, the last object's start.
    const double span = start(list.last()) + extent(list.last()) - start(list.first());
    // The gap is negative when the extents add up to more than the span, and the middle objects
    // then overlap by equal amounts.
    const double gap = (span - used) / static_cast<double>(list.size() - 1);
    bool changed = false;
    double at = start(list.first()) + extent(list.first()) + gap;
    // Starts at one and stops before the last, so the two end objects never move.
    for (qsizetype i = 1; i + 1 < list.size(); ++i) {
        TfrxComponent* o = list[i];
        const double d = at - start(o);
        changed |= across ? moveBy(o, d, 0) : moveBy(o, 0, d);
        at += extent(o) + gap;
    }
    return changed;
}

// The new offset is half the free room less the current Left or Top; for example, a band 200 wide
// holding an object 50 wide at Left 10 gives (200 - 50) / 2 - 10 = 65, so the object lands at 75.
bool centreInParent(const QList<TfrxComponent*>& objects, Qt::Orientation orientation) {
    bool changed = false;
    for (TfrxComponent* o : movable(objects)) {
        const TfrxComponent* parent = o->Parent();
        // Objects without a parent are skipped.
        if (!parent) continue;
        QSizeF room(parent->Width(), parent->Height());
        // A page parent offers its printable area rather than its full size.
        if (canvas::isPageObject(parent)) room = canvas::pageGeometry(parent).printable.size();
        if (orientation == Qt::Horizontal)
            changed |= moveBy(o, (room.width() - o->Width()) / 2 - o->Left(), 0);
        else
            changed |= moveBy(o, 0, (room.height() - o->Height()) / 2 - o->Top());
    }
    return changed;
}

} // namespace tools
