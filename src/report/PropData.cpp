/*
 * Parses and patches the binary property stream that a report keeps hex-encoded in PropData. A
 * Cursor walks the bytes with bounds checks that latch a failure flag, and skipValue measures one
 * tagged value, so topLevel can split the stream into named properties by byte range. readEntries
 * then decodes one list property into name and value fields, and WriteDataSets rebuilds only the
 * Datasets value and splices it between the untouched bytes around it.
 */
#include "PropData.h"

#include "AttributeCodec.h"
#include "text/CodePage.h"

#include <QRegularExpression>
#include <cctype>
#include <cstring>

namespace {

enum Tag : unsigned char {
    vaNull = 0x00,
    vaList = 0x01,
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaExtended = 0x05,
    vaString = 0x06,
    vaIdent = 0x07,
    vaFalse = 0x08,
    vaTrue = 0x09,
    vaBinary = 0x0A,
    vaSet = 0x0B,
    vaLString = 0x0C,
    vaNil = 0x0D,
    vaCollection = 0x0E,
    vaSingle = 0x0F,
    vaCurrency = 0x10,
    vaDate = 0x11,
    vaWString = 0x12,
    vaInt64 = 0x13,
    vaUTF8String = 0x14,
    vaDouble = 0x15
};

// Limits list and collection recursion in skipValue, so a deeply nested stream fails instead of
// exhausting the stack.
constexpr int kMaxNesting = 64;

// A reading position over a byte view. Once any read runs past the end, ok stays false and later
// reads return zero or empty views, so callers may chain reads and check ok once.
struct Cursor {
    QByteArrayView d;
    qsizetype p = 0;
    bool ok = true;

    bool eof() const { return p >= d.size(); }
    unsigned char peek() const { return eof() ? 0 : static_cast<unsigned char>(d[p]); }
    bool need(qsizetype k) {
        // k is compared with the bytes left rather than p + k with the size, so a huge length
        // taken from the stream cannot overflow.
        if (k < 0 || d.size() - p < k) ok = false;
        return ok;
    }
    unsigned char u8() {
        if (!need(1)) return 0;
        return static_cast<unsigned char>(d[p++]);
    }
    quint32 u32() {
        if (!need(4)) return 0;
        quint32 v = 0;
        // Little-endian: the byte at p+3 is shifted in first and ends up most significant.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(d[p + i]);
        p += 4;
        return v;
    }
    QByteArrayView take(qsizetype k) {
        if (!need(k)) return {};
        QByteArrayView v = d.sliced(p, k);
        p += k;
        return v;
    }
};

// A string value of any of the string tags, as bytes (UTF-16 for wide strings converted).
bool readString(Cursor& c, unsigned char tag, int codePage, QString& out) {
    // Short strings carry a one-byte length and long and UTF-8 strings a four-byte one; all of
    // them go through the same tolerant decode with the given code page.
    switch (tag) {
    case vaString:
    case vaIdent: {
        const QByteArrayView v = c.take(c.u8());
        out = text::decodeTolerant(v, codePage);
        return c.ok;
    }
    case vaLString:
    case vaUTF8String: {
        const QByteArrayView v = c.take(c.u32());
        out = text::decodeTolerant(v, codePage);
        return c.ok;
    }
    case vaWString: {
        const quint32 units = c.u32();
        // Capping the unit count keeps units * 2 in range before it is used as a byte count.
        if (units > 0x3FFFFFFF) return c.ok = false;
        const QByteArrayView v = c.take(static_cast<qsizetype>(units) * 2);
        if (!c.ok) return false;
        out.resize(units);
        for (quint32 i = 0; i < units; ++i)
            out[i] = QChar(static_cast<char16_t>(static_cast<unsigned char>(v[2 * i]) |
                                                 (static_cast<unsigned char>(v[2 * i + 1]) << 8)));
        return true;
    }
    default:
        return false;
    }
}

bool skipValue(Cursor& c, int depth);

// Skips name and value pairs up to the zero byte that ends them, as inside a collection item.
bool skipProps(Cursor& c, int depth) {
    while (c.ok && !c.eof() && c.peek() != 0) {
        c.take(c.u8());
        if (!skipValue(c, depth)) return false;
    }
    c.u8(); // the closing 0x00
    return c.ok;
}

// Advances past one tagged value without decoding it; an unknown tag, a truncated value or nesting
// past kMaxNesting clears ok and gives false.
bool skipValue(Cursor& c, int depth) {
    if (depth > kMaxNesting) return c.ok = false;
    const unsigned char tag = c.u8();
    if (!c.ok) return false;
    switch (tag) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        return true;
    // Numeric tags have fixed widths: 1, 2, 4 or 8 bytes, and 10 for an extended value.
    case vaInt8:
        c.take(1);
        return c.ok;
    case vaInt16:
        c.take(2);
        return c.ok;
    case vaInt32:
    case vaSingle:
        c.take(4);
        return c.ok;
    case vaInt64:
    case vaCurrency:
    case vaDate:
    case vaDouble:
        c.take(8);
        return c.ok;
    case vaExtended:
        c.take(10);
        return c.ok;
    case vaString:
    case vaIdent:
        c.take(c.u8());
        return c.ok;
    case vaLString:
    case vaUTF8String:
    case vaBinary:
        c.take(c.u32());
        return c.ok;
    case vaWString: {
        const quint32 units = c.u32();
        c.take(static_cast<qsizetype>(units) * 2);
        return c.ok;
    }
    // A set is a run of short names ended by a zero length byte.
    case vaSet:
        for (;;) {
            const unsigned char len = c.u8();
            if (!c.ok || len == 0) return c.ok;
            c.take(len);
        }
    case vaList:
        while (c.ok && !c.eof() && c.peek() != 0)
            if (!skipValue(c, depth + 1)) return false;
        c.u8();
        return c.ok;
    // Each collection item may start with an integer index and then holds a list of properties
    // ended by zero; the collection itself ends with one more zero.
    case vaCollection:
        while (c.ok && !c.eof() && c.peek() != 0) {
            const unsigned char b = c.peek();
            if (b == vaInt8 || b == vaInt16 || b == vaInt32)
                if (!skipValue(c, depth + 1)) return false;
            if (c.u8() != vaList) return c.ok = false;
            if (!skipProps(c, depth + 1)) return false;
        }
        c.u8();
        return c.ok;
    default:
        return c.ok = false;
    }
}

