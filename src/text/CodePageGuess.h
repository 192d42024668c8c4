#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text in a code page no font names: guessed from its bytes with ICU's charset detector, and
// the double-byte code pages (936 GBK, 932 Shift-JIS, 949 Korean, 950 Big5) read and written
// through ICU's converters.

// The code page that bytes (text that is not valid UTF-8) are most likely in, or 0 when the
// detector is not confident enough or names none that we read.
int guessCodePage(QByteArrayView Bytes);

// When the bytes are too few to tell: the code page of the script that the same file's UTF-8
// text is written in (Cyrillic, Greek, Arabic), if every byte is a character there; else 0.
// A file's ANSI strings come from the machine its author writes on.
int CodePageOfLetters(const QString& Utf8Text, QByteArrayView Bytes);

bool IsDoubleByteCodePage(int CodePage);
// Bytes that have no character become U+FFFD.
QString DecodeDoubleByte(QByteArrayView Bytes, int CodePage);
// Characters that do not fit become '?' and clear *AllFit.
QByteArray EncodeDoubleByte(const QString& Text, int CodePage, bool* AllFit);
