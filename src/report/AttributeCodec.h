#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Attribute values as templates hold them: bytes between double quotes, UTF-8 or ANSI,
// with character references for line breaks, quotes, ampersands and angle brackets.

// The text of an escaped value: bytes read tolerantly in CodePage, references resolved.
QString frxDecodeAttribute(QByteArrayView Raw, int CodePage);
// Resolves &#N; &#xN; and the five named references; anything else stays as it is.
QString frxResolveReferences(const QString& Text);
// The escaped bytes for Value: "&#10;", "&#13;", "&#34;", "&#38;", "&#60;", "&#62;" for
// those characters; in the code page when Ansi and every character fits, else UTF-8.
QByteArray frxEncodeAttribute(const QString& Value, bool Ansi, int CodePage);

// A number written with a decimal comma or dot, possibly in exponent form.
std::optional<double> frxParseNumber(QStringView Text);
// The shortest text that reads back as Value, written with the given decimal separator.
QString frxFormatNumber(double Value, char16_t DecimalSeparator = u'.');
