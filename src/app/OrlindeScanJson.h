#pragma once

#include "ScanResultTable.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The JSON text of a string: quotes, backslashes and control characters escaped, everything
// else as UTF-8; a lone surrogate (which has no UTF-8 form) becomes U+FFFD.
QByteArray jsonString(const QString& Text);

QByteArray scanResultLine(const QString& File, const std::vector<app::ScanResultTable>& Tables,
                          const QStringList& Errors);
