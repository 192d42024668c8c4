/*
 * Converts attribute values between the bytes of a template and text. Decoding reads pure-ASCII
 * bytes as Latin-1 and anything else through the tolerant code-page decoder, then resolves
 * character references. Encoding escapes six characters as decimal references and keeps the code
 * page only when the whole value fits. Numbers are parsed without locale and formatted as shortest
 * round-trip text.
 */
#include "AttributeCodec.h"

#include "text/CodePage.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

bool allAscii(QByteArrayView b) {
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

} // namespace

// One pass that copies the text up to the first ampersand in a block, then handles each ampersand.
// A resolvable reference is replaced by its character. Anything else keeps the ampersand literally
// and scanning resumes right after it, so "&foo;&amp;" becomes "&foo;&". Text with no ampersand is
// returned as is.
QString frxResolveReferences(const QString& Text) {
    const qsizetype amp = Text.indexOf(u'&');
    if (amp < 0) return Text;
    QString out;
    out.reserve(Text.size());
    out.append(QStringView(Text).left(amp));
    for (qsizetype i = amp; i < Text.size();) {
        const QChar c = Text.at(i);
        if (c != u'&') {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype semi = Text.indexOf(u';', i + 1);
        // The body between & and ; may hold at most 11 characters, enough for "#x10FFFF" with some
        // leading zeros; a lone & far from any semicolon stays literal.
        if (semi < 0 || semi - i > 12) {
            out.append(c);
            ++i;
            continue;
        }
        const QStringView ref = QStringView(Text).mid(i + 1, semi - i - 1);
        char32_t code = 0;
        bool ok = false;
        if (ref.startsWith(u'#')) {
            const bool hex = ref.size() > 1 && (ref.at(1) == u'x' || ref.at(1) == u'X');
            const QStringView digits = ref.mid(hex ? 2 : 1);
            ok = !digits.isEmpty();
            for (QChar d : digits) {
                const int v = hex ? hexDigit(d) : (d.isDigit() && d.unicode() < 128 ? d.unicode() - '0' : -1);
                // Stops as soon as the value passes U+10FFFF, so "&#99999999;" is left as text.
                // Non-ASCII digits give -1 and fail the reference.
                if (v < 0 || code > 0x10FFFF) {
                    ok = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<char32_t>(v);
            }
            // Zero and the surrogate range U+D800 to U+DFFF stay literal.
            ok = ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        } else if (ref == u"amp") {
            code = '&', ok = true;
        } else if (ref == u"lt") {
            code = '<', ok = true;
        } else if (ref == u"gt") {
            code = '>', ok = true;
        } else if (ref == u"quot") {
            code = '"', ok = true;
        } else if (ref == u"apos") {
            code = '\'', ok = true;
        }
        if (!ok) {
            out.append(c);
            ++i;
            continue;
        }
        // Code points above U+FFFF need two UTF-16 units: "&#x1F600;" appends a high and a low
        // surrogate.
        if (QChar::requiresSurrogates(code)) {
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        } else {
            out.append(QChar(static_cast<char16_t>(code)));
        }
        i = semi + 1;
    }
    return out;
}

QString frxDecodeAttribute(QByteArrayView Raw, int CodePage) {
    // ASCII bytes read the same in any ASCII-based code page, so only non-ASCII input goes through
    // the code-page decoder.
    QString text = allAscii(Raw) ? QString::fromLatin1(Raw) : text::decodeTolerant(Raw, CodePage);
    return frxResolveReferences(text);
}

// Uses numeric references only, so the output resolves back through frxResolveReferences: "a<b"
// becomes "a&#60;b". Apostrophes and tabs pass through unescaped.
QByteArray frxEncodeAttribute(const QString& Value, bool Ansi, int CodePage) {
    QString escaped;
    escaped.reserve(Value.size() + 8);
    for (QChar c : Value) {
        switch (c.unicode()) {
        case u'\n':
            escaped += u"&#10;";
            break;
        case u'\r':
            escaped += u"&#13;";
            break;
        case u'"':
            escaped += u"&#34;";
            break;
        case u'&':
            escaped += u"&#38;";
            break;
        case u'<':
            escaped += u"&#60;";
            break;
        case u'>':
            escaped += u"&#62;";
            break;
        default:
            escaped += c;
        }
    }
    // One character that does not fit sends the whole value to UTF-8, so the output never mixes
    // encodings.
    if (Ansi) {
        bool allFit = true;
        QByteArray bytes = text::encodeCodePage(escaped, CodePage, &allFit);
        if (allFit) return bytes;
    }
    return escaped.toUtf8();
}

// Accepts only ASCII after trimming. A leading plus is dropped because from_chars rejects it;
// trailing text, infinity and NaN are refused. Example: " 1,5E3 " becomes "1.5E3" and parses to
// 1500.
std::optional<double> frxParseNumber(QStringView Text) {
    std::string s;
    s.reserve(static_cast<size_t>(Text.size()));
    for (QChar c : Text.trimmed()) {
        const char16_t u = c.unicode();
        if (u >= 128) return std::nullopt;
        // Files carry the saving machine's separator: a comma, or a slash on Persian systems.
        s.push_back(u == ',' || u == '/' ? '.' : static_cast<char>(u));
    }
    if (s.empty()) return std::nullopt;
    const char* b = s.data();
    if (*b == '+') ++b;
    double v = 0;
    const auto [end, ec] = std::from_chars(b, s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// to_chars without a precision gives the shortest text that reads back to the same double: 1e21
// gives "1e+21", written as "1E+21"; with a comma separator 0.5 becomes "0,5".
QString frxFormatNumber(double Value, char16_t DecimalSeparator) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, Value);
    QString s = ec == std::errc() ? QString::fromLatin1(buf, end - buf) : QStringLiteral("0");
    s.replace(u'e', u'E');
    if (DecimalSeparator != u'.') s.replace(u'.', QChar(DecimalSeparator));
    return s;
}
