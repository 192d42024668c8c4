#pragma once

#include <QString>
#include <QStringList>

namespace app {

// One line of orlinde-scan's output:
// {"file": "...", "tables": [{"name": "...", "fields": ["...", ...]}, ...], "errors": ["...", ...]}
struct ScanResultTable {
    QString name;
    QStringList fields;
};

} // namespace app
