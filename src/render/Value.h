#pragma once

#include "FormatSettings.h"
#include "script/Conversions.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// The text of values and their order, with the report's regional settings.
namespace render {

// The conversions are the script library's, so that code and texts convert alike.
using script::clampDateSerial;
using script::dateTimeToSerial;
using script::isDateTimeValue;
using script::isIntegerValue;
using script::isNullValue;
using script::isNumberValue;
using script::kMaxDateSerial;
using script::kMinDateSerial;
using script::serialToDateTime;
using script::toBool;
using script::toDateTime;
using script::toInteger;
using script::toNumber;

// The text a value shows unformatted: numbers in the shortest exact form with the decimal
// separator of the settings, dates in the short date format (with the time when it is not
// midnight), "True"/"False", nothing for null.
QString toText(const QVariant& v, const FormatSettings& settings);
QString numberToText(double d, const FormatSettings& settings);

// -1, 0, 1: numbers by value, dates by time, the rest as text (case-sensitive). Null sorts
// first and equals only null or empty text.
int compareValues(const QVariant& a, const QVariant& b);

} // namespace render
