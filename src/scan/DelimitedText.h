#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Splits text the way a string list with a strict delimiter and '"' as quote character loads
// delimited text: only the delimiter separates items; items keep their spaces; an empty piece
// (also before a leading or after a trailing delimiter) is an item; a piece that begins with
// a quote runs to the next lone quote, a doubled quote standing for one, and whatever follows
// the closing quote up to the next delimiter is an item of its own; an unclosed quote takes
// the rest of the text.
QStringList SplitDelimitedText(const QString& Text, QChar Delimiter = QLatin1Char(';'));
