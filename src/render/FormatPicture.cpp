/*
 * Formats numbers, dates and printf-like argument lists as text, by the pictures and specifiers
 * that report templates use. formatFloat splits a picture into sections and picks one by the
 * value's sign and by whether it rounds to zero. parsePicture turns that section into tokens, and
 * applyPicture lays the rounded digits into them. toDecimal rounds on decimal digit strings and
 * serves both the pictures and formatText's %f, %n and %m. formatDateTime walks its picture field
 * by field, and recurses into the settings' own date and time formats for c, t, ddddd and dddddd.
 */
#include "FormatPicture.h"

#include "Value.h"

#include <cmath>

namespace render {

namespace {

// The decimal digits of |value| rounded half away from zero to `decimals` places, from the
// value's 15-significant-digit form, so that 2.675 rounds as written.
struct Decimal {
    QString intDigits;  // no leading zeros; empty for zero
    QString fracDigits; // exactly `decimals` digits
};

// Takes 15 significant digits from scientific notation, moves the point by the exponent and rounds
// on the digit string with a carry. Example: 2.675 to 2 places gives the digits 267500000000000
// with exponent 0, so the integer part is "2" and the fraction "675…". The dropped digit is 5, so
// "267" becomes "268".
Decimal toDecimal(double value, int decimals) {
    value = std::abs(value);
    // A negative count is treated as 0 places, and more than 30 is capped at 30.
    decimals = std::clamp(decimals, 0, 30);
    QString s = QString::number(value, 'e', 14); // d.dddddddddddddde±XX
    const qsizetype e = s.indexOf(u'e');
    int exp = s.mid(e + 1).toInt();
    QString digits = s.left(e);
    digits.remove(1, 1); // the point: 15 digits, the first before the point
    // Place the point: intLen digits before it.
    int intLen = exp + 1;
    // Below 1 the point moves left. For 0.005 the exponent is -3 and intLen is -2, so two zeros
    // are prepended ("00500…") and every digit is fractional.
    if (intLen <= 0) {
        digits = QString(-intLen, u'0') + digits;
        intLen = 0;
    } else if (intLen > digits.size()) {
        // At 1e15 and above, zeros pad the 15 digits out to the full integer length. Digits past
        // the fifteenth significant one are therefore zeros.
        digits += QString(intLen - digits.size(), u'0');
    }
    QString intPart = digits.left(intLen);
    QString frac = digits.mid(intLen);
    if (frac.size() < decimals) frac += QString(decimals - frac.size(), u'0');
    // Only the first dropped digit decides the rounding. Because the value was made absolute, this
    // rounds half away from zero, and callers add the sign back.
    const bool roundUp = frac.size() > decimals && frac.at(decimals) >= u'5';
    frac.truncate(decimals);
    QString all = intPart + frac;
    // Carry example: 9.99 to 1 place gives all = "99", which becomes "00" and then "100". That
    // yields intDigits "10" and fracDigits "0".
    if (roundUp) {
        qsizetype i = all.size() - 1;
        while (i >= 0 && all.at(i) == u'9') {
            all[i] = u'0';
            --i;
        }
        if (i >= 0)
            all[i] = QChar(all.at(i).unicode() + 1);
        else
            all.prepend(u'1');
    }
    Decimal d;
    d.fracDigits = all.right(decimals);
    d.intDigits = all.left(all.size() - decimals);
    // Strips the zeros left by padding. A value that rounds below 1, including zero, gets empty
    // intDigits, and callers test for that.
    while (d.intDigits.startsWith(u'0'))
        d.intDigits.remove(0, 1);
    return d;
}

// Inserts sep before each position whose count of remaining digits is a multiple of three. For
// example, "1234567" becomes "1,234,567". A null sep returns the digits unchanged.
QString group(const QString& digits, QChar sep) {
    if (sep.isNull()) return digits;
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += digits.at(i);
    }
    return out;
}

// Splits at ';' outside quotes.
QStringList sections(const QString& picture) {
    // Quote characters stay in the section text, so that parsePicture still sees the quoted
    // literals. An unclosed quote takes the rest of the picture. An empty picture gives one empty
    // section.
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Digit0 placeholders set the minimum digit counts in applyPicture, while DigitHash ones only take
// the digits the value has.
struct Token {
    enum Kind { Digit0, DigitHash, Point, Literal, Exponent } kind;
    QString text; // literal text; for an exponent "E+" / "E-" and its digit count in expDigits
    int expDigits = 0;
};

// thousands is set by a ',' anywhere in the section. A section with no placeholders (hasDigits
// false) prints its literals only.
struct Picture {
    std::vector<Token> tokens;
    bool thousands = false;
    bool hasDigits = false;
};

Picture parsePicture(const QString& s) {
    Picture p;
    bool pointSeen = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A quoted run becomes one literal without its quotes. An unclosed quote runs to the end
        // of the section.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = s.indexOf(c, i + 1);
            const QString lit = end < 0 ? s.mid(i + 1) : s.mid(i + 1, end - i - 1);
            p.tokens.push_back({Token::Literal, lit});
            i = end < 0 ? s.size() : end;
        } else if (c == u'0' || c == u'#') {
            p.tokens.push_back({c == u'0' ? Token::Digit0 : Token::DigitHash, {}});
            p.hasDigits = true;
        } else if (c == u'.' && !pointSeen) {
            pointSeen = true;
            p.tokens.push_back({Token::Point, {}});
        } else if (c == u',') {
            p.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() &&
                   (s.at(i + 1) == u'+' || s.at(i + 1) == u'-')) {
            // The letter keeps its case. The zeros after the sign give the minimum number of
            // exponent digits ("E+00" gives 2, a bare "E+" gives 1). The final --i undoes the
            // loop's own increment.
            Token t{Token::Exponent, QString(c) + s.at(i + 1)};
            i += 2;
            while (i < s.size() && s.at(i) == u'0') {
                ++t.expDigits;
                ++i;
            }
            --i;
            if (t.expDigits == 0) t.expDigits = 1;
            p.tokens.push_back(t);
        } else {
            p.tokens.push_back({Token::Literal, QString(c)});
        }
    }
    return p;
}

