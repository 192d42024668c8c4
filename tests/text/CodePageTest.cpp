/*
 * Checks the code-page text layer. It covers byte-by-byte and whole-range decoding of
 * Windows-1250, and the tolerant decoder, which reads valid UTF-8 sequences as UTF-8 and reads
 * every other byte through a code page. It also covers strict UTF-8 validation, encoding with a
 * flag that reports characters the code page cannot hold, and the map from font charsets to code
 * pages. Expected values are written out as Unicode code points.
 */
#include "text/CodePage.h"

#include <gtest/gtest.h>

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

TEST(CodePage, Windows1250HighHalf) {
    // clang-format off
    struct Case {
        // Unsigned, so that values of 0x80 and above are written as they are; each is cast to char
        // before decoding.
        unsigned char byte;
        char16_t expected;
    } cases[] = {
        {0x80, 0x20AC}, {0x8A, 0x0160}, {0x9A, 0x0161}, {0xC8, 0x010C}, {0xE8, 0x010D}, {0xD0, 0x0110},
        {0xF0, 0x0111}, {0x8E, 0x017D}, {0x9E, 0x017E}, {0xC6, 0x0106}, {0xE6, 0x0107}, {0xC4, 0x00C4},
        {0xA0, 0x00A0}, {0xC5, 0x0139}, {0x9D, 0x0165}, {0x8C, 0x015A}, {0x86, 0x2020}, {0x91, 0x2018},
        // The five bytes without a character decode to their own code point.
        {0x81, 0x0081}, {0x83, 0x0083}, {0x88, 0x0088}, {0x90, 0x0090}, {0x98, 0x0098},
    };
    // clang-format on
    for (const auto& c : cases) {
        const char b = static_cast<char>(c.byte);
        // One byte at a time, so the size check shows that no byte is dropped or turned into two
        // characters.
        const QString s = text::decodeCodePage(QByteArrayView(&b, 1), 1250);
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(s.at(0).unicode(), c.expected) << std::hex << int(c.byte);
    }
    // Every byte decodes to exactly one character, ASCII to itself.
    QByteArray all(256, '\0');
    // All 256 byte values in order.
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    const QString s = text::decodeCodePage(all, 1250);
    ASSERT_EQ(s.size(), 256);
    // Only the ASCII half is checked by value; the upper half is covered by the cases above.
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(s.at(i).unicode(), i);
}

TEST(CodePage, TolerantDecoderMixesUtf8AndAnsi) {
    // clang-format off
    struct Case {
        // With no code page given, bytes that are not valid UTF-8 read as Windows-1250, as 0xC0
        // reading "Ŕ" shows. An invalid sequence falls back byte by byte, so three bytes give
        // three characters.
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"\xC5\xA0ifra", u("Šifra")},                        // valid UTF-8
        {"\x8A" "ifra", u("Šifra")},                          // the same word in Windows-1250
        {"Gr\xC3\xBC\xC3\x9F" "e \x8A", u("Grüße Š")},       // both in one text
        {"\xC4\x90", u("Đ")},                                 // no stray U+0090 after it
        {"\xF0\x9F\x98\x80", u("😀")},                         // four bytes, a surrogate pair
        {"\xC0\xAF", u("ŔŻ")},                                // overlong: two ANSI bytes
        {"\xE0\x80\xAF", QString::fromUtf16(u"\u0155\u20AC\u017B")}, // overlong three-byte
        {"\xED\xA0\x80", QString::fromUtf16(u"\u00ED\u00A0\u20AC")}, // a surrogate is not valid
        {"\xF4\x90\x80\x80", QString::fromUtf16(u"\u00F4\u0090\u20AC\u20AC")}, // above U+10FFFF
        {"\xC5", u("Ĺ")},                                     // truncated at the end
        {"\xC5 x", u("Ĺ x")},                                 // lead byte without continuation
        {"\x80\x80", QString::fromUtf16(u"\u20AC\u20AC")},   // lone continuation bytes
        {QByteArray("a\0b", 3), QString::fromUtf16(u"a\u0000b", 3)},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(text::decodeTolerant(c.bytes), c.expected) << c.bytes.toHex().constData();
}

TEST(CodePage, TolerantDecoderLongInputsAcrossTheAsciiFastPath) {
    // Non-ASCII bytes at every offset around the eight-byte blocks.
    for (int pos = 0; pos < 20; ++pos) {
        // 24 'x' bytes with a UTF-8 "č" and a Windows-1250 "š" inserted at pos, for pos 0 to 19.
        // For example, at pos 6 the three bytes run from offset 6 to 8 and cross the eight-byte
        // boundary.
        QByteArray b(24, 'x');
        b.insert(pos, "\xC4\x8D"); // č
        b.insert(pos + 2, "\x9A"); // š in Windows-1250
        QString expected(24, u'x');
        expected.insert(pos, u("čš"));
        EXPECT_EQ(text::decodeTolerant(b), expected) << pos;
    }
}

TEST(CodePage, ValidUtf8) {
    EXPECT_TRUE(text::isValidUtf8(""));
    EXPECT_TRUE(text::isValidUtf8("\xC4\x8D\xF0\x9F\x98\x80"));
    EXPECT_FALSE(text::isValidUtf8("\xC4"));
    // ED BF BF is the three-byte form of a surrogate, which UTF-8 does not allow.
    EXPECT_FALSE(text::isValidUtf8("\xED\xBF\xBF"));
    // A continuation byte with no lead byte.
    EXPECT_FALSE(text::isValidUtf8("\x8A"));
}

TEST(CodePage, EncodeRoundTripsAndReportsMisfits) {
    bool fit = false;
    // Each character the code page holds becomes one byte, and fit is set to true.
    EXPECT_EQ(text::encodeCodePage(u("Šifra čćžđ"), 1250, &fit), QByteArray("\x8A"
                                                                            "ifra \xE8\xE6\x9E\xF0"));
    EXPECT_TRUE(fit);
    EXPECT_EQ(text::encodeCodePage(u("Дні"), 1251, &fit), QByteArray("\xC4\xED\xB3"));
    EXPECT_TRUE(fit);
    // A character the code page lacks becomes "?" and sets fit to false.
    EXPECT_EQ(text::encodeCodePage(u("a宋b"), 1250, &fit), QByteArray("a?b"));
    EXPECT_FALSE(fit);
    // A character outside the BMP gives one "?", not one for each half of its surrogate pair.
    EXPECT_EQ(text::encodeCodePage(u("😀"), 1250, &fit), QByteArray("?"));
    EXPECT_FALSE(fit);
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    // Decoding all 256 bytes and encoding them again must give the same bytes for each of these
    // code pages, so every byte, including those with no character, must come back as it went in.
    for (int cp : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874}) {
        EXPECT_EQ(text::encodeCodePage(text::decodeCodePage(all, cp), cp, &fit), all) << cp;
        EXPECT_TRUE(fit);
    }
}

TEST(CodePage, HebrewVietnameseAndThaiAreReadAndNamedByTheirFontCharsets) {
    struct Case {
        int charset, codePage;
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {177, 1255, "\xF9\xED", "שם"},
        {163, 1258, "\xF0\xF5n", "đơn"},
        {222, 874, "\xA1\xD2\xC3", "การ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        // The font charset number alone must lead to the code page used to read the bytes.
        EXPECT_EQ(text::codePageOfFontCharset(c.charset), c.codePage);
        EXPECT_TRUE(text::isSupportedCodePage(c.codePage));
        EXPECT_EQ(text::decodeCodePage(c.bytes, c.codePage), u(c.text));
    }
}

} // namespace
