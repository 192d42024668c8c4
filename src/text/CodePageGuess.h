#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "CodePage.h"

namespace text {

// Text in a code page no font names: guessed from how its bytes read in each code page, and
// the double-byte code pages (936 GBK, 932 Shift-JIS, 949 Korean, 950 Big5) read and written
// through ICU's converters.

// The code page that bytes (text that is not valid UTF-8, a file's values pooled one a line)
// read best in, among the Windows code pages of Latin, Cyrillic, Greek, Turkish, Hebrew,
// Arabic, Baltic, Vietnamese and Thai text and the double-byte ones. Fallback, the caller's
// setting, when it reads the bytes as the best does; 0 when none reads clearly best and ICU's
// detector picks none of the best.
int guessCodePage(QByteArrayView Bytes, int Fallback = kDefaultAnsiCodePage);

// When the bytes are too few to tell: the code page of the script that the same file's UTF-8
// text is written in (Cyrillic, Greek, Arabic), if every byte is a character there; else 0.
// A file's ANSI strings come from the machine its author writes on.
int codePageOfLetters(const QString& Utf8Text, QByteArrayView Bytes);

bool isDoubleByteCodePage(int CodePage);
// Bytes that have no character become U+FFFD.
QString decodeDoubleByte(QByteArrayView Bytes, int CodePage);
// Characters that do not fit become '?' and clear *AllFit.
QByteArray encodeDoubleByte(const QString& Text, int CodePage, bool* AllFit);

} // namespace text
