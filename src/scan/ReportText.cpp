#include "ReportText.h"

#include "ReportTextRepair.h"
#include "text/CodePage.h"

#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <cstring>

namespace {

struct HighByte {
    char16_t character;
    unsigned char utf8Length;
    char utf8[3];
};

// What each byte from 80 up stands for when it does not begin a valid UTF-8 sequence.
const std::array<HighByte, 128>& highBytes() {
    static const std::array<HighByte, 128> table = [] {
        std::array<HighByte, 128> t{};
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte = static_cast<char>(b);
            const QString s = text::decodeCodePage(QByteArrayView(&byte, 1), 1250);
            const QByteArray u = s.toUtf8();
            HighByte& h = t[static_cast<std::size_t>(b - 0x80)];
            h.character = s.at(0).unicode();
            h.utf8Length = static_cast<unsigned char>(u.size());
            std::memcpy(h.utf8, u.constData(), static_cast<std::size_t>(u.size()));
        }
        return t;
    }();
    return table;
}

char* putUtf8(char* d, char16_t c) {
    if (c < 0x80) {
        *d++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *d++ = static_cast<char>(0xC0 | (c >> 6));
        *d++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *d++ = static_cast<char>(0xE0 | (c >> 12));
        *d++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *d++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return d;
}

// One character of the tolerant decoding at P: its code point when it is in the BMP (the
// repair only looks at BMP characters; anything else reads as 0xFFFF here) and its length in
// bytes. Raw tells whether the bytes are already its UTF-8 form.
struct Decoded {
    char16_t character;
    int length;
    bool raw;
};

Decoded decodeAt(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    if (c < 0x80) return {c, 1, true};
    switch (text::utf8SequenceLength(p, end)) {
    case 2:
        return {static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F)), 2, true};
    case 3:
        return {static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)), 3, true};
    case 4:
        return {0xFFFF, 4, true};
    default:
        return {highBytes()[c - 0x80u].character, 1, false};
    }
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Whether any of the eight bytes is '&' or has its high bit set.
inline bool needsAttention(std::uint64_t w) {
    const std::uint64_t amp = w ^ (kOnes * '&');
    return ((w | ((amp - kOnes) & ~amp)) & kHighs) != 0;
}

} // namespace

scan::ReportText scan::ReportText::decode(std::string_view Bytes) {
    scan::ReportText text;
    // A byte grows to at most three UTF-8 bytes (a Windows-1250 character from U+0800 up).
    text.m_data.reset(new char[maxDecodedSize(Bytes.size())]);
    text.m_size = decodeTo(Bytes, text.m_data.get());
    return text;
}

std::size_t scan::ReportText::decodeTo(std::string_view Bytes, char* Out) {
    char* d = Out;
    const auto* p = reinterpret_cast<const unsigned char*>(Bytes.data());
    const auto* const end = p + Bytes.size();
    const auto& high = highBytes();

    while (p < end) {
#if defined(__SSE2__)
        // ASCII without '&', sixteen bytes at a time; the output always has room for sixteen.
        const __m128i amp = _mm_set1_epi8('&');
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
            const int mask = _mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, amp)));
            if (mask != 0) {
                const int plain = __builtin_ctz(static_cast<unsigned>(mask));
                p += plain;
                d += plain;
                break;
            }
            p += 16;
            d += 16;
        }
#endif
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (needsAttention(w)) break;
            std::memcpy(d, p, 8);
            d += 8;
            p += 8;
        }
        if (p >= end) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c == '&' && end - p >= 5 && std::memcmp(p + 1, "#34;", 4) == 0) {
                *d++ = '"';
                p += 5;
            } else {
                *d++ = static_cast<char>(c);
                ++p;
            }
            continue;
        }
        // Two-byte UTF-8 sequences (C2-DF and a continuation byte are always valid) that are
        // not the first half of a repair pair: as they are.
        if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80 &&
            !((c == 0xC3 && p[1] == 0x84) || (c == 0xC4 && p[1] == 0xB9))) {
            d[0] = static_cast<char>(c);
            d[1] = static_cast<char>(p[1]);
            d += 2;
            p += 2;
            continue;
        }
        const Decoded first = decodeAt(p, end);
        if (first.character == ReportTextRepair::kLacuteL ||
            first.character == ReportTextRepair::kAdiaeresis) {
            if (p + first.length < end) {
                const Decoded second = decodeAt(p + first.length, end);
                if (const char16_t pair = ReportTextRepair::RepairPair(first.character, second.character)) {
                    d = putUtf8(d, pair);
                    p += first.length + second.length;
                    continue;
                }
            }
            d = putUtf8(d, first.character == ReportTextRepair::kAdiaeresis ? ReportTextRepair::kDStroke
                                                                            : first.character);
            p += first.length;
            continue;
        }
        if (first.raw) {
            std::memcpy(d, p, static_cast<std::size_t>(first.length));
            d += first.length;
        } else {
            const HighByte& h = high[c - 0x80u];
            std::memcpy(d, h.utf8, h.utf8Length);
            d += h.utf8Length;
        }
        p += first.length;
    }
    return static_cast<std::size_t>(d - Out);
}
