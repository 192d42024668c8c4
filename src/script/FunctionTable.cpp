/*
 * Holds the language's built-in functions in a table built once and keyed by lower-case name, with
 * the spelling as written kept for names(). call looks a function up, checks the argument count
 * against its min and max, and runs its lambda. The lambda gets the arguments and a
 * FunctionContext for the clock and regional formatting. Every error is thrown as a ValueError
 * through fail. Functions with var parameters write their results back into the argument list,
 * which is why call takes it by non-const reference.
 */
#include "FunctionTable.h"

#include "Conversions.h"
#include "ValueOps.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>

namespace script {

namespace {

// Never returns, so helpers below can fall off the end after calling it.
[[noreturn]] void fail(const QString& message) {
    throw ValueError{message};
}

// A value in an error message.
QString plainText(const QVariant& v) {
    // Non-integer numbers are shown with 15 significant digits.
    if (isNumberValue(v) && !isIntegerValue(v)) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QVariant fromDouble(double d) {
    // Rejects infinity and NaN, e.g. from Power(10, 400), so no such value reaches the script.
    if (!std::isfinite(d)) fail(QStringLiteral("the result is not a finite number"));
    return d;
}

double numberArg(const QVariant& v, const QString& what) {
    // Null counts as 0. Any other value that toNumber cannot read fails, naming the function.
    if (isNullValue(v)) return 0;
    if (const auto d = toNumber(v)) return *d;
    fail(QStringLiteral("'%1' is not a number (%2)").arg(plainText(v), what));
}

void checkTextSize(qint64 size) {
    // The limit is kMaxTextLength. StringReplace computes the final size before doing the work.
    if (size > kMaxTextLength)
        fail(QStringLiteral("the text would be %1 characters long, more than %2")
                 .arg(size)
                 .arg(kMaxTextLength));
}

// A date number moved into the calendar's range, with a warning when it had to be.
QVariant dateResult(double serial, FunctionContext& context) {
    bool clamped = false;
    // Out-of-range serials are moved to the nearest end of years 1 to 9999 with a warning. Only
    // NaN gets as far as the failure below.
    const double inRange = clampDateSerial(serial, &clamped);
    if (clamped)
        context.functionWarning(
            QStringLiteral("the date %1 is outside the years 1 to 9999; the nearest date is used")
                .arg(serial, 0, 'g', 6));
    const QDateTime dt = serialToDateTime(inRange);
    if (!dt.isValid()) fail(QStringLiteral("the result is not a date"));
    return dt;
}

using Function = std::function<QVariant(QVariantList& args, FunctionContext& context)>;

// name keeps the spelling for names(). The table key is its lower-case form.
struct FunctionDef {
    QString name; // as written
    int minArgs;
    int maxArgs;
    Function fn;
};

QString textArg(const QVariantList& a, int i, FunctionContext& context) {
    return context.valueText(a.at(i));
}

qint64 intArg(const QVariantList& a, int i, const QString& fn) {
    // Null gives 0. Other values go through toInteger, which truncates, so "3.7" gives 3.
    if (isNullValue(a.at(i))) return 0;
    const auto v = toInteger(a.at(i));
    if (!v) fail(QStringLiteral("%1: '%2' is not a whole number").arg(fn, plainText(a.at(i))));
    return *v;
}

QDateTime dateArg(const QVariantList& a, int i, const QString& fn) {
    // Null fails here, because toDateTime gives nothing for null.
    const auto v = toDateTime(a.at(i));
    if (!v) fail(QStringLiteral("%1: '%2' is not a date").arg(fn, plainText(a.at(i))));
    return *v;
}

double roundHalfAway(double d) {
    // std::round rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::round(d);
}

QVariant integerResult(double d) {
    // Values that fit in qint64 become integers. Larger ones stay doubles, and NaN fails the
    // comparison and is rejected by fromDouble.
    if (std::abs(d) < 9.2e18) return static_cast<qlonglong>(d);
    return fromDouble(d);
}

const QHash<QString, FunctionDef>& table() {
    static const QHash<QString, FunctionDef> functions = [] {
        QHash<QString, FunctionDef> f;
        // Each definition is stored under its lower-case name. A later definition with the same
        // name replaces an earlier one.
        auto def = [&](const char* name, int min, int max, Function fn) {
            f.insert(QString::fromLatin1(name).toLower(),
                     FunctionDef{QString::fromLatin1(name), min, max, std::move(fn)});
        };
        // Conversions.
        def("IntToStr", 1, 1, [](const QVariantList& a, FunctionContext&) {
            return QVariant(QString::number(intArg(a, 0, QStringLiteral("IntToStr"))));
        });
        def("FloatToStr", 1, 1, [](const QVariantList& a, FunctionContext& c) {
            return QVariant(c.numberText(numberArg(a.at(0), QStringLiteral("FloatToStr"))));
        });
        // Both spellings share one body, so errors name CurrToStr either way.
        for (const char* name : {"CurrToStr", "CurToStr"})
            def(name, 1, 1, [](const QVariantList& a, FunctionContext& c) {
                return QVariant(c.numberText(numberArg(a.at(0), QStringLiteral("CurrToStr"))));
            });
        def("StrToInt", 1, 1, [](const QVariantList& a, FunctionContext&) {
            const auto v = toNumber(a.at(0));
            // The text must hold a whole number, though a decimal comma is allowed: "12,0" gives
            // 12 while "12.5" and null fail.
            if (!v || std::trunc(*v) != *v)
                fail(QStringLiteral("'%1' is not a valid integer value").arg(plainText(a.at(0))));
            return integerResult(*v);
        });
        def("StrToIntDef", 2, 2, [](const QVariantList& a, FunctionContext&) {
            const auto v = toNumber(a.at(0));
            // The default is returned exactly as passed, with no conversion.
            if (!v || std::trunc(*v) != *v) return a.at(1);
            return integerResult(*v);
        });
        def("StrToFloat", 1, 1, [](const QVariantList& a, FunctionContext&) {
            const auto v = toNumber(a.at(0));
            if (!v) fail(QStringLiteral("'%1' is not a valid floating point value").arg(plainText(a.at(0))));
            return QVariant(*v);
        });
        def("VarToStr", 1, 1,
            [](const QVariantList& a, FunctionContext& c) { return QVariant(textArg(a, 0, c)); });
        def("DateToStr", 1, 1, [](const QVariantList& a, FunctionContext& c) {
            return QVariant(c.formatDate(c.shortDateFormat(), dateArg(a, 0, QStringLiteral("DateToStr"))));
        });
        def("TimeToStr", 1, 1, [](const QVariantList& a, FunctionContext& c) {
            return QVariant(c.formatDate(c.longTimeFormat(), dateArg(a, 0, QStringLiteral("TimeToStr"))));
        });
        def("DateTimeToStr", 1, 1, [](const QVariantList& a, FunctionContext& c) {
            return QVariant(
                c.formatDate(QStringLiteral("c"), dateArg(a, 0, QStringLiteral("DateTimeToStr"))));
        });
        def("StrToDate", 1, 1, [](const QVariantList& a, FunctionContext&) {
            // Only the date part is returned, and any time in the text is dropped.
            return QVariant(dateArg(a, 0, QStringLiteral("StrToDate")).date());
        });
        def("StrToDateTime", 1, 1, [](const QVariantList& a, FunctionContext&) {
            return QVariant(dateArg(a, 0, QStringLiteral("StrToDateTime")));
        });
        // Formatting.
        def("FormatFloat", 2, 2, [](const QVariantList& a, FunctionContext& c) {
            return QVariant(
                c.formatNumber(textArg(a, 0, c), numberArg(a.at(1), QStringLiteral("FormatFloat"))));
        });
        def("FormatDateTime", 2, 2, [](const QVariantList& a, FunctionContext& c) {
            return QVariant(c.formatDate(textArg(a, 0, c), dateArg(a, 1, QStringLiteral("FormatDateTime"))));
        });
        def("Format", 1, 2, [](const QVariantList& a, FunctionContext& c) {
            QVariantList args;
            // The second argument may be a list of values or a single value, which is wrapped into
            // a one-element list.
            if (a.size() > 1)
                args = a.at(1).metaType().id() == QMetaType::QVariantList ? a.at(1).toList()
                                                                          : QVariantList{a.at(1)};
            QString error;
            const auto s = c.formatText(textArg(a, 0, c), args, &error);
            if (!s) fail(error);
            return QVariant(*s);
        });
        // Numbers.
        def("Round", 1, 1, [](const QVariantList& a, FunctionContext&) {
            return integerResult(roundHalfAway(numberArg(a.at(0), QStringLiteral("Round"))));
        });
        def("Trunc", 1, 1, [](const QVariantList& a, FunctionContext&) {
            return integerResult(std::trunc(numberArg(a.at(0), QStringLiteral("Trunc"))));
        });
        def("Int", 1, 1, [](const QVariantList& a, FunctionContext&) {
            // Int truncates like Trunc but keeps a floating-point result.
            return fromDouble(std::trunc(numberArg(a.at(0), QStringLiteral("Int"))));
        });
        def("Frac", 1, 1, [](const QVariantList& a, FunctionContext&) {
            const double d = numberArg(a.at(0), QStringLiteral("Frac"));
            // The sign is kept: Frac(-2.75) gives -0.75.
            return fromDouble(d - std::trunc(d));
        });
        def("Abs", 1, 1, [](const QVariantList& a, FunctionContext&) {
            // Integers stay integers. The minimum qint64 is excluded because its absolute value
            // does not fit, so it goes through the floating-point path.
            if (isIntegerValue(a.at(0)) && a.at(0).toLongLong() != std::numeric_limits<qint64>::min())
                return QVariant(static_cast<qlonglong>(std::abs(a.at(0).toLongLong())));
            return fromDouble(std::abs(numberArg(a.at(0), QStringLiteral("Abs"))));
        });
        def("Sqrt", 1, 1, [](const QVariantList& a, FunctionContext&) {
            const double d = numberArg(a.at(0), QStringLiteral("Sqrt"));
            if (d < 0) fail(QStringLiteral("Sqrt of a negative number"));
            return fromDouble(std::sqrt(d));
        });
        def("Power", 2, 2, [](const QVariantList& a, FunctionContext&) {
            return fromDouble(std::pow(numberArg(a.at(0), QStringLiteral("Power")),
                                       numberArg(a.at(1), QStringLiteral("Power"))));
        });
        // Text.
        def("Trim", 1, 1,
            [](const QVariantList& a, FunctionContext& c) { return QVariant(textArg(a, 0, c).trimmed()); });
        def("TrimLeft", 1, 1, [](const QVariantList& a, FunctionContext& c) {
            const QString s = textArg(a, 0, c);
            qsizetype i = 0;
            // QChar::isSpace decides what counts as space here, as in TrimRight.
            while (i < s.size() && s.at(i).isSpace())
                ++i;
            return QVariant(s.mid(i));
        });
        def("TrimRight", 1, 1, [](const QVariantList& a, FunctionContext& c) {
            QString s = textArg(a, 0, c);
            while (!s.isEmpty() && s.back().isSpace())
                s.chop(1);
            return QVariant(s);
        });
        def("Copy", 2, 3, [](const QVariantList& a, FunctionContext& c) {
            const QString s = textArg(a, 0, c);
            // Positions are 1-based and an index below 1 counts as 1. Copy('Hello', 2, 3) reads
            // mid(1, 3) = "ell", and Copy('Hello', 0, 2) gives "He".
            const qint64 index = std::max<qint64>(1, intArg(a, 1, QStringLiteral("Copy")));
            const qint64 count = a.size() > 2 ? intArg(a, 2, QStringLiteral("Copy")) : s.size();
            if (count <= 0 || index > s.size()) return QVariant(QString());
            return QVariant(s.mid(index - 1, std::min<qint64>(count, s.size())));
        });
        def("Pos", 2, 2, [](const QVariantList& a, FunctionContext& c) {
            // indexOf gives -1 when the text is not found, so Pos returns 0.
            return QVariant(static_cast<qlonglong>(textArg(a, 1, c).indexOf(textArg(a, 0, c)) + 1));
        });
        def("Length", 1, 1, [](const QVariantList& a, FunctionContext& c) {
            // A list gives its element count. Anything else gives the length of its text in UTF-16
            // units.
            if (a.at(0).metaType().id() == QMetaType::QVariantList)
                return QVariant(static_cast<qlonglong>(a.at(0).toList().size()));
            return QVariant(static_cast<qlonglong>(textArg(a, 0, c).size()));
        });
        for (const char* name : {"UpperCase", "AnsiUpperCase"})
            def(name, 1, 1, [](const QVariantList& a, FunctionContext& c) {
                return QVariant(textArg(a, 0, c).toUpper());
            });
        for (const char* name : {"LowerCase", "AnsiLowerCase"})
            def(name, 1, 1, [](const QVariantList& a, FunctionContext& c) {
                return QVariant(textArg(a, 0, c).toLower());
            });
        def("NameCase", 1, 1, [](const QVariantList& a, FunctionContext& c) {
            QString s = textArg(a, 0, c).toLower();
            bool start = true;
            // A letter is upper-cased when it follows a non-letter or starts the text: "o'neil
            // mc-DONALD" gives "O'Neil Mc-Donald".
            for (QChar& ch : s) {
                if (start && ch.isLetter()) ch = ch.toUpper();
                start = !ch.isLetter();
            }
            return QVariant(s);
        });
        def("StringReplace", 3, 4, [](const QVariantList& a, FunctionContext& c) {
            QString s = textArg(a, 0, c);
            const QString from = textArg(a, 1, c), to = textArg(a, 2, c);
            // An empty search text leaves the input unchanged.
            if (from.isEmpty()) return QVariant(s);
            // Without flags only the first occurrence is replaced; rfReplaceAll = 1, rfIgnoreCase = 2.
            const qint64 flags = a.size() > 3 ? toInteger(a.at(3)).value_or(0) : 0;
            const Qt::CaseSensitivity cs = (flags & 2) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (flags & 1) {
                // The final size is checked before replacing: "aaa" with "a" replaced by "bb"
                // gives 3 + 3 × (2 − 1) = 6.
                checkTextSize(s.size() + s.count(from, cs) * (qint64(to.size()) - from.size()));
                return QVariant(s.replace(from, to, cs));
            }
            // Without the rfReplaceAll bit, only the first occurrence is replaced.
            const qsizetype i = s.indexOf(from, 0, cs);
            if (i >= 0) s.replace(i, from.size(), to);
            return QVariant(s);
        });
        def("Chr", 1, 1, [](const QVariantList& a, FunctionContext&) {
            const qint64 c = intArg(a, 0, QStringLiteral("Chr"));
            // Only code points from 0 to 0x10FFFF are accepted.
            if (c < 0 || c > 0x10FFFF) fail(QStringLiteral("Chr: %1 is no character").arg(c));
            const auto u = static_cast<char32_t>(c);
            return QVariant(QString::fromUcs4(&u, 1));
        });
        def("Ord", 1, 1, [](const QVariantList& a, FunctionContext& c) {
            const QString s = textArg(a, 0, c);
            if (s.isEmpty()) fail(QStringLiteral("Ord of empty text"));
            // The first code point is returned, so a surrogate pair gives one value, not two.
            return QVariant(static_cast<qlonglong>(s.toUcs4().value(0)));
        });
        def("Delete", 3, 3, [](const QVariantList& a, FunctionContext& c) {
            QString s = textArg(a, 0, c);
            const qint64 index = intArg(a, 1, QStringLiteral("Delete")),
                         count = intArg(a, 2, QStringLiteral("Delete"));
            // The index is 1-based. An index outside the text or a count of zero or less leaves
            // the text unchanged.
            if (index >= 1 && index <= s.size() && count > 0)
                s.remove(index - 1, std::min<qint64>(count, s.size()));
            return QVariant(s);
        });
        // Dates.
        def("Date", 0, 0, [](const QVariantList&, FunctionContext& c) { return QVariant(c.now().date()); });
        def("Time", 0, 0, [](const QVariantList&, FunctionContext& c) { return QVariant(c.now().time()); });
        def("Now", 0, 0, [](const QVariantList&, FunctionContext& c) { return QVariant(c.now()); });
        def("YearOf", 1, 1, [](const QVariantList& a, FunctionContext&) {
            return QVariant(static_cast<qlonglong>(dateArg(a, 0, QStringLiteral("YearOf")).date().year()));
        });
        def("MonthOf", 1, 1, [](const QVariantList& a, FunctionContext&) {
            return QVariant(static_cast<qlonglong>(dateArg(a, 0, QStringLiteral("MonthOf")).date().month()));
        });
        def("DayOf", 1, 1, [](const QVariantList& a, FunctionContext&) {
            return QVariant(static_cast<qlonglong>(dateArg(a, 0, QStringLiteral("DayOf")).date().day()));
        });
        // QDate numbers Monday as 1 and Sunday as 7, so % 7 + 1 maps Sunday to 1, Monday to 2 and
        // Saturday to 7.
        def("DayOfWeek", 1, 1, [](const QVariantList& a, FunctionContext&) {
            // Sunday is 1.
            return QVariant(static_cast<qlonglong>(
                dateArg(a, 0, QStringLiteral("DayOfWeek")).date().dayOfWeek() % 7 + 1));
        });
        def("IncMonth", 1, 2, [](const QVariantList& a, FunctionContext& c) {
            const QDateTime d = dateArg(a, 0, QStringLiteral("IncMonth"));
            const qint64 n = a.size() > 1 ? intArg(a, 1, QStringLiteral("IncMonth")) : 1;
            // The month count is limited before the int cast. The moved date then goes through
            // dateResult, which clamps it to the calendar with a warning.
            if (std::abs(n) > 120000) fail(QStringLiteral("IncMonth: %1 months is too far").arg(n));
            const QDateTime moved(d.date().addMonths(static_cast<int>(n)), d.time(), Qt::UTC);
            return dateResult(dateTimeToSerial(moved), c);
        });
        def("EncodeDate", 3, 3, [](const QVariantList& a, FunctionContext&) {
            // Arguments are clamped just past the valid ranges before the int cast, so huge values
            // cannot overflow and out-of-range ones still fail isValid. Month 13, day 32 and year
            // 0 are all rejected.
            const QDate d(
                static_cast<int>(std::clamp<qint64>(intArg(a, 0, QStringLiteral("EncodeDate")), -9999, 9999)),
                static_cast<int>(std::clamp<qint64>(intArg(a, 1, QStringLiteral("EncodeDate")), 0, 13)),
                static_cast<int>(std::clamp<qint64>(intArg(a, 2, QStringLiteral("EncodeDate")), 0, 32)));
            if (!d.isValid()) fail(QStringLiteral("EncodeDate: not a valid date"));
            return QVariant(d);
        });
        // Var parameters: the values come back in the arguments.
        def("DecodeDate", 4, 4, [](QVariantList& a, FunctionContext&) {
            // Year, month and day are written into argument slots 1 to 3, and the return value is
            // null.
            const QDate d = dateArg(a, 0, QStringLiteral("DecodeDate")).date();
            a[1] = qlonglong(d.year());
            a[2] = qlonglong(d.month());
            a[3] = qlonglong(d.day());
            return QVariant();
        });
        def("DecodeTime", 5, 5, [](QVariantList& a, FunctionContext&) {
            // Hour, minute, second and millisecond go into slots 1 to 4.
            const QTime t = dateArg(a, 0, QStringLiteral("DecodeTime")).time();
            a[1] = qlonglong(t.hour());
            a[2] = qlonglong(t.minute());
            a[3] = qlonglong(t.second());
            a[4] = qlonglong(t.msec());
            return QVariant();
        });
        def("DaysInMonth", 1, 2, [](const QVariantList& a, FunctionContext&) {
            if (a.size() == 1)
                return QVariant(qlonglong(dateArg(a, 0, QStringLiteral("DaysInMonth")).date().daysInMonth()));
            // With a year and a month, both are clamped into valid ranges, so the date is always
            // valid.
            const QDate d(
                static_cast<int>(std::clamp<qint64>(intArg(a, 0, QStringLiteral("DaysInMonth")), 1, 9999)),
                static_cast<int>(std::clamp<qint64>(intArg(a, 1, QStringLiteral("DaysInMonth")), 1, 12)), 1);
            return QVariant(qlonglong(d.daysInMonth()));
        });
        def("IsLeapYear", 1, 1, [](const QVariantList& a, FunctionContext&) {
            return QVariant(QDate::isLeapYear(static_cast<int>(
                std::clamp<qint64>(intArg(a, 0, QStringLiteral("IsLeapYear")), -9999, 9999))));
        });
        // Values.
        def("IsNull", 1, 1,
            [](const QVariantList& a, FunctionContext&) { return QVariant(isNullValue(a.at(0))); });
        def("VarIsNull", 1, 1,
            [](const QVariantList& a, FunctionContext&) { return QVariant(isNullValue(a.at(0))); });
        return f;
    }();
    return functions;
}

} // namespace

std::optional<QVariant> FunctionTable::call(const QString& name, QVariantList& args,
                                            FunctionContext& context) {
    // The lookup ignores case. An unknown name gives nothing rather than an error.
    const auto it = table().constFind(name.toLower());
    if (it == table().cend()) return std::nullopt;
    const int count = static_cast<int>(args.size());
    // A wrong count is thrown using the name as called. A range is shown as "2 to 3": Copy('x')
    // gives "Copy takes 2 to 3 argument(s), not 1".
    if (count < it->minArgs || count > it->maxArgs)
        fail(QStringLiteral("%1 takes %2 argument(s), not %3")
                 .arg(name)
                 .arg(it->minArgs == it->maxArgs
                          ? QString::number(it->minArgs)
                          : QStringLiteral("%1 to %2").arg(it->minArgs).arg(it->maxArgs))
                 .arg(count));
    return it->fn(args, context);
}

bool FunctionTable::contains(const QString& name) {
    return table().contains(name.toLower());
}

QStringList FunctionTable::names() {
    QStringList out;
    // The names come back in their written spelling, aliases included, sorted without regard to
    // case.
    for (const FunctionDef& f : table())
        out << f.name;
    out.sort(Qt::CaseInsensitive);
    return out;
}

} // namespace script
