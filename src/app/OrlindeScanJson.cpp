/*
 * Writes the scan tool's output as JSON by hand. jsonString escapes one string and encodes it as
 * UTF-8, stringArray joins strings into an array, and scanResultLine puts the file, each table
 * with its fields, and the errors into one object. No line ending is added here; the caller
 * appends it.
 */
#include "OrlindeScanJson.h"

namespace {
// Encodes one code point as UTF-8 in one to four bytes, chosen by its range. For example, U+00E9
// is below 0x800 and becomes 0xC3 0xA9.
void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// An empty list gives []. Items are separated by a comma and a space.
QByteArray stringArray(const QStringList& items) {
    QByteArray out("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i) out.append(", ");
        out.append(jsonString(items.at(i)));
    }
    out.append(']');
    return out;
}
} // namespace

QByteArray jsonString(const QString& Text) {
    QByteArray out;
    // Reserves only the two quotes and one byte per UTF-16 unit; escapes and multi-byte encodings
    // grow the buffer.
    out.reserve(Text.size() + 2);
    out.append('"');
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = Text.at(i).unicode();
        switch (u) {
        case u'"':
            out.append("\\\"");
            continue;
        case u'\\':
            out.append("\\\\");
            continue;
        case u'\b':
            out.append("\\b");
            continue;
        case u'\f':
            out.append("\\f");
            continue;
        case u'\n':
            out.append("\\n");
            continue;
        case u'\r':
            out.append("\\r");
            continue;
        case u'\t':
            out.append("\\t");
            continue;
        default:
            break;
        }
        if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out.append("\\u00");
            out.append(hex[u >> 4]);
            out.append(hex[u & 0xF]);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n &&
                   QChar::isLowSurrogate(Text.at(i + 1).unicode())) {
            // A valid surrogate pair is combined into one code point and written as four UTF-8
            // bytes. The index then skips the low half.
            appendUtf8(out, QChar::surrogateToUcs4(u, Text.at(i + 1).unicode()));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            // A byte of a file name that is not UTF-8 (see NativePath): kept, as an escape.
            static const char hex[] = "0123456789abcdef";
            out.append("\\udc");
            out.append(hex[(u >> 4) & 0xF]);
            out.append(hex[u & 0xF]);
        } else if (QChar::isSurrogate(u)) {
            // Any other lone surrogate, including a high half at the very end of the text, becomes
            // U+FFFD.
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    out.append('"');
    return out;
}

// Keys come out in the fixed order file, tables, errors. For example, a file a.fr3 with no tables
// and no errors gives {"file": "a.fr3", "tables": [], "errors": []}.
QByteArray scanResultLine(const QString& File, const std::vector<app::ScanResultTable>& Tables,
                          const QStringList& Errors) {
    QByteArray out("{\"file\": ");
    out.append(jsonString(File));
    out.append(", \"tables\": [");
    for (size_t i = 0; i < Tables.size(); ++i) {
        if (i) out.append(", ");
        out.append("{\"name\": ");
        out.append(jsonString(Tables[i].name));
        out.append(", \"fields\": ");
        out.append(stringArray(Tables[i].fields));
        out.append('}');
    }
    out.append("], \"errors\": ");
    out.append(stringArray(Errors));
    out.append('}');
    return out;
}
