/*
 * Turns script values into the text they print unformatted and orders two values for comparison.
 * Text follows the given regional settings: the decimal separator for numbers and the short date
 * and long time formats for dates. compareValues turns values into text with default settings only
 * as a last resort, after the null, date and number cases.
 */
#include "Value.h"

#include "FormatPicture.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// Serial date zero: a time with no date converts to a date-time on this day.
const QDate kSerialEpoch(1899, 12, 30);

int typeOf(const QVariant& v) {
    return v.metaType().id();
}

} // namespace

QString numberToText(double d, const FormatSettings& settings) {
    // These cases are handled before QString::number, so the same words appear whatever the
    // platform prints for them.
    if (std::isnan(d)) return QStringLiteral("NAN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fifteen significant digits, as the float-to-text conversion of report scripts gives.
    QString s = QString::number(d, 'g', 15);
    if (s.contains(u'e')) {
        // 1e+20 -> 1E20, 1.5e-07 -> 1.5E-7
        const qsizetype e = s.indexOf(u'e');
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        const bool neg = exp.startsWith(u'-');
        if (exp.startsWith(u'+') || neg) exp.remove(0, 1);
        // At least one digit is kept, so "e+00" becomes "0" and not an empty exponent.
        while (exp.size() > 1 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        s = mant + QStringLiteral("E") + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    // A negative zero would otherwise print with a sign.
    if (s == u"-0") s = QStringLiteral("0");
    // Done last, so the exponent handling above only ever deals with a dot.
    if (settings.decimalSeparator != u'.') s.replace(u'.', settings.decimalSeparator);
    return s;
}

namespace {

QString dateText(const QDateTime& dt, bool dateOnly, const FormatSettings& s) {
    // A date alone, or one at midnight, prints without its time.
    if (dateOnly || dt.time() == QTime(0, 0)) return formatDateTime(s.shortDateFormat, dt, s);
    // A time-only value lies on the serial epoch, so only the time is printed.
    if (dt.date() == kSerialEpoch) return formatDateTime(s.longTimeFormat, dt, s);
    return formatDateTime(s.shortDateFormat + u' ' + s.longTimeFormat, dt, s);
}

} // namespace

QString toText(const QVariant& v, const FormatSettings& settings) {
    if (isNullValue(v)) return {};
    switch (typeOf(v)) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return dateText(*toDateTime(v), true, settings);
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return dateText(*toDateTime(v), false, settings);
    case QMetaType::Double:
    case QMetaType::Float:
        return numberToText(v.toDouble(), settings);
    default:
        break;
    }
    // Integers of any width print in full, never in exponent form.
    if (isIntegerValue(v)) return QString::number(v.toLongLong());
    return v.toString();
}

int compareValues(const QVariant& a, const QVariant& b) {
    const bool an = isNullValue(a), bn = isNullValue(b);
    // Null and empty text count as equal. Otherwise null sorts first: (null, "a") gives -1, ("a",
    // null) gives 1, and ("", null) gives 0.
    if (an || bn) {
        auto empty = [](const QVariant& x) {
            return isNullValue(x) || (x.metaType().id() == QMetaType::QString && x.toString().isEmpty());
        };
        if (empty(a) && empty(b)) return 0;
        return an ? -1 : 1;
    }
    if (isDateTimeValue(a) || isDateTimeValue(b)) {
        const auto da = toDateTime(a), db = toDateTime(b);
        // Only used when both sides convert to a date-time; otherwise falling through compares
        // them as numbers or text.
        if (da && db) return *da < *db ? -1 : (*da == *db ? 0 : 1);
    }
    const bool aText = a.metaType().id() == QMetaType::QString,
               bText = b.metaType().id() == QMetaType::QString;
    if (!(aText && bText)) {
        // Both integers compare as qint64, which keeps values beyond 2^53 exact where doubles
        // would round.
        if (isIntegerValue(a) && isIntegerValue(b)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x == y ? 0 : 1);
        }
        const auto x = toNumber(a), y = toNumber(b);
        if (x && y) return *x < *y ? -1 : (*x == *y ? 0 : 1);
    }
    // Text that is the same but differs in case does not compare equal.
    const int c = QString::compare(toText(a, {}), toText(b, {}), Qt::CaseSensitive);
    return c < 0 ? -1 : (c == 0 ? 0 : 1);
}

} // namespace render
