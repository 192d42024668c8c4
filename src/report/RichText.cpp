/*
 * Turns RTF held in a report object's property data into HTML spans or plain text. RtfReader walks
 * the bytes once and keeps one CharFormat per brace group, so a '}' restores the outer look.
 * Literal bytes collect in m_bytes and are decoded in the document's code page by flush. Every
 * brace and format change calls flush first, so text is decoded and styled under the format it was
 * written in. In HTML mode emitText opens a span for the current look, and paragraph marks close
 * it.
 */
#include "RichText.h"

#include "PropData.h"
#include "ReportComponent.h"
#include "text/CodePage.h"

#include <QList>
#include <algorithm>
#include <cctype>
#include <vector>

namespace report {

namespace {

// Destinations whose text is not shown.
bool skippedDestination(const QByteArray& word) {
    // The destination word sets skip on its own group, which inner groups inherit, so all text up
    // to that group's '}' is dropped.
    static const char* const names[] = {"fonttbl",
                                        "colortbl",
                                        "stylesheet",
                                        "info",
                                        "pict",
                                        "object",
                                        "header",
                                        "footer",
                                        "footnote",
                                        "field",
                                        "themedata",
                                        "listtable",
                                        "listoverridetable",
                                        "rsidtbl",
                                        "generator",
                                        "xmlnstbl"};
    for (const char* n : names)
        if (word == n) return true;
    return false;
}

// One colour-table entry; valid stays false until a colour word fills it, and an invalid entry
// gives no colour.
struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool valid = false;
};

// Copied at each '{', so a group starts with its parent's look and skip flag.
struct CharFormat {
    bool bold = false, italic = false, underline = false;
    int halfPoints = 0; // 0: the object's own size
    int color = 0;      // index into the colour table, 0: automatic
    int uc = 1;         // characters that stand in for a \u character
    bool skip = false;
};

class RtfReader {
public:
    RtfReader(const QByteArray& rtf, bool html) : m_rtf(rtf), m_html(html) {}

