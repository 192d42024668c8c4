/*
 * Scans a start tag one step per call: either the next attribute, or the tag's closing ">" or
 * "/>". Each call moves p forward through the buffer. name and raw are views into the scanned
 * bytes and stay valid only while those bytes do; an error leaves p at the faulty byte.
 */
#include "Fr3Tag.h"

#include <cstring>

namespace Fr3Tag {

AttributeScanner::Step AttributeScanner::next() {
    while (p < n && IsSpace(b[p]))
        ++p;
    if (p >= n) return fail("the file ends inside a start tag");
    if (b[p] == '>') {
        ++p;
        return Step::End;
    }
    if (b[p] == '/') {
        if (p + 1 >= n || b[p + 1] != '>') return fail("a stray '/' in a start tag");
        p += 2;
        return Step::SelfClosingEnd;
    }
    const qsizetype an = p;
    while (p < n && IsNameChar(b[p]))
        ++p;
    if (p == an) return fail("a malformed attribute");
    m_name = QByteArrayView(b + an, p - an);
    // Whitespace is allowed on both sides of '='.
    while (p < n && IsSpace(b[p]))
        ++p;
    if (p >= n || b[p] != '=') return fail("an attribute without a value");
    ++p;
    while (p < n && IsSpace(b[p]))
        ++p;
    if (p >= n || (b[p] != '"' && b[p] != '\'')) return fail("an unquoted attribute value");
    const char quote = b[p++];
    // The value ends at the next byte equal to the opening quote, so the other quote character may
    // appear inside. No entities are decoded, so raw holds the bytes exactly as written.
    const void* q = std::memchr(b + p, quote, static_cast<size_t>(n - p));
    if (!q) return fail("the file ends inside an attribute value");
    const qsizetype end = static_cast<const char*>(q) - b;
    m_raw = QByteArrayView(b + p, end - p);
    p = end + 1;
    return Step::Attribute;
}

} // namespace Fr3Tag
