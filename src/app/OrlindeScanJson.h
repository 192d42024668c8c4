#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The JSON text of a string: quotes, backslashes and control characters escaped, everything
// else as UTF-8; a lone surrogate (which has no UTF-8 form) becomes U+FFFD.
QByteArray JsonString(const QString& Text);

// One line of orlinde-scan's output:
// {"file": "...", "tables": [{"name": "...", "fields": ["...", ...]}, ...], "errors": ["...", ...]}
struct TScanResultTable {
    QString Name;
    QStringList Fields;
};
QByteArray ScanResultLine(const QString& File, const std::vector<TScanResultTable>& Tables,
                          const QStringList& Errors);