    QString read() {
        std::vector<CharFormat>& stack = m_stack;
        qsizetype i = 0;
        const qsizetype n = m_rtf.size();
        int pendingSkip = 0; // bytes still to drop after a \u
        while (i < n) {
            const char c = m_rtf[i];
            if (c == '{') {
                // Pending bytes are flushed before the push so they decode and style under the
                // outer format.
                flush();
                stack.push_back(stack.back());
                // Only a \* right after the brace marks the group skipped.
                ++i;
                // {\*\dest ...}: an optional destination, never shown.
                if (m_rtf.mid(i, 2) == "\\*") stack.back().skip = true;
                continue;
            }
            if (c == '}') {
                flush();
                // The base entry is never popped, so a stray '}' cannot empty the stack.
                if (stack.size() > 1) stack.pop_back();
                // The colour table ends once the group holding \colortbl closes into a group that
                // is not skipped.
                m_inColorTable = m_inColorTable && stack.back().skip;
                ++i;
                continue;
            }
            CharFormat& f = stack.back();
            // Bare line breaks in RTF are not text.
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c != '\\') {
                // Each ';' in the colour table starts a new entry. For
                // {\colortbl;\red255\green0\blue0;} the table starts with the automatic entry 0,
                // the first ';' adds entry 1, the colour words fill it, and the last ';' adds an
                // unused entry 2; \cf1 then gives #ff0000.
                if (f.skip && m_inColorTable && c == ';') m_colors.append(Rgb{});
                if (pendingSkip > 0) {
                    --pendingSkip;
                } else if (!f.skip) {
                    m_bytes += c;
                }
                ++i;
                continue;
            }
            // A control symbol or word.
            ++i;
            if (i >= n) break;
            const char s = m_rtf[i];
            if (s == '\'') {
                bool ok = false;
                // Two hex digits give one byte, gathered like a literal so that a multibyte
                // sequence decodes as one; i moves past the quote and both digits.
                const int byte = m_rtf.mid(i + 1, 2).toInt(&ok, 16);
                i += 3;
                if (pendingSkip > 0) {
                    --pendingSkip;
                } else if (ok && !f.skip) {
                    m_bytes += static_cast<char>(byte);
                }
                continue;
            }
            // Control symbols: an escaped backslash or brace is literal, \~ is a no-break space,
            // \_ a non-breaking hyphen shown as '-', and \- an optional hyphen shown as nothing,
            // since emitText ignores empty text. Others are dropped.
            if (!std::isalpha(static_cast<unsigned char>(s))) {
                ++i;
                if (f.skip) continue;
                if (s == '\\' || s == '{' || s == '}')
                    m_bytes += s;
                else if (s == '~')
                    emitText(QStringLiteral("\u00A0"));
                else if (s == '-' || s == '_')
                    emitText(s == '_' ? QStringLiteral("-") : QString());
                continue;
            }
            qsizetype e = i;
            while (e < n && std::isalpha(static_cast<unsigned char>(m_rtf[e])))
                ++e;
            const QByteArray word = m_rtf.mid(i, e - i);
            bool hasParam = false;
            int param = 0;
            qsizetype p = e;
            // A parameter is an optional '-' and digits; at most ten characters are converted, and
            // a number outside int makes toInt give 0.
            if (p < n && (m_rtf[p] == '-' || std::isdigit(static_cast<unsigned char>(m_rtf[p])))) {
                qsizetype q = p + 1;
                while (q < n && std::isdigit(static_cast<unsigned char>(m_rtf[q])))
                    ++q;
                param = m_rtf.mid(p, std::min<qsizetype>(q - p, 10)).toInt();
                hasParam = true;
                p = q;
            }
            // One space ends a control word and belongs to it, not to the text.
            if (p < n && m_rtf[p] == ' ') ++p;
            i = p;
            control(word, hasParam, param, pendingSkip);
        }
        // Bytes left at the end are decoded before the last span is closed.
        flush();
        // A final paragraph mark ends the text, it starts no line.
        while (m_out.endsWith(u'\n'))
            m_out.chop(1);
        closeFormat();
        return m_out;
    }

private:
    void control(const QByteArray& word, bool hasParam, int param, int& pendingSkip) {
        CharFormat& f = m_stack.back();
        // Flushed first so bytes already gathered decode under the old code page; an unsupported
        // page keeps the current one.
        if (word == "ansicpg" && hasParam) {
            flush();
            if (text::isSupportedCodePage(param)) m_codePage = param;
            return;
        }
        if (word == "colortbl") {
            f.skip = true;
            m_inColorTable = true;
            // A new table starts with index 0, the automatic colour.
            m_colors = {Rgb{}};
            return;
        }
        if (skippedDestination(word)) {
            f.skip = true;
            return;
        }
        // In a skipped group only colour words count, and only inside the colour table.
        if (f.skip) {
            if (m_inColorTable) colorTableWord(word, param);
            return;
        }
        if (word == "par" || word == "line" || word == "sect" || word == "page") {
            flush();
            // The span closes before the line break, so no span crosses a line.
            closeFormat();
            m_out += u'\n';
        } else if (word == "tab") {
            emitText(QStringLiteral("\t"));
        } else if (word == "u" && hasParam) {
            flush();
            emitText(QString(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param))));
            pendingSkip = f.uc;
        } else if (word == "uc" && hasParam) {
            // A negative count is taken as 0.
            f.uc = std::max(0, param);
        } else if (word == "b") {
            flush();
            // \b alone or \b1 turns bold on, \b0 turns it off.
            f.bold = !hasParam || param != 0;
        } else if (word == "i") {
            flush();
            f.italic = !hasParam || param != 0;
        } else if (word == "ul") {
            flush();
            f.underline = !hasParam || param != 0;
        } else if (word == "ulnone") {
            flush();
            f.underline = false;
        } else if (word == "fs" && hasParam) {
            flush();
            f.halfPoints = param;
        } else if (word == "cf" && hasParam) {
            flush();
            f.color = param;
        } else if (word == "plain") {
            flush();
            const int uc = f.uc;
            // Resets the look but keeps uc, which is not part of it.
            f = CharFormat{};
            f.uc = uc;
        } else if (word == "emdash" || word == "endash") {
            emitText(QString(QChar(word == "emdash" ? 0x2014 : 0x2013)));
        } else if (word == "bullet") {
            emitText(QString(QChar(0x2022)));
        } else if (word == "lquote" || word == "rquote") {
            emitText(QString(QChar(word == "lquote" ? 0x2018 : 0x2019)));
        } else if (word == "ldblquote" || word == "rdblquote") {
            emitText(QString(QChar(word == "ldblquote" ? 0x201C : 0x201D)));
        }
    }

    void colorTableWord(const QByteArray& word, int param) {
        Rgb& c = m_colors.last();
        // Any word in an entry marks it valid; an entry with no words stays invalid and shows no
        // colour.
        c.valid = true;
        if (word == "red") c.red = std::clamp(param, 0, 255);
        if (word == "green") c.green = std::clamp(param, 0, 255);
        if (word == "blue") c.blue = std::clamp(param, 0, 255);
    }

    // Bytes gathered so far, decoded in the document's code page.
    void flush() {
        if (m_bytes.isEmpty()) return;
        const QString text = text::decodeCodePage(m_bytes, m_codePage);
        m_bytes.clear();
        emitText(text);
    }

    void emitText(const QString& text) {
        if (text.isEmpty()) return;
        // Bytes still pending are decoded first, so they stay ahead of this text.
        if (!m_bytes.isEmpty()) {
            const QByteArray pending = std::exchange(m_bytes, {});
            emitText(text::decodeCodePage(pending, m_codePage));
        }
        if (m_html) openFormat();
        m_out += m_html ? escaped(text) : text;
    }

    void openFormat() {
        const CharFormat& f = m_stack.back();
        // A span stays open while the look is unchanged, so runs split only by flushes share one
        // span.
        if (m_open && sameLook(m_openFormat, f)) return;
        closeFormat();
        QString style;
        // Half-points to points: \fs23 gives 11.5pt.
        if (f.halfPoints > 0) style += QStringLiteral("font-size:%1pt;").arg(f.halfPoints / 2.0);
        // Only an index inside the table whose entry was filled gives a colour; \cf0 and unknown
        // indexes write no colour.
        if (f.color > 0 && f.color < m_colors.size() && m_colors[f.color].valid) {
            const Rgb& c = m_colors[f.color];
            style += QString::asprintf("color:#%02x%02x%02x;", c.red, c.green, c.blue);
        }
        if (f.bold) style += QStringLiteral("font-weight:bold;");
        if (f.italic) style += QStringLiteral("font-style:italic;");
        if (f.underline) style += QStringLiteral("text-decoration:underline;");
        // A plain look writes no span and leaves none open.
        if (style.isEmpty()) return;
        m_out += QStringLiteral("<span style=\"%1\">").arg(style);
        m_open = true;
        m_openFormat = f;
    }

    void closeFormat() {
        if (!m_open) return;
        m_out += QStringLiteral("</span>");
        m_open = false;
    }

    // Markup characters only: quotes stay, so that a [Table."Field"] in the text is still one.
    static QString escaped(const QString& text) {
        QString out;
        out.reserve(text.size());
        for (const QChar c : text) {
            if (c == u'&')
                out += QStringLiteral("&amp;");
            else if (c == u'<')
                out += QStringLiteral("&lt;");
            else if (c == u'>')
                out += QStringLiteral("&gt;");
            else
                out += c;
        }
        return out;
    }

    // uc and skip do not change the look.
    static bool sameLook(const CharFormat& a, const CharFormat& b) {
        return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
               a.halfPoints == b.halfPoints && a.color == b.color;
    }

    // A reference, so the reader must not outlive the array it was built on; toHtml and
    // toPlainText use it within one call.
    const QByteArray& m_rtf;
    const bool m_html;
    // Code page 1252 until an \ansicpg word names a supported page.
    int m_codePage = 1252;
    QByteArray m_bytes;
    QString m_out;
    QList<Rgb> m_colors;
    bool m_inColorTable = false;
    // Starts with one default format, which read never pops.
    std::vector<CharFormat> m_stack{CharFormat{}};
    CharFormat m_openFormat;
    bool m_open = false;
};

} // namespace