QString applyPicture(const Picture& p, double value, bool withSign, const FormatSettings& settings) {
    // Without placeholders the value is not shown at all, only the literals, as with a zero
    // section such as "-".
    if (!p.hasDigits) {
        QString out;
        for (const Token& t : p.tokens)
            if (t.kind == Token::Literal) out += t.text;
        return out;
    }
    // Layout: placeholders before and after the point, the exponent if any.
    int intZeros = 0, intPlaces = 0, fracZeros = 0, fracPlaces = 0;
    bool afterPoint = false, firstZeroSeen = false;
    const Token* exponent = nullptr;
    // intZeros counts integer placeholders from the first '0' on, so "#,##0" gives intPlaces 4 and
    // intZeros 1. fracZeros is the position of the last '0' after the point, so "0.0#0#" gives
    // fracPlaces 4 and fracZeros 3.
    for (const Token& t : p.tokens) {
        if (t.kind == Token::Point)
            afterPoint = true;
        else if (t.kind == Token::Exponent) {
            exponent = &t;
            break;
        } else if (t.kind == Token::Digit0 || t.kind == Token::DigitHash) {
            if (afterPoint) {
                ++fracPlaces;
                if (t.kind == Token::Digit0) fracZeros = fracPlaces;
            } else {
                ++intPlaces;
                if (t.kind == Token::Digit0) firstZeroSeen = true;
                if (firstZeroSeen) ++intZeros;
            }
        }
    }
    int exp = 0;
    double mant = std::abs(value);
    // Chooses exp so that the mantissa has lead integer digits. For example, 12345 with "00.0E+0"
    // gives lead 2, exp 3 and mantissa 12.345. A zero value keeps exp 0.
    if (exponent && mant != 0) {
        const int lead = std::max(1, intPlaces);
        exp = static_cast<int>(std::floor(std::log10(mant))) - (lead - 1);
        mant /= std::pow(10.0, exp);
        // Rounding can carry into another digit: 9.99 -> 10.0.
        const Decimal probe = toDecimal(mant, fracPlaces);
        // Example: 9.996 with "0.00E+00" probes as "10.00", two integer digits. So exp becomes 1
        // and the mantissa 0.9996, which then rounds to "1.00".
        if (probe.intDigits.size() > lead) {
            ++exp;
            mant /= 10;
        }
    }
    Decimal d = toDecimal(mant, fracPlaces);
    // Trailing zeros beyond the required places go.
    while (d.fracDigits.size() > fracZeros && d.fracDigits.endsWith(u'0'))
        d.fracDigits.chop(1);
    QString intDigits = d.intDigits;
    // "000" with 7 gives "007". With "#.##" a zero value keeps empty intDigits, so no integer
    // digit is printed.
    if (intDigits.size() < intZeros) intDigits = QString(intZeros - intDigits.size(), u'0') + intDigits;
    // The sign follows the rounded text, so -0.001 with "0.00" prints "0.00". Empty strings count
    // as all zeros.
    const bool negative =
        withSign && value < 0 &&
        !(intDigits.count(u'0') == intDigits.size() && d.fracDigits.count(u'0') == d.fracDigits.size());

    // Integer part: digits right to left into the placeholders, the rest at the leftmost one.
    std::vector<const Token*> before, after;
    // Splits the tokens at the point and stops at the exponent. Commas made no tokens, so they do
    // not show up here.
    std::vector<const Token*>* side = &before;
    for (const Token& t : p.tokens) {
        if (t.kind == Token::Point) {
            side = &after;
            continue;
        }
        if (t.kind == Token::Exponent) break;
        side->push_back(&t);
    }
    std::vector<const Token*> tail; // literals after the exponent
    bool pastExp = false;
    for (const Token& t : p.tokens) {
        // Collects every token after the exponent, though only its literals are printed.
        if (pastExp) tail.push_back(&t);
        if (&t == exponent) pastExp = true;
    }

    bool interiorLiteral = false;
    {
        // A literal is interior when it stands after a placeholder while more placeholders follow,
        // as the '-' in "000-000". Such a layout places digits one by one instead of as a block.
        bool seenPlace = false;
        int placesLeft = intPlaces;
        for (const Token* t : before) {
            if (t->kind == Token::Literal && seenPlace && placesLeft > 0) interiorLiteral = true;
            if (t->kind != Token::Literal) {
                seenPlace = true;
                --placesLeft;
            }
        }
    }
    QString intText;
    // The block layout is leading literals, then the sign, then the grouped digits, then the
    // trailing literals. For example, "$#,##0" with -1234 gives "$-1,234".
    if (!interiorLiteral) {
        QString grouped = p.thousands ? group(intDigits, settings.thousandSeparator) : intDigits;
        QString lead, trail;
        bool seenPlace = false;
        for (const Token* t : before) {
            if (t->kind == Token::Literal)
                (seenPlace ? trail : lead) += t->text;
            else
                seenPlace = true;
        }
        intText = lead + (negative ? QStringLiteral("-") : QString()) + grouped + trail;
    } else {
        // Fills the placeholders right to left with one digit each, and the leftmost one takes all
        // remaining digits. For example, "00-00" with 123456 gives "1234-56". There is no grouping
        // here, and the sign goes before any literals.
        qsizetype di = intDigits.size();
        QString out;
        int placesSeen = 0;
        for (auto it = before.rbegin(); it != before.rend(); ++it) {
            const Token* t = *it;
            if (t->kind == Token::Literal) {
                out.prepend(t->text);
                continue;
            }
            ++placesSeen;
            if (placesSeen == intPlaces) {
                out.prepend(intDigits.left(di));
                di = 0;
            } else if (di > 0) {
                out.prepend(intDigits.at(--di));
            }
        }
        intText = (negative ? QStringLiteral("-") : QString()) + out;
    }
    QString fracText;
    qsizetype fi = 0;
    // The fraction placeholders take the kept digits in order. Placeholders past the trimmed
    // digits print nothing, while literals still print.
    for (const Token* t : after) {
        if (t->kind == Token::Literal)
            fracText += t->text;
        else if (fi < d.fracDigits.size())
            fracText += d.fracDigits.at(fi++);
    }
    QString out = intText;
    // The decimal separator appears only when fraction digits remain after trimming.
    if (!d.fracDigits.isEmpty())
        out += settings.decimalSeparator + fracText;
    else
        out += fracText; // literals only
    // The letter is printed as written. A negative exponent always shows '-', and '+' shows only
    // for "E+". Digits are padded to expDigits, so exp 3 with "E+00" gives "E+03".
    if (exponent) {
        QString e = QString::number(std::abs(exp));
        if (e.size() < exponent->expDigits) e = QString(exponent->expDigits - e.size(), u'0') + e;
        out += exponent->text.at(0);
        if (exp < 0)
            out += u'-';
        else if (exponent->text.at(1) == u'+')
            out += u'+';
        out += e;
        for (const Token* t : tail)
            if (t->kind == Token::Literal) out += t->text;
    }
    return out;
}

