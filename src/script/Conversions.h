#pragma once

#include <QDateTime>
#include <QVariant>
#include <optional>

// Conversions between the values that expressions, scripts and data sources hand around, the
// way a report author expects: text that holds a number counts as the number, dates count as
// day numbers, null is empty text and no number.
namespace script {

bool isNullValue(const QVariant& v);
bool isNumberValue(const QVariant& v); // a number type (not text that looks like one)
bool isIntegerValue(const QVariant& v);
bool isDateTimeValue(const QVariant& v);

// A number from a number, a bool (1/0), a date (its day number, see below) or text that
// holds one ("12.5", "12,5", " 7 "). Nothing for anything else.
std::optional<double> toNumber(const QVariant& v);
std::optional<qint64> toInteger(const QVariant& v);
// Dates as days since 30 December 1899, with the time of day as the fraction: the date
// numbers that reports and their scripts compute with.
double dateTimeToSerial(const QDateTime& dt);
// Day numbers outside 1 January 0001 .. 31 December 9999 are moved to the nearer end;
// not-a-number gives an invalid date.
QDateTime serialToDateTime(double serial);
constexpr double kMinDateSerial = -693593;           // 0001-01-01
constexpr double kMaxDateSerial = 2958465.999999988; // 9999-12-31 23:59:59.999
// The day number inside that range; clamped says whether it had to be moved.
double clampDateSerial(double serial, bool* clamped = nullptr);
// A date and time from a date, a time, a date number or text in ISO or day.month.year form.
std::optional<QDateTime> toDateTime(const QVariant& v);
bool toBool(const QVariant& v);

} // namespace script