QByteArray RichText::rtfOf(const TfrxComponent* object) {
    // The hex text is decoded to bytes; nothing is returned when it is not valid hex.
    const std::optional<QByteArray> bytes = TfrxPropData::FromHex(object->Prop(u"PropData").toLatin1());
    if (!bytes) return {};
    // A property list: a length-prefixed name, a type byte, then the value; the RTF is the
    // binary value (type 10, a 32-bit length) of "RichEdit".
    const qsizetype at = bytes->indexOf("\x08RichEdit\x0A");
    if (at < 0) return {};
    // 1 length byte, 8 name bytes and 1 type byte: with the pattern at 5, the length is read from
    // bytes 15 to 18 and the RTF starts at 19.
    const qsizetype start = at + 10;
    if (start + 4 > bytes->size()) return {};
    const auto* u = reinterpret_cast<const unsigned char*>(bytes->constData() + start);
    const quint32 length = u[0] | (u[1] << 8) | (u[2] << 16) | (quint32(u[3]) << 24);
    // A length beyond the data is cut to what is there.
    return bytes->mid(start + 4, std::min<qsizetype>(length, bytes->size() - start - 4));
}

QString RichText::toHtml(const QByteArray& rtf) {
    // A new reader per call, so no state carries over between calls.
    return RtfReader(rtf, true).read();
}

QString RichText::toPlainText(const QByteArray& rtf) {
    return RtfReader(rtf, false).read();
}

} // namespace report