// Tables start on Sunday and are indexed by dayOfWeek() % 7, because Qt numbers Monday 1 to Sunday
// 7.
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Pads to two digits but does not cut longer numbers: 123 stays "123".
QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

QString formatDateTimeImpl(const QString& f, const QDateTime& dt, const FormatSettings& s, int depth);

} // namespace

// Chooses the section, then formats the value with it. Infinite and NaN values, and an empty
// picture, bypass the pictures.
QString formatFloat(const QString& picture, double value, const FormatSettings& settings) {
    if (!std::isfinite(value)) return numberToText(value, settings);
    const QStringList parts = sections(picture);
    if (picture.isEmpty()) return numberToText(value, settings);
    int index = 0;
    bool withSign = true;
    // The negative section carries its own notation, such as parentheses, so no minus is added. An
    // empty second section, as in "0.00;", leaves the first section with a minus.
    if (value < 0 && parts.size() >= 2 && !parts.at(1).isEmpty()) {
        index = 1;
        withSign = false;
    }
    // Zero is judged after rounding to the first section's places.
    if (parts.size() >= 3 && !parts.at(2).isEmpty()) {
        // Counts only the fraction placeholders of the first section, before any exponent. For
        // example, "#,##0.00;(#,##0.00);-" with -0.004 rounds to "0.00", so the "-" section is
        // chosen even though the value is negative.
        const Picture first = parsePicture(parts.at(0));
        int places = 0;
        bool after = false;
        for (const Token& t : first.tokens) {
            if (t.kind == Token::Point)
                after = true;
            else if (after && (t.kind == Token::Digit0 || t.kind == Token::DigitHash))
                ++places;
            else if (t.kind == Token::Exponent)
                break;
        }
        const Decimal d = toDecimal(value, places);
        if (d.intDigits.isEmpty() && d.fracDigits.count(u'0') == d.fracDigits.size()) {
            index = 2;
            withSign = false;
        }
    }
    return applyPicture(parsePicture(parts.at(index)), value, withSign, settings);
}

