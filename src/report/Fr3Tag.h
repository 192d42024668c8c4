#pragma once

#include <QByteArrayView>

// The lexical pieces of a template's start tag, shared by the reader, which checks every
// tag once, and by objects that read their attributes straight from the tag they were
// read from.
namespace Fr3Tag {

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline bool IsNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           c == '_' || c == '.' || c == ':' || c == '-';
}

// Walks the attributes of a start tag from just after the element name.
class AttributeScanner {
public:
    enum class Step { Attribute, End, SelfClosingEnd, Error };

    AttributeScanner(const char* Bytes, qsizetype Size, qsizetype pos) : b(Bytes), n(Size), p(pos) {}

    // Attribute: Name and Raw (the bytes between the quotes) are set. End and
    // SelfClosingEnd: the tag's closing ">" or "/>" was passed. Error: Error() says what is
    // wrong and pos() is where.
    Step next();

    QByteArrayView name() const { return m_name; }
    QByteArrayView raw() const { return m_raw; }
    const char* error() const { return m_error; }
    qsizetype pos() const { return p; }

private:
    Step fail(const char* What) {
        m_error = What;
        return Step::Error;
    }

    const char* b;
    qsizetype n;
    qsizetype p;
    QByteArrayView m_name, m_raw;
    const char* m_error = nullptr;
};

} // namespace Fr3Tag
