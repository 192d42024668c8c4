#pragma once

#include <QMetaType>
#include <QString>

namespace script {

// A value that stands for an object of the host (a memo, a band, the engine) or one of its
// parts ("Font" of a memo): the host's id and the path of the part.
struct ObjectRef {
    qint64 id = 0;
    QString path; // empty: the object itself; else e.g. "font" (folded)
    QString className;

    bool operator==(const ObjectRef& other) const { return id == other.id && path == other.path; }
};

bool isObjectRef(const QVariant& v);
ObjectRef toObjectRef(const QVariant& v);

} // namespace script

Q_DECLARE_METATYPE(script::ObjectRef)