// A top-level property: its name bytes and the byte range of its tagged value within the stream.
struct Property {
    QByteArrayView name;
    qsizetype valueStart = 0, valueEnd = 0;
};

bool topLevel(QByteArrayView stream, std::vector<Property>& props) {
    Cursor c{stream};
    while (!c.eof()) {
        // A zero byte ends the stream only when it is the last byte; a zero anywhere else reads as
        // an empty name and fails below.
        if (c.peek() == 0 && c.p == stream.size() - 1) return true; // a lone closing 0x00
        Property prop;
        prop.name = c.take(c.u8());
        if (!c.ok || prop.name.isEmpty()) return false;
        prop.valueStart = c.p;
        if (!skipValue(c, 0)) return false;
        prop.valueEnd = c.p;
        props.push_back(prop);
    }
    return true;
}

// ' DataSet="x" DataSetName="y"' as a list entry holds it: attribute name and value pairs.
std::vector<std::pair<QString, QString>> fieldsFromAttributeText(const QString& text) {
    // Each value goes through frxResolveReferences before it is kept; attributes keep their order
    // and repeated names are all kept.
    static const QRegularExpression attr(QStringLiteral(R"re(([\w.]+)\s*=\s*"([^"]*)")re"));
    std::vector<std::pair<QString, QString>> fields;
    for (auto it = attr.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        fields.emplace_back(m.captured(1), frxResolveReferences(m.captured(2)));
    }
    return fields;
}

bool isString(unsigned char tag) {
    return tag == vaString || tag == vaIdent || tag == vaLString || tag == vaUTF8String || tag == vaWString;
}

// Four bytes, least significant first, as Cursor::u32 reads them.
void putU32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putShort(QByteArray& out, QByteArrayView s) {
    // Callers must keep s under 256 bytes, since its length is stored in one byte.
    out += static_cast<char>(s.size());
    out += s;
}

// ANSI builds write every list string as a long string; Unicode builds a short one
// for ASCII text and UTF-8 otherwise.
void putString(QByteArray& out, const QByteArray& bytes, bool ansi) {
    bool ascii = true;
    for (char ch : bytes)
        ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    // E.g. "Customers" (ASCII, 9 bytes) in a Unicode build becomes vaString, the length byte 9 and
    // the bytes; in an ANSI build it becomes vaLString with a four-byte length.
    if (!ansi && ascii && bytes.size() < 256) {
        out += static_cast<char>(vaString);
        putShort(out, bytes);
    } else {
        out += static_cast<char>(ansi ? vaLString : vaUTF8String);
        putU32(out, static_cast<quint32>(bytes.size()));
        out += bytes;
    }
}

} // namespace

std::optional<QByteArray> TfrxPropData::FromHex(QByteArrayView Hex) {
    // Odd length or any non-hex character gives nothing, because QByteArray::fromHex on its own
    // skips characters it cannot read.
    if (Hex.size() % 2) return std::nullopt;
    for (char ch : Hex)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
    return QByteArray::fromHex(Hex.toByteArray());
}

QByteArray TfrxPropData::ToHex(QByteArrayView Bytes) {
    // Upper-case hex, two characters per byte.
    return Bytes.toByteArray().toHex().toUpper();
}

namespace {

using Fields = std::vector<std::pair<QString, QString>>;

// Names match ignoring case; the first match wins, and an absent field reads as empty.
QString fieldValue(const Fields& fields, QStringView name) {
    for (const auto& [n, v] : fields)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

// The entries of a top-level list property (Datasets, Variables): each a list of
// attribute-text strings, or in old files a collection item of named values.
std::optional<std::vector<Fields>> readEntries(QByteArrayView Stream, QByteArrayView PropName, int CodePage) {
    // An unreadable stream fails as a whole; a stream without the property gives an empty list.
    std::vector<Property> props;
    if (!topLevel(Stream, props)) return std::nullopt;
    std::vector<Fields> list;
    for (const Property& prop : props) {
        if (prop.name != PropName) continue;
        Cursor c{Stream.sliced(prop.valueStart, prop.valueEnd - prop.valueStart)};
        const unsigned char tag = c.u8();
        // In the list layout an entry is either a string or a nested list of strings, and each
        // string becomes one field set.
        if (tag == vaList) {
            while (c.ok && !c.eof() && c.peek() != 0) {
                const unsigned char t = c.u8();
                if (t == vaList) {
                    while (c.ok && !c.eof() && c.peek() != 0) {
                        const unsigned char st = c.u8();
                        QString s;
                        if (isString(st) && readString(c, st, CodePage, s))
                            list.push_back(fieldsFromAttributeText(s));
                        else {
                            // Steps back over the tag just read so that skipValue sees the whole
                            // value; depth 1 because this is inside a list.
                            --c.p;
                            skipValue(c, 1);
                        }
                    }
                    c.u8();
                } else if (isString(t)) {
                    QString s;
                    if (readString(c, t, CodePage, s)) list.push_back(fieldsFromAttributeText(s));
                } else {
                    --c.p;
                    skipValue(c, 1);
                }
            }
        } else if (tag == vaCollection) {
            while (c.ok && !c.eof() && c.peek() != 0) {
                const unsigned char b = c.peek();
                // An item index may come before each item and is skipped.
                if (b == vaInt8 || b == vaInt16 || b == vaInt32) skipValue(c, 1);
                if (c.u8() != vaList) break;
                Fields fields;
                while (c.ok && !c.eof() && c.peek() != 0) {
                    const QByteArrayView name = c.take(c.u8());
                    const unsigned char vt = c.u8();
                    QString s;
                    if (isString(vt) && readString(c, vt, CodePage, s)) {
                        fields.emplace_back(QString::fromLatin1(name), s);
                    } else if (vt == vaInt8 || vt == vaInt16 || vt == vaInt32) {
                        // Integer fields are little-endian in 1, 2 or 4 bytes, and the result is
                        // sign-extended from its width; e.g. the single byte 0xFF of an Int8 reads
                        // as -1.
                        const QByteArrayView v = c.take(vt == vaInt8 ? 1 : vt == vaInt16 ? 2 : 4);
                        qint32 n = 0;
                        for (qsizetype i = v.size(); i-- > 0;)
                            n = static_cast<qint32>(static_cast<quint32>(n) << 8 |
                                                    static_cast<unsigned char>(v[i]));
                        if (v.size() == 1)
                            n = static_cast<qint8>(n);
                        else if (v.size() == 2)
                            n = static_cast<qint16>(n);
                        fields.emplace_back(QString::fromLatin1(name), QString::number(n));
                    } else {
                        --c.p;
                        skipValue(c, 1);
                    }
                }
                c.u8();
                // Each collection item gives one field set, even when it holds no fields.
                list.push_back(std::move(fields));
            }
        }
    }
    return list;
}

} // namespace

std::optional<std::vector<TfrxPropData::Entry>> TfrxPropData::ReadDataSets(QByteArrayView Stream,
                                                                           int CodePage, QString* Error) {
    const std::optional<std::vector<Fields>> entries = readEntries(Stream, "Datasets", CodePage);
    if (!entries) {
        if (Error) *Error = QStringLiteral("The report's PropData cannot be read");
        return std::nullopt;
    }
    std::vector<Entry> list;
    for (const Fields& f : *entries) {
        // An entry with no DataSetName takes its DataSet value as the shown name.
        Entry e{fieldValue(f, u"DataSet"), fieldValue(f, u"DataSetName")};
        if (e.DataSetName.isEmpty()) e.DataSetName = e.DataSet;
        list.push_back(e);
    }
    return list;
}

std::optional<std::vector<TfrxPropData::Variable>> TfrxPropData::ReadVariables(QByteArrayView Stream,
                                                                               int CodePage) {
    const std::optional<std::vector<Fields>> entries = readEntries(Stream, "Variables", CodePage);
    if (!entries) return std::nullopt;
    std::vector<Variable> list;
    for (const Fields& f : *entries)
        list.push_back({fieldValue(f, u"Name"), fieldValue(f, u"Value")});
    return list;
}

std::optional<QByteArray> TfrxPropData::WriteDataSets(QByteArrayView Stream, const std::vector<Entry>& List,
                                                      bool Ansi, int CodePage) {
    std::vector<Property> props;
    // The existing stream must parse, so that its other properties can be copied byte for byte.
    if (!topLevel(Stream, props)) return std::nullopt;
    const Property* found = nullptr;
    for (const Property& prop : props)
        if (prop.name == "Datasets") found = &prop;
    // The first byte of the old value decides the layout written: a collection only when it
    // already was one, a list otherwise, including when Datasets is absent.
    const bool collection = found && Stream[found->valueStart] == static_cast<char>(vaCollection);
    auto encode = [&](const QString& s) { return frxEncodeAttribute(s, Ansi, CodePage); };
    QByteArray value;
    if (collection) {
        value += static_cast<char>(vaCollection);
        for (const Entry& e : List) {
            value += static_cast<char>(vaList);
            putShort(value, "DataSet");
            if (e.DataSet.isEmpty()) {
                value += static_cast<char>(vaNil);
            } else {
                value += static_cast<char>(vaIdent);
                // DataSet is written as an identifier, cut to 255 Latin-1 bytes so its length fits
                // in one byte; an empty one is written as nil.
                putShort(value, e.DataSet.toLatin1().left(255));
            }
            putShort(value, "DataSetName");
            bool fits = Ansi;
            // An ANSI build tries the code page first; text the code page cannot hold, and every
            // Unicode build, fall back to UTF-8 bytes.
            QByteArray name = Ansi ? text::encodeCodePage(e.DataSetName, CodePage, &fits) : QByteArray();
            if (!fits) name = e.DataSetName.toUtf8();
            if (name.size() < 256) {
                value += static_cast<char>(vaString);
                putShort(value, name);
            } else {
                putString(value, name, Ansi);
            }
            value += '\0';
        }
        value += '\0';
    } else {
        value += static_cast<char>(vaList);
        for (const Entry& e : List) {
            QByteArray text;
            // Each entry becomes a list holding one attribute-text string such as ' DataSet="A"
            // DataSetName="B"', the form fieldsFromAttributeText reads back; DataSet is left out
            // when it is empty.
            if (!e.DataSet.isEmpty()) text += " DataSet=\"" + encode(e.DataSet) + '"';
            text += " DataSetName=\"" + encode(e.DataSetName) + '"';
            value += static_cast<char>(vaList);
            putString(value, text, Ansi);
            value += '\0';
        }
        value += '\0';
    }
    QByteArray out;
    // Replacing keeps every byte before and after the old value, and only the value bytes change.
    if (found) {
        out += Stream.first(found->valueStart);
        out += value;
        out += Stream.sliced(found->valueEnd);
    } else {
        // A stream that ends with a lone 0x00 keeps it last.
        const bool trailingZero =
            !Stream.isEmpty() &&
            (props.empty() ? Stream.size() == 1 : props.back().valueEnd == Stream.size() - 1);
        out += trailingZero ? Stream.first(Stream.size() - 1) : Stream;
        putShort(out, "Datasets");
        out += value;
        if (trailingZero) out += '\0';
    }
    return out;
}

QByteArray TfrxPropData::EmptyLists() {
    return QByteArray::fromHex("0844617461736574730100095661726961626C65730100055374796C650100");
}
