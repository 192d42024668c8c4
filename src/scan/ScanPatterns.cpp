#include "ScanPatterns.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Word characters: ASCII letters, digits, "_" and the Latin-1 letters; nothing from U+0100 up.
#define WORD_CLASS "[0-9A-Z_a-z\\x{AA}\\x{B5}\\x{BA}\\x{C0}-\\x{D6}\\x{D8}-\\x{F6}\\x{F8}-\\x{FF}]"

constexpr const char kDataSetPattern[] =
    "[Dd][Aa][Tt][Aa][Ss][Ee][Tt][Nn][Aa][Mm][Ee]=\"([A-Za-z]" WORD_CLASS "{0,50})\"";
constexpr const char kFieldPattern[] = "([A-Za-z]" WORD_CLASS "{0,50})\\.\"(" WORD_CLASS "[^\"\\r\\n]*)\"";
constexpr const char kExtraFieldsPattern[] =
    "^([0-9A-Z_a-z]" WORD_CLASS "*)\\.[Ee][Xx][Tt][Rr][Aa][Ff][Ii][Ee][Ll][Dd][Ss]"
    "[\\t\\n\\x0B\\f\\r ]*=[\\t\\n\\x0B\\f\\r ]*(.+)";

#undef WORD_CLASS

// The longest table name a field match can have before its dot, in characters.
constexpr int kMaxTableChars = 51;

pcre2_code* compile(const char* pattern, std::uint32_t options = 0) {
    pcre2_compile_context* ctx = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(ctx, PCRE2_NEWLINE_ANY);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                     PCRE2_UTF | options, &error, &offset, ctx);
    pcre2_compile_context_free(ctx);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::logic_error(std::string("scanner pattern: ") + reinterpret_cast<const char*>(message));
    }
    return code;
}

struct MatchData {
    explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};

std::string_view group(std::string_view subject, const PCRE2_SIZE* ov, int n) {
    return subject.substr(ov[2 * n], ov[2 * n + 1] - ov[2 * n]);
}

// The '.' of the first `."` at or after P, or End.
const char* findDotQuote(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i dot = _mm_set1_epi8('.');
    const __m128i quote = _mm_set1_epi8('"');
    while (end - p >= 17) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const int mask = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, dot), _mm_cmpeq_epi8(b, quote)));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (end - p >= 2) {
        const void* hit = std::memchr(p, '.', static_cast<std::size_t>(end - p - 1));
        if (!hit) return end;
        p = static_cast<const char*>(hit);
        if (p[1] == '"') return p;
        ++p;
    }
    return end;
}

// Where the "tN" of "DataSetName" sits in the keyword.
constexpr std::size_t kKeywordTN = 6;

// The first "tN" (any ASCII case) at or after P, or End.
const char* findKeywordTN(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i lower = _mm_set1_epi8(0x20);
    const __m128i t = _mm_set1_epi8('t');
    const __m128i n = _mm_set1_epi8('n');
    while (end - p >= 17) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lower);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), lower);
        const int mask = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, t), _mm_cmpeq_epi8(b, n)));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; end - p >= 2; ++p)
        if ((p[0] | 0x20) == 't' && (p[1] | 0x20) == 'n') return p;
    return end;
}

bool isAsciiLetter(unsigned char c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
bool isAsciiWord(unsigned char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}
// The second byte of a two-byte Latin-1 letter after its lead byte.
bool isLatin1Letter(unsigned char lead, unsigned char second) {
    if (lead == 0xC2) return second == 0xAA || second == 0xB5 || second == 0xBA;
    if (lead == 0xC3) return second >= 0x80 && second <= 0xBF && second != 0x97 && second != 0xB7;
    return false;
}

// The leftmost position from which an ASCII letter and at most 50 further word characters
// reach Dot, not before Low; null when there is none.
const char* tableStart(const char* low, const char* dot) {
    const char* start = nullptr;
    const char* q = dot;
    for (int chars = 0; chars < kMaxTableChars && q > low; ++chars) {
        const auto c = static_cast<unsigned char>(q[-1]);
        if (c < 0x80) {
            if (!isAsciiWord(c)) break;
            --q;
            if (isAsciiLetter(c)) start = q;
        } else if (q - low >= 2 && isLatin1Letter(static_cast<unsigned char>(q[-2]), c)) {
            q -= 2;
        } else {
            break;
        }
    }
    return start;
}

} // namespace

struct scan::ScanPatterns::Compiled {
    explicit Compiled(const char* pattern, std::uint32_t options = 0) : Code(compile(pattern, options)) {
        // Without JIT the interpreter runs the same classes with the same results.
        Jit = pcre2_jit_compile(Code, PCRE2_JIT_COMPLETE) == 0;
    }
    ~Compiled() { pcre2_code_free(Code); }
    // One match attempt from Offset on; the subject is valid UTF-8 (never checked again).
    int Match(std::string_view subject, PCRE2_SIZE offset, pcre2_match_data* md) const {
        const auto* s = reinterpret_cast<PCRE2_SPTR>(subject.data());
        if (Jit) return pcre2_jit_match(Code, s, subject.size(), offset, 0, md, nullptr);
        return pcre2_match(Code, s, subject.size(), offset, PCRE2_NO_UTF_CHECK, md, nullptr);
    }
    pcre2_code* Code;
    bool Jit = false;
};

const scan::ScanPatterns& scan::ScanPatterns::instance() {
    static const scan::ScanPatterns patterns;
    return patterns;
}

