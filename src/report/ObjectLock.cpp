/*
 * Reads and writes an object's move and size locks as two bits of its Restrictions integer,
 * leaving any other bits as they are; locked means both bits are set.
 */
#include "ObjectLock.h"

#include "ReportComponent.h"

namespace report {

bool ObjectLock::isLocked(const TfrxComponent* object) {
    return cannotMove(object) && cannotSize(object);
}

bool ObjectLock::cannotMove(const TfrxComponent* object) {
    return object->PropInt(u"Restrictions") & kDontMove;
}

bool ObjectLock::cannotSize(const TfrxComponent* object) {
    return object->PropInt(u"Restrictions") & kDontSize;
}

void ObjectLock::setLocked(TfrxComponent* object, bool locked) {
    const int before = object->PropInt(u"Restrictions");
    const int after = locked ? before | kDontMove | kDontSize : before & ~(kDontMove | kDontSize);
    if (after == before) return;
    // A set with no bits left is removed rather than written as 0.
    if (after == 0)
        object->RemoveProp(u"Restrictions");
    else
        object->SetPropInt(QStringLiteral("Restrictions"), after);
}

} // namespace report
