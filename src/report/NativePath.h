#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// File names as the system holds them: bytes, usually UTF-8. A byte that is not part of valid
// UTF-8 is carried in a QString as a lone surrogate U+DC80..U+DCFF (the escape Python uses for
// the same purpose), so that such a name opens and saves by the bytes it was given and prints
// as "\udcXX" in JSON. Every other QString maps to its UTF-8 bytes.
class NativePath {
public:
    static QString decode(QByteArrayView bytes);
    static QByteArray encode(QStringView path);
    // Whether path carries bytes that are not UTF-8.
    static bool hasEscapes(QStringView path);
    // The text of a system error number ("No space left on device").
    static QString errorText(int error);
    // What a file of that st_mode is, when it is not a regular file ("it is a directory").
    static QString kindText(unsigned mode);
};