scan::ScanPatterns::ScanPatterns()
    : m_dataSet(new Compiled(kDataSetPattern)),
      m_dataSetAnchored(new Compiled(kDataSetPattern, PCRE2_ANCHORED)), m_field(new Compiled(kFieldPattern)),
      m_fieldAnchored(new Compiled(kFieldPattern, PCRE2_ANCHORED)),
      m_extraFields(new Compiled(kExtraFieldsPattern)) {}

scan::ScanPatterns::~ScanPatterns() {
    delete m_dataSet;
    delete m_dataSetAnchored;
    delete m_field;
    delete m_fieldAnchored;
    delete m_extraFields;
}

namespace {
// Every match from left to right, each search continuing at the end of the previous match.
// None of the patterns can match the empty string.
template <typename Compiled, typename OnMatch>
void findAll(const Compiled& pattern, std::string_view text, OnMatch&& onMatch) {
    MatchData md(pattern.Code);
    PCRE2_SIZE offset = 0;
    while (offset < text.size()) {
        if (pattern.Match(text, offset, md.data) < 0) break;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
        onMatch(ov);
        offset = ov[1];
    }
}
} // namespace

void scan::ScanPatterns::forEachDataSetNamePlain(std::string_view Text, const DataSetMatch& OnMatch) const {
    findAll(*m_dataSet, Text, [&](const PCRE2_SIZE* ov) { OnMatch(group(Text, ov, 1)); });
}

// Every match starts with the keyword, whose "tN" (in any ASCII case) sits six bytes in.
void scan::ScanPatterns::forEachDataSetName(std::string_view Text, const DataSetMatch& OnMatch) const {
    MatchData md(m_dataSetAnchored->Code);
    const char* const begin = Text.data();
    const char* const end = begin + Text.size();
    const char* from = begin + std::min<std::size_t>(Text.size(), kKeywordTN);
    while (from < end) {
        const char* t = findKeywordTN(from, end);
        if (t == end) break;
        const auto start = static_cast<PCRE2_SIZE>(t - kKeywordTN - begin);
        if (m_dataSetAnchored->Match(Text, start, md.data) >= 0) {
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
            OnMatch(group(Text, ov, 1));
            // The next keyword starts at the match's end at the earliest.
            from = std::min(end, begin + ov[1] + kKeywordTN);
            continue;
        }
        from = t + 1;
    }
}

void scan::ScanPatterns::forEachFieldReferencePlain(std::string_view Text, const FieldMatch& OnMatch) const {
    findAll(*m_field, Text, [&](const PCRE2_SIZE* ov) { OnMatch(group(Text, ov, 1), group(Text, ov, 2)); });
}

// A field match is a table name that runs without a break up to `."`, so the match that the
// plain find-all would find next belongs to the next `."` whose table name has an ASCII letter
// within reach; it starts at the leftmost such letter, and whether the rest matches does not
// depend on where the name starts. PCRE2, anchored there, decides it.
template <typename OnMatch>
void scan::ScanPatterns::scanFieldReferences(std::string_view Text, SeenFieldMatches* Seen,
                                             OnMatch&& onMatch) const {
    MatchData md(m_fieldAnchored->Code);
    const char* const begin = Text.data();
    const char* const end = begin + Text.size();
    const char* low = begin; // no match starts before the end of the previous one
    const char* from = begin;
    while (from < end) {
        const char* dot = findDotQuote(from, end);
        if (dot == end) break;
        if (const char* start = tableStart(low, dot)) {
            if (Seen) {
                // A match ends at the first quote after `."`, with no line break before it.
                const char* q = dot + 2;
                while (q < end && *q != '"' && *q != '\r' && *q != '\n')
                    ++q;
                if (q < end && *q == '"' &&
                    Seen->find(std::string_view(start, static_cast<std::size_t>(q + 1 - start))) !=
                        Seen->end()) {
                    low = from = q + 1;
                    continue;
                }
            }
            if (m_fieldAnchored->Match(Text, static_cast<PCRE2_SIZE>(start - begin), md.data) >= 0) {
                const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
                if (Seen) Seen->emplace(Text.substr(ov[0], ov[1] - ov[0]));
                onMatch(group(Text, ov, 1), group(Text, ov, 2));
                low = from = begin + ov[1];
                continue;
            }
        }
        from = dot + 1;
    }
}

void scan::ScanPatterns::forEachFieldReference(std::string_view Text, const FieldMatch& OnMatch) const {
    scanFieldReferences(Text, nullptr, OnMatch);
}

void scan::ScanPatterns::forEachNewFieldReference(std::string_view Text, SeenFieldMatches& Seen,
                                                  const FieldMatch& OnNew) const {
    scanFieldReferences(Text, &Seen, OnNew);
}

bool scan::ScanPatterns::matchExtraFields(const QString& Line, QString* Table, QString* Fields) const {
    const QByteArray utf8 = Line.toUtf8();
    MatchData md(m_extraFields->Code);
    const int rc = pcre2_match(m_extraFields->Code, reinterpret_cast<PCRE2_SPTR>(utf8.constData()),
                               static_cast<PCRE2_SIZE>(utf8.size()), 0, 0, md.data, nullptr);
    if (rc < 0) return false;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
    const std::string_view subject(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    const std::string_view table = group(subject, ov, 1);
    const std::string_view fields = group(subject, ov, 2);
    if (Table) *Table = QString::fromUtf8(table.data(), static_cast<qsizetype>(table.size()));
    if (Fields) *Fields = QString::fromUtf8(fields.data(), static_cast<qsizetype>(fields.size()));
    return true;
}
