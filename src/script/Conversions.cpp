/*
 * Converts QVariant values by their metatype id. toNumber is the common step: toInteger truncates
 * its result, toDateTime falls back to it for number types, and toBool uses it for numeric text.
 * Dates become day numbers counted from 30 December 1899, with the time of day as the fraction.
 * serialToDateTime reverses dateTimeToSerial and clamps to years 1 to 9999.
 */
#include "Conversions.h"

#include <algorithm>
#include <cmath>

namespace script {

namespace {

const QDate kSerialEpoch(1899, 12, 30);

// The metatype id that every type test below switches on.
int typeOf(const QVariant& v) {
    return v.metaType().id();
}

} // namespace

// Treats both an invalid QVariant and a typed null as null.
bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

bool isIntegerValue(const QVariant& v) {
    switch (typeOf(v)) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isNumberValue(const QVariant& v) {
    if (isIntegerValue(v)) return true;
    const int t = typeOf(v);
    return t == QMetaType::Double || t == QMetaType::Float;
}

bool isDateTimeValue(const QVariant& v) {
    const int t = typeOf(v);
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

double dateTimeToSerial(const QDateTime& dt) {
    const double days = static_cast<double>(kSerialEpoch.daysTo(dt.date()));
    // The fraction of a day: 06:00 gives 21600000 ms / 86400000 = 0.25.
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction still counts forward from midnight, as the format has it.
    return days < 0 ? days - frac : days + frac;
}

double clampDateSerial(double serial, bool* clamped) {
    // NaN passes through unclamped and is never reported as clamped, so serialToDateTime can turn
    // it into an invalid date.
    const double c = std::isnan(serial) ? serial : std::clamp(serial, kMinDateSerial, kMaxDateSerial);
    if (clamped) *clamped = c != serial && !std::isnan(serial);
    return c;
}

QDateTime serialToDateTime(double serial) {
    if (std::isnan(serial)) return {};
    serial = clampDateSerial(serial);
    const double whole = std::trunc(serial);
    // The absolute fraction undoes the negative case of dateTimeToSerial. For -1.25, whole is -1
    // and frac is 0.25, giving 1899-12-29 06:00.
    const double frac = std::abs(serial - whole);
    const QDate date = kSerialEpoch.addDays(static_cast<qint64>(whole));
    qint64 ms = std::llround(frac * 86400000.0);
    // A fraction that rounds up to a full day is held at 23:59:59.999, since 86400000 ms is not a
    // valid QTime.
    if (ms >= 86400000) ms = 86399999;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

std::optional<double> toNumber(const QVariant& v) {
    if (isNullValue(v)) return std::nullopt;
    switch (typeOf(v)) {
    case QMetaType::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QMetaType::QDate:
        return dateTimeToSerial(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
    case QMetaType::QDateTime:
        return dateTimeToSerial(v.toDateTime());
    case QMetaType::QTime:
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    case QMetaType::QString: {
        QString s = v.toString().trimmed();
        if (s.isEmpty()) return std::nullopt;
        bool ok = false;
        double d = s.toDouble(&ok);
        // A single decimal comma is accepted only when there is no dot: "12,5" becomes 12.5, while
        // "1,234.5" is still rejected.
        if (!ok && s.count(u',') == 1 && !s.contains(u'.')) {
            s.replace(u',', u'.');
            d = s.toDouble(&ok);
        }
        // Infinite or NaN results count as no number.
        if (!ok || !std::isfinite(d)) return std::nullopt;
        return d;
    }
    default:
        break;
    }
    if (isNumberValue(v)) return v.toDouble();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<qint64> toInteger(const QVariant& v) {
    if (isIntegerValue(v)) return v.toLongLong();
    const std::optional<double> d = toNumber(v);
    // A magnitude above 9.2e18 would not fit in qint64, so it gives nothing. Anything smaller is
    // truncated toward zero: -3.7 becomes -3.
    if (!d || std::abs(*d) > 9.2e18) return std::nullopt;
    return static_cast<qint64>(std::trunc(*d));
}

std::optional<QDateTime> toDateTime(const QVariant& v) {
    if (isNullValue(v)) return std::nullopt;
    switch (typeOf(v)) {
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // The date and the wall-clock time are kept, and the source time spec is replaced by UTC.
        return QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    case QMetaType::QTime:
        return QDateTime(kSerialEpoch, v.toTime(), Qt::UTC);
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        // The forms are tried in order and the first valid parse wins. Forms starting with H are
        // parsed as a time alone and placed on the epoch day.
        for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
                              "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "d.M.yyyy",
                              "dd/MM/yyyy", "HH:mm:ss", "HH:mm"}) {
            const QString fmt = QString::fromLatin1(f);
            if (fmt.startsWith(u'H')) {
                const QTime t = QTime::fromString(s, fmt);
                if (t.isValid()) return QDateTime(kSerialEpoch, t, Qt::UTC);
                continue;
            }
            const QDateTime dt = QDateTime::fromString(s, fmt);
            if (dt.isValid()) return QDateTime(dt.date(), dt.time(), Qt::UTC);
        }
        // "2024-03-01 10:20:30.123" and other ISO forms.
        const QDateTime iso = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (iso.isValid()) return QDateTime(iso.date(), iso.time(), Qt::UTC);
        return std::nullopt;
    }
    default:
        break;
    }
    if (const std::optional<double> d = toNumber(v)) {
        const QDateTime dt = serialToDateTime(*d);
        if (dt.isValid()) return dt;
    }
    return std::nullopt;
}

// Null, empty text and "false" (any case) are false. "true" is true. Numeric text is true when
// non-zero. Anything else falls back to QVariant::toBool.
bool toBool(const QVariant& v) {
    if (isNullValue(v)) return false;
    if (typeOf(v) == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0) return true;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0 || s.isEmpty()) return false;
    }
    if (const std::optional<double> d = toNumber(v)) return *d != 0;
    return v.toBool();
}

} // namespace script
