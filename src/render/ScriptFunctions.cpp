/*
 * Implements functions reachable only from script code, matched by folded name and argument count.
 * DecodeDate and DecodeTime write their parts back into args and return an empty value.
 * DaysInMonth takes either a year and a month or a date; IsLeapYear takes a year; CurToStr
 * forwards to CurrToStr. Bad arguments throw an EvalError naming the function. An unmatched name
 * or count returns nullopt.
 */
#include "ScriptFunctions.h"

#include "Value.h"

#include <QDate>

namespace render {

namespace {

// The message names the function and the value's text, as in "DecodeDate: 'abc' is not a date".
QDateTime dateOf(const QVariant& v, const char* fn) {
    const std::optional<QDateTime> d = toDateTime(v);
    if (!d)
        throw EvalError{WarningCause::ExpressionError,
                        QStringLiteral("%1: '%2' is not a date").arg(QLatin1String(fn), v.toString())};
    return *d;
}

qint64 intOf(const QVariant& v, const char* fn) {
    const std::optional<qint64> i = toInteger(v);
    if (!i)
        throw EvalError{
            WarningCause::ExpressionError,
            QStringLiteral("%1: '%2' is not a whole number").arg(QLatin1String(fn), v.toString())};
    return *i;
}

} // namespace

std::optional<QVariant> scriptFunction(const QString& key, QVariantList& args, EvalContext& context) {
    if (key == u"decodedate" && args.size() == 4) {
        const QDate d = dateOf(args[0], "DecodeDate").date();
        args[1] = qlonglong(d.year());
        args[2] = qlonglong(d.month());
        args[3] = qlonglong(d.day());
        return QVariant();
    }
    if (key == u"decodetime" && args.size() == 5) {
        const QTime t = dateOf(args[0], "DecodeTime").time();
        args[1] = qlonglong(t.hour());
        args[2] = qlonglong(t.minute());
        args[3] = qlonglong(t.second());
        args[4] = qlonglong(t.msec());
        return QVariant();
    }
    if (key == u"daysinmonth" && args.size() == 2) {
        // The year is clamped to 1 to 9999 and the month to 1 to 12, so DaysInMonth(Y, 14) counts
        // December and gives 31.
        const QDate d(static_cast<int>(std::clamp<qint64>(intOf(args[0], "DaysInMonth"), 1, 9999)),
                      static_cast<int>(std::clamp<qint64>(intOf(args[1], "DaysInMonth"), 1, 12)), 1);
        return qlonglong(d.daysInMonth());
    }
    if (key == u"daysinmonth" && args.size() == 1)
        return qlonglong(dateOf(args[0], "DaysInMonth").date().daysInMonth());
    if (key == u"isleapyear" && args.size() == 1)
        return QDate::isLeapYear(
            static_cast<int>(std::clamp<qint64>(intOf(args[0], "IsLeapYear"), -9999, 9999)));
    if (key == u"curtostr" && args.size() == 1) {
        QVariantList a{args[0]};
        return callFunction(QStringLiteral("CurrToStr"), a, context);
    }
    return std::nullopt;
}

} // namespace render
