#pragma once

#include "FormatSettings.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <optional>

// The formatting notations report authors write in templates.
namespace render {

// A number by picture: "#,##0.00", "0.###", "0.00E+00", up to three sections for positive,
// negative and zero values ("#,##0.00;(#,##0.00);-"), quoted literals. The settings' decimal
// and thousands separators stand in for "." and ",".
QString formatFloat(const QString& picture, double value, const FormatSettings& settings);

// A date and time by picture: d dd ddd dddd ddddd dddddd, m mm mmm mmmm, yy yyyy, h hh,
// n nn, s ss, z zzz, am/pm a/p ampm, c, t tt, / and : (the settings' separators), quoted
// literals. An "m" right after an hour means minutes.
QString formatDateTime(const QString& picture, const QDateTime& value, const FormatSettings& settings);

// printf-like: %s %d %u %x %f %n %e %g %m with [index:][-][width][.precision], "%%".
// Nothing, with *error set, when an argument does not suit its specifier or is missing.
std::optional<QString> formatText(const QString& format, const QVariantList& args,
                                  const FormatSettings& settings, QString* error);

} // namespace render
