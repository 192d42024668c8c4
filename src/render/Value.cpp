#include "Value.h"

#include "FormatPicture.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

const QDate kSerialEpoch(1899, 12, 30);

int typeOf(const QVariant& v) {
    return v.metaType().id();
}

} // namespace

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
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction still counts forward from midnight, as the format has it.
    return days < 0 ? days - frac : days + frac;
}

double clampDateSerial(double serial, bool* clamped) {
    const double c = std::isnan(serial) ? serial : std::clamp(serial, kMinDateSerial, kMaxDateSerial);
    if (clamped) *clamped = c != serial && !std::isnan(serial);
    return c;
}

QDateTime serialToDateTime(double serial) {
    if (std::isnan(serial)) return {};
    serial = clampDateSerial(serial);
    const double whole = std::trunc(serial);
    const double frac = std::abs(serial - whole);
    const QDate date = kSerialEpoch.addDays(static_cast<qint64>(whole));
    qint64 ms = std::llround(frac * 86400000.0);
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
        if (!ok && s.count(u',') == 1 && !s.contains(u'.')) {
            s.replace(u',', u'.');
            d = s.toDouble(&ok);
        }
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
        return QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    case QMetaType::QTime:
        return QDateTime(kSerialEpoch, v.toTime(), Qt::UTC);
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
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

QString numberToText(double d, const FormatSettings& settings) {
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
        while (exp.size() > 1 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        s = mant + QStringLiteral("E") + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    if (s == u"-0") s = QStringLiteral("0");
    if (settings.decimalSeparator != u'.') s.replace(u'.', settings.decimalSeparator);
    return s;
}

namespace {

QString dateText(const QDateTime& dt, bool dateOnly, const FormatSettings& s) {
    if (dateOnly || dt.time() == QTime(0, 0)) return formatDateTime(s.shortDateFormat, dt, s);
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
    if (isIntegerValue(v)) return QString::number(v.toLongLong());
    return v.toString();
}

int compareValues(const QVariant& a, const QVariant& b) {
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn) {
        auto empty = [](const QVariant& x) {
            return isNullValue(x) || (x.metaType().id() == QMetaType::QString && x.toString().isEmpty());
        };
        if (empty(a) && empty(b)) return 0;
        return an ? -1 : 1;
    }
    if (isDateTimeValue(a) || isDateTimeValue(b)) {
        const auto da = toDateTime(a), db = toDateTime(b);
        if (da && db) return *da < *db ? -1 : (*da == *db ? 0 : 1);
    }
    const bool aText = a.metaType().id() == QMetaType::QString,
               bText = b.metaType().id() == QMetaType::QString;
    if (!(aText && bText)) {
        if (isIntegerValue(a) && isIntegerValue(b)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x == y ? 0 : 1);
        }
        const auto x = toNumber(a), y = toNumber(b);
        if (x && y) return *x < *y ? -1 : (*x == *y ? 0 : 1);
    }
    const int c = QString::compare(toText(a, {}), toText(b, {}), Qt::CaseSensitive);
    return c < 0 ? -1 : (c == 0 ? 0 : 1);
}

} // namespace render
