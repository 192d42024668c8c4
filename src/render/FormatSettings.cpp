/*
 * Builds FormatSettings from a QLocale: separators, currency symbol, and month and day names. The
 * locale's Qt date and time patterns are rewritten into the report picture notation by
 * reportNotation. The date and time separators are then read from those rewritten short formats,
 * so they match what the formats print.
 */
#include "FormatSettings.h"

#include <QLocale>

namespace render {

namespace {

// A date or time format in Qt's notation ("dd.MM.yyyy", "HH:mm") in the report language's
// ("dd.mm.yyyy", "hh:nn").
QString reportNotation(const QString& qt) {
    QString out;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt.at(i);
        // Quoted text keeps its quotes, because the report pictures also treat single quotes as
        // literals. Qt's "''" for an apostrophe becomes a double-quoted apostrophe.
        if (c == u'\'') {
            const qsizetype end = qt.indexOf(u'\'', i + 1);
            const QString literal = end < 0 ? qt.mid(i) : qt.mid(i, end - i + 1);
            out += literal == QStringLiteral("''") ? QStringLiteral("\"'\"") : literal;
            i = end < 0 ? qt.size() : end + 1;
            continue;
        }
        // Converts each run of one letter as a whole. Qt's M (month) becomes m, m (minute) becomes
        // n, and H or h becomes h. Other letters, such as d, y and s, are copied.
        qsizetype n = 1;
        while (i + n < qt.size() && qt.at(i + n) == c)
            ++n;
        switch (c.unicode()) {
        case u'M':
            out += QString(n, u'm');
            break;
        case u'H':
        case u'h':
            out += QString(n, u'h');
            break;
        case u'm':
            out += QString(n, u'n');
            break;
        case u'A':
        case u'a':
            // An "AP" or "ap" pair becomes the report's am/pm marker in the same case, and both
            // letters are used up.
            if (i + 1 < qt.size() && qt.at(i + 1).toLower() == u'p') {
                out += c == u'A' ? QStringLiteral("AM/PM") : QStringLiteral("am/pm");
                i += 2;
                continue;
            }
            out += QString(n, c);
            break;
        case u't':
            break; // no time zones in reports
        default:
            out += QString(n, c);
        }
        i += n;
    }
    // Trimming drops the space left by a removed time zone, so "HH:mm t" becomes "hh:nn".
    return out.trimmed();
}

} // namespace

std::optional<FormatSettings> FormatSettings::forLocale(const QString& name) {
    FormatSettings s;
    const QString n = name.trimmed();
    if (n.isEmpty() || n == u"C" || n == u"POSIX" || n.startsWith(u"C.")) return s;
    const QLocale locale(n);
    // QLocale falls back to the C locale for names it does not know, so the C language here means
    // the name matched no locale.
    if (locale.language() == QLocale::C) return std::nullopt;
    const QString decimal = locale.decimalPoint(), group = locale.groupSeparator();
    s.decimalSeparator = decimal.isEmpty() ? QChar(u'.') : decimal.at(0);
    s.thousandSeparator = group.isEmpty() ? QChar(u',') : group.at(0);
    s.shortDateFormat = reportNotation(locale.dateFormat(QLocale::ShortFormat));
    s.longDateFormat = reportNotation(locale.dateFormat(QLocale::LongFormat));
    s.shortTimeFormat = reportNotation(locale.timeFormat(QLocale::ShortFormat));
    s.longTimeFormat = reportNotation(locale.timeFormat(QLocale::LongFormat));
    // The first non-letter of the converted short date is taken as the separator, so "dd.mm.yyyy"
    // gives '.'. When there is none, the default stays.
    for (const QChar c : s.shortDateFormat)
        if (!c.isLetter()) {
            s.dateSeparator = c;
            break;
        }
    for (const QChar c : s.shortTimeFormat)
        if (!c.isLetter()) {
            s.timeSeparator = c;
            break;
        }
    s.currencyString = locale.currencySymbol();
    for (int m = 1; m <= 12; ++m) {
        s.shortMonthNames << locale.monthName(m, QLocale::ShortFormat);
        s.longMonthNames << locale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        // Qt numbers Monday 1 to Sunday 7. Putting day 7 first matches the dayOfWeek() % 7
        // indexing of the date formatter.
        const int qtDay = d == 0 ? 7 : d; // Sunday first
        s.shortDayNames << locale.dayName(qtDay, QLocale::ShortFormat);
        s.longDayNames << locale.dayName(qtDay, QLocale::LongFormat);
    }
    return s;
}

} // namespace render
