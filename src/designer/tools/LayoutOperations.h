#pragma once

#include <QList>
#include <Qt>

class TfrxComponent;

// Layout changes over a selection that the context menu does not have: even spacing and
// centring in the object's band (or page). Each returns whether anything moved.
namespace tools {

// The first and last objects (by position) stay; those between get equal gaps.
bool distribute(const QList<TfrxComponent*>& objects, Qt::Orientation orientation);
// Centres each object in its parent band (or on the page's printable area).
bool centreInParent(const QList<TfrxComponent*>& objects, Qt::Orientation orientation);

} // namespace tools
