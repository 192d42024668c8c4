/*
 * Converts between bytes and UTF-16 text for three single-byte Windows code pages, each held as a
 * table of its upper 128 bytes, while bytes below 0x80 pass through unchanged. Plain decoding
 * looks each byte up in the table. The tolerant decoder first tries each non-ASCII byte as the
 * start of a valid UTF-8 sequence, using the sequence-length check, and uses the table only when
 * that fails. Encoding goes the other way through 64K reverse tables, all three built together on
 * first use. Code pages without a table decode and encode as Windows-1250.
 */
#include "CodePage.h"

#include <array>
#include <cstring>

namespace {

// Bytes 0x80-0xFF of Windows-1250; bytes without a character map to their own code point.
// clang-format off
constexpr char16_t kWindows1250[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// clang-format on

// Bytes 0x80-0xFF of Windows-1251; bytes without a character map to their own code point.
// clang-format off
constexpr char16_t kWindows1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

// Bytes 0x80-0xFF of Windows-1252; bytes without a character map to their own code point.
// clang-format off
constexpr char16_t kWindows1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};
// clang-format on

const char16_t* highHalf(int codePage) {
    // Only the three tabled code pages yield a table; any other number gives nullptr, and that is
    // what the support check tests.
    switch (codePage) {
    case 1250:
        return kWindows1250;
    case 1251:
        return kWindows1251;
    case 1252:
        return kWindows1252;
    default:
        return nullptr;
    }
}

// Decoding never fails on an unknown code page: it reads the bytes as Windows-1250, so 1253, for
// example, decodes with the 1250 table.
const char16_t* highHalfOrDefault(int codePage) {
    const char16_t* t = highHalf(codePage);
    return t ? t : kWindows1250;
}

// Reverse map of one code page: code point -> byte, 0 for "does not fit".
struct ReverseTable {
    // One entry for every UTF-16 code unit, value-initialized to 0, so a lookup is a single index
    // with no search, at 64 KiB per table.
    std::array<unsigned char, 0x10000> bytes{};
    explicit ReverseTable(const char16_t* high) {
        // Bytes 0-127 map to themselves; index 0 stays 0, so the encoder tells a real NUL from
        // "does not fit" by also checking that the unit is not 0.
        for (int b = 0; b < 128; ++b)
            bytes[static_cast<size_t>(b)] = static_cast<unsigned char>(b);
        // A byte whose table entry is its own C1 code point maps back to that same byte here, so
        // decoding and then encoding gives back every byte.
        for (int b = 0; b < 128; ++b)
            bytes[high[b]] = static_cast<unsigned char>(0x80 + b);
    }
};

// The function-local statics are built once, on the first call; any code page other than 1251 and
// 1252, supported or not, encodes through 1250.
const ReverseTable& reverseFor(int codePage) {
    static const ReverseTable t1250(kWindows1250), t1251(kWindows1251), t1252(kWindows1252);
    switch (codePage) {
    case 1251:
        return t1251;
    case 1252:
        return t1252;
    default:
        return t1250;
    }
}

} // namespace

// True only for 1250, 1251 and 1252.
bool IsSupportedCodePage(int CodePage) {
    return highHalf(CodePage) != nullptr;
}

// Returns 0 for a stray continuation byte (0x80-0xBF), for lead bytes 0xC0, 0xC1 and 0xF5-0xFF,
// and for a sequence cut short by End. P must be below End, since *p is read first.
int Utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    if (c < 0x80) return 1;
    const auto avail = end - p;
    // The index is checked against the bytes available before any read, so a sequence cut off at
    // the end of the buffer is never read past.
    auto cont = [&](int i) { return i < avail && (p[i] & 0xC0) == 0x80; };
    // 0xC0 and 0xC1 are left out because they could only encode code points below 0x80.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (avail < 3 || !cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
        if (c == 0xED && p[1] >= 0xA0) return 0; // surrogates
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (avail < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && p[1] < 0x90) return 0;  // overlong
        if (c == 0xF4 && p[1] >= 0x90) return 0; // above U+10FFFF
        return 4;
    }
    return 0;
}

