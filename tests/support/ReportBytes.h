#pragma once

#include "report/Report.h"

#include <QBuffer>
#include <QByteArray>

// A report read from and written to bytes in memory, as the tests round-trip templates.
namespace reportbytes {

inline bool load(TfrxReport& report, const QByteArray& bytes) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    return report.LoadFromStream(in);
}

inline QByteArray save(TfrxReport& report) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    report.SaveToStream(out);
    return out.data();
}

} // namespace reportbytes
