#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace text {

// Single-byte ANSI code pages that real templates were written in. Bytes that have no
// character in a code page decode to their own code point (a C1 control) and encode back.
inline constexpr int kDefaultAnsiCodePage = 1250;

bool isSupportedCodePage(int CodePage);

// The code page a font character set stands for (RUSSIAN_CHARSET 204 is 1251, ARABIC_CHARSET
// 178 is 1256, ...), or 0 when it names none of ours: ANSI_CHARSET 0 and DEFAULT_CHARSET 1
// mean whatever the writing machine used.
int codePageOfFontCharset(int Charset);

// Every byte through the code page: one character per byte.
QString decodeCodePage(QByteArrayView Bytes, int CodePage = kDefaultAnsiCodePage);

// Bytes that form a complete, valid UTF-8 sequence are read as UTF-8 (overlong forms,
// surrogates and code points above U+10FFFF are not valid); every other byte through the
// code page. Real templates mix the two under one declaration.
QString decodeTolerant(QByteArrayView Bytes, int CodePage = kDefaultAnsiCodePage);

// The text in the code page; characters that do not fit become '?' and clear *AllFit.
QByteArray encodeCodePage(const QString& Text, int CodePage, bool* AllFit = nullptr);

bool isValidUtf8(QByteArrayView Bytes);

// Length of the valid UTF-8 sequence starting at P (1 for ASCII), or 0 when the bytes
// there do not begin a complete, valid sequence.
int utf8SequenceLength(const unsigned char* P, const unsigned char* End);

} // namespace text
