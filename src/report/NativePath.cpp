/*
 * Converts between file-name bytes and QString without loss. decode takes valid UTF-8 sequences as
 * text and turns each other byte into a lone surrogate escape. encode turns those escapes back
 * into their bytes and everything else into UTF-8. It also gives readable text for an errno value
 * and for a st_mode that is not a regular file.
 */
#include "NativePath.h"

#include <QCoreApplication>

#include <cstring>
#include <sys/stat.h>

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
qsizetype utf8Length(QByteArrayView s, qsizetype i) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    qsizetype n = 0;
    char32_t cp = 0, min = 0;
    // The lead byte fixes the sequence length, its payload bits, and the smallest code point that
    // length may encode.
    if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid.
    if (i + n > s.size()) return 0;
    for (qsizetype k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and UTF-16 surrogates. For example, C0 80
    // decodes to 0, which is below 0x80, so it gives 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool isEscape(char16_t u) {
    return u >= 0xDC80 && u <= 0xDCFF;
}

} // namespace

QString NativePath::decode(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype n = utf8Length(bytes, i);
        if (n == 0) {
            // Only bytes of 0x80 or more reach this point, because ASCII always has length 1, so
            // the escape lies in U+DC80..U+DCFF. Byte 0xFF, for example, becomes U+DCFF.
            out.append(QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]))));
            ++i;
        } else {
            out.append(QString::fromUtf8(bytes.sliced(i, n)));
            i += n;
        }
    }
    return out;
}

QByteArray NativePath::encode(QStringView path) {
    // Without escapes, the path is plain UTF-8.
    if (!hasEscapes(path)) return path.toUtf8();
    QByteArray out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path[i].unicode();
        // An escape is a lone low surrogate; a high surrogate before it would make a pair.
        const bool paired = i > 0 && QChar::isHighSurrogate(path[i - 1].unicode());
        if (!isEscape(u) || paired) continue;
        out += path.sliced(start, i - start).toUtf8();
        // Subtracting 0xDC00 restores the original byte, so U+DCFF becomes 0xFF.
        out += static_cast<char>(u - 0xDC00);
        start = i + 1;
    }
    // Appends whatever follows the last escape.
    out += path.sliced(start).toUtf8();
    return out;
}

bool NativePath::hasEscapes(QStringView path) {
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isEscape(path[i].unicode()) && !(i > 0 && QChar::isHighSurrogate(path[i - 1].unicode())))
            return true;
    return false;
}

QString NativePath::errorText(int error) {
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in the buffer.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

QString NativePath::kindText(unsigned mode) {
    auto tr = [](const char* text) { return QCoreApplication::translate("NativePath", text); };
    // Directory is checked first; any other non-regular kind falls through to the generic text.
    if (S_ISDIR(mode)) return tr("it is a directory");
    if (S_ISCHR(mode)) return tr("it is a character device, not a regular file");
    if (S_ISBLK(mode)) return tr("it is a block device, not a regular file");
    if (S_ISFIFO(mode)) return tr("it is a FIFO (named pipe), not a regular file");
    if (S_ISSOCK(mode)) return tr("it is a socket, not a regular file");
    return tr("it is not a regular file");
}