namespace {

// Walks the picture left to right. At each point it matches a quoted literal, an am/pm marker or a
// run of one field letter, and any other character is copied as is. lastWasHour carries the state
// that tells minutes from months.
QString formatDateTimeImpl(const QString& f, const QDateTime& dt, const FormatSettings& s, int depth) {
    // c, t, ddddd and dddddd expand the settings' formats, which may contain these letters again.
    // Past three levels of nesting the result is empty.
    if (depth > 3) return {};
    const QDate date = dt.date();
    const QTime time = dt.time();
    QString out;
    bool lastWasHour = false;
    // Gives the length of the run of letter c starting at i, ignoring case. "dddd" at i gives 4.
    auto count = [&](qsizetype i, QChar c) {
        qsizetype n = 0;
        while (i + n < f.size() && f.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    // Does an am/pm marker follow? Then hours are shown on the twelve-hour clock.
    const QString lower = f.toLower();
    // The marker counts wherever it stands in the picture, before or after the hour.
    const bool twelve = lower.contains(u"am/pm") || lower.contains(u"a/p") || lower.contains(u"ampm");
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f.at(i);
        const QChar lc = c.toLower();
        if (c == u'\'' || c == u'"') {
            const qsizetype end = f.indexOf(c, i + 1);
            out += end < 0 ? f.mid(i + 1) : f.mid(i + 1, end - i - 1);
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        if (lc == u'a') {
            // The case of "am/pm" follows its first letter, so "AM/PM" prints "AM" or "PM" and
            // "am/pm" prints "am" or "pm".
            if (lower.mid(i, 5) == u"am/pm") {
                out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                if (f.at(i).isUpper()) out = out.left(out.size() - 2) + (time.hour() < 12 ? "AM" : "PM");
                i += 5;
                continue;
            }
            if (lower.mid(i, 3) == u"a/p") {
                // Prints one letter, in the case of the picture's 'a'.
                out += time.hour() < 12 ? (c.isUpper() ? u'A' : u'a') : (c.isUpper() ? u'P' : u'p');
                i += 3;
                continue;
            }
            if (lower.mid(i, 4) == u"ampm") {
                // This marker always prints upper case.
                out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                i += 4;
                continue;
            }
        }
        // An 'a' that starts no marker has no case below and is copied as a literal.
        const qsizetype n = count(i, lc);
        switch (lc.unicode()) {
        case u'c':
            out += formatDateTimeImpl(s.shortDateFormat, dt, s, depth + 1);
            // The time part is added only when the time is not midnight.
            if (time != QTime(0, 0)) out += u' ' + formatDateTimeImpl(s.longTimeFormat, dt, s, depth + 1);
            i += 1;
            lastWasHour = false;
            continue;
        case u'd':
            // A run of 1 or 2 gives the day number, 3 or 4 a day name (from settings when they
            // have 7 names, else English), 5 the short date and 6 the long date. Longer runs take
            // 6 and the rest is read again, so "ddddddd" gives the long date and then the day
            // number.
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += twoDigits(date.day());
            else if (n == 3)
                out += s.shortDayNames.size() == 7 ? s.shortDayNames.at(date.dayOfWeek() % 7)
                                                   : QLatin1String(kShortDays[date.dayOfWeek() % 7]);
            else if (n == 4)
                out += s.longDayNames.size() == 7 ? s.longDayNames.at(date.dayOfWeek() % 7)
                                                  : QLatin1String(kLongDays[date.dayOfWeek() % 7]);
            else if (n == 5)
                out += formatDateTimeImpl(s.shortDateFormat, dt, s, depth + 1);
            else
                out += formatDateTimeImpl(s.longDateFormat, dt, s, depth + 1);
            i += std::min<qsizetype>(n, 6);
            lastWasHour = false;
            continue;
        case u'm':
            // lastWasHour is set by h and survives literals, separators and quoted text, since
            // those paths do not reset it. So "hh:mm" gives minutes, but "hh dd mm" gives the
            // month.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            } else if (n == 1) {
                out += QString::number(date.month());
            } else if (n == 2) {
                out += twoDigits(date.month());
            } else if (n == 3) {
                out += s.shortMonthNames.size() == 12 ? s.shortMonthNames.at(date.month() - 1)
                                                      : QLatin1String(kShortMonths[date.month() - 1]);
            } else {
                out += s.longMonthNames.size() == 12 ? s.longMonthNames.at(date.month() - 1)
                                                     : QLatin1String(kLongMonths[date.month() - 1]);
            }
            // Runs longer than four take four letters, and the rest is read again.
            i += std::min<qsizetype>(n, 4);
            lastWasHour = false;
            continue;
        case u'y':
            // "y" and "yy" both give two digits. Any longer run gives the year padded to four
            // digits, and the whole run is used.
            if (n <= 2)
                out += twoDigits(date.year() % 100);
            else
                out += QString::number(date.year()).rightJustified(4, u'0');
            i += n;
            lastWasHour = false;
            continue;
        case u'h': {
            int h = time.hour();
            // On the twelve-hour clock, 0 becomes 12 and 13 becomes 1.
            if (twelve) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += n == 1 ? QString::number(h) : twoDigits(h);
            i += std::min<qsizetype>(n, 2);
            lastWasHour = true;
            continue;
        }
        case u'n':
            out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            i += std::min<qsizetype>(n, 2);
            lastWasHour = false;
            continue;
        case u's':
            out += n == 1 ? QString::number(time.second()) : twoDigits(time.second());
            i += std::min<qsizetype>(n, 2);
            lastWasHour = false;
            continue;
        case u'z':
            // Fewer than three z's print the milliseconds unpadded (5 ms as "5"), while "zzz"
            // prints "005".
            out +=
                n >= 3 ? QString::number(time.msec()).rightJustified(3, u'0') : QString::number(time.msec());
            i += std::min<qsizetype>(n, 3);
            lastWasHour = false;
            continue;
        case u't':
            out += formatDateTimeImpl(n >= 2 ? s.longTimeFormat : s.shortTimeFormat, dt, s, depth + 1);
            i += std::min<qsizetype>(n, 2);
            lastWasHour = false;
            continue;
        case u'/':
            out += s.dateSeparator;
            ++i;
            continue;
        case u':':
            out += s.timeSeparator;
            ++i;
            continue;
        default:
            out += c;
            ++i;
            // A space or separator between an hour and "mm" keeps them together ("hh:mm").
            continue;
        }
    }
    return out;
}

} // namespace

// Formats through formatDateTimeImpl from nesting depth 0.
QString formatDateTime(const QString& picture, const QDateTime& value, const FormatSettings& settings) {
    // No date has no month or weekday to name.
    if (!value.date().isValid()) return {};
    // An empty picture is read as "c": the short date, plus the long time when the time is not
    // midnight.
    if (picture.isEmpty()) return formatDateTimeImpl(QStringLiteral("c"), value, settings, 0);
    return formatDateTimeImpl(picture, value, settings, 0);
}

// Copies text and "%%" and formats each other specifier with the next argument. The first failure
// returns nothing at once.
std::optional<QString> formatText(const QString& format, const QVariantList& args,
                                  const FormatSettings& settings, QString* error) {
    QString out;
    int next = 0;
    auto fail = [&](const QString& message) -> std::optional<QString> {
        if (error) *error = message;
        return std::nullopt;
    };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out += c;
            continue;
        }
        const qsizetype start = i;
        // A '%' at the very end of the format is an error.
        if (++i >= format.size()) return fail(QStringLiteral("format '%1' ends with %").arg(format));
        if (format.at(i) == u'%') {
            out += u'%';
            continue;
        }
        bool tooLarge = false;
        // Reads a number or '*' at i and moves i past it. '*' takes the next argument as an
        // integer (0 when it does not convert) and fails when no argument is left. Results are
        // clamped to 0..1000, so a negative '*' width becomes 0.
        auto number = [&](int* value) {
            bool any = false;
            int v = 0;
            if (i < format.size() && format.at(i) == u'*') {
                ++i;
                if (next >= args.size()) return false;
                v = static_cast<int>(toInteger(args.at(next++)).value_or(0));
                any = true;
            } else {
                // Every digit is read, so that a huge number is reported as such.
                while (i < format.size() && format.at(i).isDigit()) {
                    // Capping at 1,000,000 at each step keeps v from overflowing however many
                    // digits follow.
                    v = std::min(v * 10 + format.at(i).digitValue(), 1'000'000);
                    ++i;
                    any = true;
                }
                if (v > 1000) tooLarge = true;
            }
            if (any) *value = std::clamp(v, 0, 1000);
            return any;
        };
        int width = -1, precision = -1, index = -1;
        bool left = false;
        {
            // A number counts as an index only when ':' follows. Otherwise i is rewound, so "%5s"
            // reads 5 as the width, while "%2:s" takes argument 2.
            const qsizetype save = i;
            int v = 0;
            if (number(&v) && i < format.size() && format.at(i) == u':') {
                index = v;
                ++i;
            } else {
                i = save;
            }
        }
        if (i < format.size() && format.at(i) == u'-') {
            left = true;
            ++i;
        }
        {
            int v = 0;
            if (number(&v)) width = v;
        }
        if (i < format.size() && format.at(i) == u'.') {
            ++i;
            int v = 0;
            // A '.' with no digits after it gives precision 0.
            precision = number(&v) ? v : 0;
        }
        if (i >= format.size()) return fail(QStringLiteral("format '%1' is incomplete").arg(format));
        if (tooLarge)
            return fail(QStringLiteral("format '%1' asks for a width or precision over 1000")
                            .arg(format.mid(start, i - start + 1)));
        const QChar type = format.at(i).toLower();
        // An index moves the argument counter, so later specifiers without an index continue after
        // it. For example, "%1:s %s" with a, b, c gives "b c".
        if (index >= 0) next = index;
        if (next >= args.size())
            return fail(
                QStringLiteral("format '%1' needs more arguments").arg(format.mid(start, i - start + 1)));
        const QVariant arg = args.at(next++);
        QString piece;
        switch (type.unicode()) {
        case u's':
            piece = toText(arg, settings);
            if (precision >= 0) piece.truncate(precision);
            break;
        case u'd':
        case u'u':
        case u'x': {
            std::optional<qint64> v;
            // Accepts integer values, and numbers that are whole and below 9e18 in magnitude.
            if (isIntegerValue(arg))
                v = arg.toLongLong();
            else if (const auto d = toNumber(arg); d && std::trunc(*d) == *d && std::abs(*d) < 9e18)
                v = static_cast<qint64>(*d);
            if (!v)
                return fail(QStringLiteral("format '%1' invalid or incompatible with argument")
                                .arg(format.mid(start, i - start + 1)));
            if (type == u'x') {
                // Hex shows the 64-bit two's complement, so -1 gives "FFFFFFFFFFFFFFFF".
                piece = QString::number(static_cast<quint64>(*v), 16).toUpper();
            } else {
                qint64 x = *v;
                // For %u, a negative value keeps its low 32 bits, so -1 gives 4294967295.
                if (type == u'u' && x < 0) x = static_cast<qint64>(static_cast<quint32>(x));
                piece = QString::number(std::abs(x));
            }
            // The zero padding goes in before the sign, so "%.3d" with -5 gives "-005".
            if (precision >= 0 && piece.size() < precision)
                piece = QString(precision - piece.size(), u'0') + piece;
            if (type != u'x' && *v < 0 && type != u'u') piece.prepend(u'-');
            break;
        }
        case u'f':
        case u'n':
        case u'm':
        case u'e':
        case u'g': {
            const std::optional<double> v = toNumber(arg);
            if (!v)
                return fail(QStringLiteral("format '%1' invalid or incompatible with argument")
                                .arg(format.mid(start, i - start + 1)));
            if (type == u'e') {
                // Precision counts significant digits: the default is 15, clamped to 1..18. Qt's
                // 'e' precision counts digits after the point, hence p - 1.
                const int p = precision < 0 ? 15 : std::clamp(precision, 1, 18);
                QString e = QString::number(*v, 'e', p - 1).toUpper();
                // Three exponent digits, as in "1.2E+003".
                const qsizetype ep = e.indexOf(u'E');
                QString ex = e.mid(ep + 2);
                e = e.left(ep + 2) + ex.rightJustified(3, u'0');
                // Only the decimal point is swapped for the settings' separator. The exponent sign
                // is left as it is.
                if (settings.decimalSeparator != u'.') e.replace(u'.', settings.decimalSeparator);
                piece = e;
            } else if (type == u'g') {
                FormatSettings s = settings;
                piece = precision < 0 ? numberToText(*v, s)
                                      : QString::number(*v, 'g', std::clamp(precision, 1, 18))
                                            .replace(u'.', settings.decimalSeparator);
            } else {
                // Without a precision these use 2 places, or currencyDecimals for %m. %n and %m
                // group thousands and %f does not. For example, 1234.5 gives "1,234.50" with %n
                // and "1234.50" with %f.
                const int p = precision < 0 ? (type == u'm' ? settings.currencyDecimals : 2) : precision;
                const Decimal d = toDecimal(*v, p);
                QString intDigits = d.intDigits.isEmpty() ? QStringLiteral("0") : d.intDigits;
                if (type != u'f') intDigits = group(intDigits, settings.thousandSeparator);
                piece = intDigits;
                if (p > 0) piece += settings.decimalSeparator + d.fracDigits;
                // The minus appears only when the rounded text is not zero, so -0.001 with %f
                // gives "0.00".
                const bool zero = d.intDigits.isEmpty() && d.fracDigits.count(u'0') == d.fracDigits.size();
                if (*v < 0 && !zero) piece.prepend(u'-');
                if (type == u'm' && !settings.currencyString.isEmpty())
                    piece += u' ' + settings.currencyString;
            }
            break;
        }
        default:
            return fail(
                QStringLiteral("format '%1' has an unknown specifier").arg(format.mid(start, i - start + 1)));
        }
        // Width only pads with spaces and never truncates a longer piece.
        if (width > 0 && piece.size() < width)
            piece = left ? piece.leftJustified(width, u' ') : piece.rightJustified(width, u' ');
        out += piece;
    }
    return out;
}

} // namespace render
