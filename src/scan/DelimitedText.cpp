/*
 * Splits delimited text in one left-to-right pass. Each item is read either as a quoted run or as
 * plain characters up to the delimiter.
 */
#include "DelimitedText.h"

namespace {
constexpr QChar kQuote = QLatin1Char('"');
}

QStringList SplitDelimitedText(const QString& Text, QChar Delimiter) {
    QStringList items;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n) {
        QString item;
        if (Text.at(i) == kQuote) {
            ++i;
            while (i < n) {
                if (Text.at(i) == kQuote) {
                    // A doubled quote inside quotes stands for one: "a""b" gives a"b.
                    if (i + 1 < n && Text.at(i + 1) == kQuote) {
                        item.append(kQuote);
                        i += 2;
                        continue;
                    }
                    // The delimiter is not consumed here. Text between the closing quote and the
                    // next delimiter becomes the next item, so "a"x;b gives a, x, b.
                    ++i; // the closing quote
                    break;
                }
                item.append(Text.at(i++));
            }
        } else {
            const qsizetype start = i;
            while (i < n && Text.at(i) != Delimiter)
                ++i;
            item = Text.mid(start, i - start);
        }
        items.append(item);
        if (i < n && Text.at(i) == Delimiter) {
            ++i;
            // "a;" gives "a" and an empty item; empty text gives no items at all.
            if (i == n) items.append(QString()); // after a trailing delimiter
        }
    }
    return items;
}
