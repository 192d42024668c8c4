#pragma once

#include <QChar>
#include <QString>

namespace render {

// The regional settings texts are formatted with where a template does not say: decimal and
// thousands separators, date and time formats in the report language's notation
// ("dd.mm.yyyy", "hh:nn:ss"). The defaults are fixed, so that output does not change with
// the machine.
struct FormatSettings {
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u',';
    QChar dateSeparator = u'.';
    QChar timeSeparator = u':';
    QString shortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString longDateFormat = QStringLiteral("d mmmm yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString currencyString = QString();
    int currencyDecimals = 2;
};

} // namespace render
