#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

namespace render {

// The regional settings texts are formatted with where a template does not say: decimal and
// thousands separators, date and time formats in the report language's notation
// ("dd.mm.yyyy", "hh:nn:ss"), month and day names. The defaults are fixed, so that output
// does not change with the machine; forLocale() gives a locale's.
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
    // Month names from January, day names from Sunday; empty: the English ones.
    QStringList shortMonthNames = {}, longMonthNames = {}, shortDayNames = {}, longDayNames = {};

    // The settings of a locale ("ru_RU", "de", "fa_IR"); "C" or an empty name gives the fixed
    // defaults above. Nothing for a name no locale answers to.
    static std::optional<FormatSettings> forLocale(const QString& name);
};

} // namespace render