// The output has exactly one UTF-16 unit per byte, so the string is sized once and filled in
// place; byte 0x41 stays 'A', and byte 0xC8 becomes the table entry at index 0x48.
QString DecodeCodePage(QByteArrayView Bytes, int CodePage) {
    const char16_t* high = highHalfOrDefault(CodePage);
    QString out(Bytes.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    const auto* s = reinterpret_cast<const unsigned char*>(Bytes.data());
    for (qsizetype i = 0; i < Bytes.size(); ++i)
        d[i] = s[i] < 0x80 ? s[i] : high[s[i] - 0x80];
    return out;
}

// At each position either a whole valid UTF-8 sequence or a single byte through the table is
// consumed, so mixed input such as C3 A9 followed by a lone final 0xE9 gives U+00E9 and then the
// code page's character for 0xE9.
QString DecodeTolerant(QByteArrayView Bytes, int CodePage) {
    const char16_t* high = highHalfOrDefault(CodePage);
    // Never more UTF-16 units than bytes: a 4-byte sequence gives two units.
    QString out(Bytes.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    char16_t* const start = d;
    const auto* p = reinterpret_cast<const unsigned char*>(Bytes.data());
    const auto* const end = p + Bytes.size();
    while (p < end) {
        // ASCII runs, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            // Any byte with its top bit set stops the fast path, and the byte-by-byte code below
            // handles that block.
            if (w & 0x8080808080808080ULL) break;
            for (int k = 0; k < 8; ++k)
                d[k] = p[k];
            d += 8;
            p += 8;
        }
        // The fast loop may consume the whole input.
        if (p >= end) break;
        const unsigned char c = *p;
        // Reached when fewer than eight bytes remain or the block held a high byte; ASCII bytes
        // before that high byte are copied one at a time here.
        if (c < 0x80) {
            *d++ = c;
            ++p;
            continue;
        }
        switch (Utf8SequenceLength(p, end)) {
        // Five payload bits come from the lead byte and six from the continuation byte; C3 A9
        // gives (0x03 << 6) | 0x29 = 0xE9.
        case 2:
            *d++ = static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
            break;
        // Three-byte results fit in one unit, because the length check has already rejected
        // surrogate code points.
        case 3:
            *d++ = static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
            break;
        // Code points from U+10000 up need a surrogate pair: four bytes become two units, so the
        // output never outgrows the byte count.
        case 4: {
            const char32_t cp = (static_cast<char32_t>(c & 0x07) << 18) |
                                (static_cast<char32_t>(p[1] & 0x3F) << 12) |
                                (static_cast<char32_t>(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *d++ = QChar::highSurrogate(cp);
            *d++ = QChar::lowSurrogate(cp);
            p += 4;
            break;
        }
        // Length 0: only this one byte goes through the code page, and the next byte is tried
        // afresh as a sequence start, so one bad byte does not swallow the valid UTF-8 after it.
        default:
            *d++ = high[c - 0x80];
            ++p;
        }
    }
    // Drops the unused tail, because multi-byte sequences give fewer units than bytes.
    out.truncate(d - start);
    return out;
}

// Gives at most one byte per UTF-16 unit, so Text.size() bounds the output size.
QByteArray EncodeCodePage(const QString& Text, int CodePage, bool* AllFit) {
    const ReverseTable& rev = reverseFor(CodePage);
    QByteArray out(Text.size(), Qt::Uninitialized);
    bool fit = true;
    qsizetype n = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t u = Text.at(i).unicode();
        // A complete surrogate pair is one character above U+FFFF, which none of the tables holds,
        // so it becomes a single '?'. A lone surrogate is looked up like any other unit.
        if (QChar::isHighSurrogate(u) && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
            ++i; // one character outside the code page
            out[n++] = '?';
            fit = false;
            continue;
        }
        const unsigned char b = rev.bytes[u];
        // An entry of 0 means the character has no byte, except for U+0000 itself, which encodes
        // to byte 0.
        if (b == 0 && u != 0) {
            out[n++] = '?';
            fit = false;
        } else {
            out[n++] = static_cast<char>(b);
        }
    }
    out.truncate(n);
    // AllFit is optional and is written only when it is given; it is false if any character became
    // '?'.
    if (AllFit) *AllFit = fit;
    return out;
}

// Empty input counts as valid. Any position where no complete, valid sequence starts makes the
// whole input invalid.
bool IsValidUtf8(QByteArrayView Bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(Bytes.data());
    const auto* const end = p + Bytes.size();
    while (p < end) {
        const int n = Utf8SequenceLength(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}
