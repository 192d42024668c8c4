#include "CodePageReading.h"

#include "CodePage.h"
#include "CodePageGuess.h"

#include <memory>
#include <string_view>
#include <unicode/ucnv.h>

namespace {

struct ReadingConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ReadingConverter = std::unique_ptr<UConverter, ReadingConverterClose>;

const char* readingConverterName(int codePage) {
    switch (codePage) {
    case 932:
        return "windows-31j";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "windows-950";
    default:
        return nullptr;
    }
}

// Whether a byte is no character of a single-byte code page. Our tables give such bytes
// their own code point: a C1 control, or from A0 up a Latin-1 character that is real in
// other code pages.
bool isPlaceholderByte(int codePage, unsigned char byte, char16_t decoded) {
    if (decoded >= 0x80 && decoded < 0xA0) return true;
    if (decoded != byte) return false;
    std::string_view list;
    switch (codePage) {
    case 1253:
        list = "\xAA\xD2\xFF";
        break;
    case 1255:
        list = "\xCA\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xFB\xFC\xFF";
        break;
    case 1257:
        list = "\xA1\xA5";
        break;
    case 874:
        list = "\xDB\xDC\xDD\xDE\xFC\xFD\xFE\xFF";
        break;
    default:
        return false;
    }
    return list.find(static_cast<char>(byte)) != std::string_view::npos;
}

enum class Family { None, Latin, Cyrillic, Greek, Arabic, Hebrew, Thai, Cjk, Other };

Family familyOf(char32_t c) {
    switch (QChar::script(c)) {
    case QChar::Script_Common:
    case QChar::Script_Inherited:
        return Family::None;
    case QChar::Script_Latin:
        return Family::Latin;
    case QChar::Script_Cyrillic:
        return Family::Cyrillic;
    case QChar::Script_Greek:
        return Family::Greek;
    case QChar::Script_Arabic:
        return Family::Arabic;
    case QChar::Script_Hebrew:
        return Family::Hebrew;
    case QChar::Script_Thai:
        return Family::Thai;
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return Family::Cjk;
    default:
        return Family::Other;
    }
}

bool isMark(char32_t c) {
    const auto cat = QChar::category(c);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
           cat == QChar::Mark_Enclosing;
}

// Combining marks, and the Thai vowels that follow a consonant, never begin a word.
bool cannotStartWord(char32_t c) {
    return isMark(c) || (c >= 0x0E30 && c <= 0x0E3A) || (c >= 0x0E45 && c <= 0x0E4E);
}

// Zero-width (non-)joiners belong inside Persian words.
bool isWordPart(char32_t c) {
    return QChar::isLetter(c) || isMark(c) || c == 0x200C || c == 0x200D;
}

// Final forms (Hebrew final letters, Greek final sigma, Arabic teh marbuta) end a word; with
// a letter after them the bytes were not written in that script.
bool isFinalForm(char32_t c) {
    return c == 0x05DA || c == 0x05DD || c == 0x05DF || c == 0x05E3 || c == 0x05E5 || c == 0x03C2 ||
           c == 0x0629;
}

// A Thai vowel written before its consonant (U+0E40-0E44) has one after it.
bool isThaiLeadingVowel(char32_t c) {
    return c >= 0x0E40 && c <= 0x0E44;
}

bool isThaiConsonant(char32_t c) {
    return c >= 0x0E01 && c <= 0x0E2E;
}

// Symbols and digits that text does not put against letters: what a wrong code page makes of
// letters (Windows-1250 reads Cyrillic "ч" as "÷", "І" as "˛"; Windows-874 "ш" as "๘").
bool isStraySymbol(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
    case QChar::Number_Other:
        return true;
    default:
        return c >= 0x0E50 && c <= 0x0E59; // Thai digits
    }
}

// The accented letters of the languages written in the Latin code pages. Bytes read in the
// wrong one give letters of several languages at once.
const QList<std::u32string_view>& latinAlphabets() {
    static const QList<std::u32string_view> alphabets = {
        U"ąćęłńóśźż",              // Polish
        U"áčďéěíňóřšťúůýž",        // Czech
        U"áäčďéíĺľňóôŕšťúýž",      // Slovak
        U"áéíóöőúüű",              // Hungarian
        U"čćđšž",                  // Croatian, Serbian, Bosnian, Slovene
        U"ăâîşţșț",                // Romanian
        U"çë",                     // Albanian
        U"äöüß",                   // German
        U"àâæçéèêëîïôœùûüÿ",       // French
        U"áéíñóúü",                // Spanish
        U"áâãàçéêíóôõúü",          // Portuguese
        U"àèéìíîòóùú",             // Italian
        U"àçèéíïòóúü",             // Catalan
        U"áéèëïóöü",               // Dutch
        U"åæøé",                   // Danish, Norwegian
        U"åäöé",                   // Swedish
        U"äöåšž",                  // Finnish
        U"áðéíóúýþæö",             // Icelandic
        U"äöõüšž",                 // Estonian
        U"çğıöşüâîû",              // Turkish
        U"ąčęėįšųūž",              // Lithuanian
        U"āčēģīķļņšūž",            // Latvian
        U"àáâãèéêìíòóôõùúýăđĩũơư", // Vietnamese (its tones mostly as combining marks)
    };
    return alphabets;
}

} // namespace

CodePageReading::CodePageReading(QByteArrayView sample, int codePage) : m_codePage(codePage) {
    m_possible = decode(sample);
    if (!m_possible) return;
    judge();
    judgeAlphabet();
}

bool CodePageReading::isPlausible() const {
    // Real text has its oddities too: abbreviations with capitals inside ("ТехНагляд").
    return m_possible && m_goodBytes >= 3 && m_badBytes * 5 <= m_goodBytes;
}

bool CodePageReading::decode(QByteArrayView sample) {
    m_units.reserve(sample.size());
    const char* const name = IsDoubleByteCodePage(m_codePage) ? readingConverterName(m_codePage) : nullptr;
    if (!name) {
        if (!isSupportedCodePage(m_codePage)) return false;
        m_text = decodeCodePage(sample, m_codePage);
        for (qsizetype i = 0; i < sample.size(); ++i) {
            const auto b = static_cast<unsigned char>(sample[i]);
            const char16_t c = m_text.at(i).unicode();
            if (b >= 0x80 && isPlaceholderByte(m_codePage, b, c)) return false;
            m_units.append(Unit{c, b, 0, 1});
        }
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    ReadingConverter conv(ucnv_open(name, &status));
    if (U_FAILURE(status)) return false;
    const char* p = sample.data();
    const char* const end = p + sample.size();
    while (p < end) {
        const char* const start = p;
        UErrorCode s = U_ZERO_ERROR;
        const UChar32 c = ucnv_getNextUChar(conv.get(), &p, end, &s);
        // Substitutes for a byte sequence that is no character, and private-use fillers.
        if (U_FAILURE(s) || c == 0xFFFD || c == 0x1A || (c >= 0x80 && c < 0xA0) ||
            (c >= 0xE000 && c < 0xF900))
            return false;
        Unit u{static_cast<char32_t>(c), static_cast<unsigned char>(*start), 0,
               static_cast<unsigned char>(p - start)};
        if (u.length > 1) u.trail = static_cast<unsigned char>(start[1]);
        m_units.append(u);
        m_text += QChar::fromUcs4(u.ch);
    }
    return true;
}

// Characters that the writers of a code page hardly use: in a double-byte one, those beyond
// the common level of Chinese characters, or of the script of another language of the family.
bool CodePageReading::isRare(const Unit& u) const {
    const QChar::Script script = QChar::script(u.ch);
    const bool han = script == QChar::Script_Han;
    switch (m_codePage) {
    case 1253: // iota and upsilon with diaeresis and accent, where Cyrillic "а" falls
        return u.ch == 0x0390 || u.ch == 0x03B0;
    case 874: // obsolete letters and old signs
        return u.ch == 0x0E03 || u.ch == 0x0E05 || u.ch == 0x0E45 || u.ch == 0x0E4E || u.ch == 0x0E4F ||
               u.ch == 0x0E5A || u.ch == 0x0E5B;
    case 936: // the first level of GB 2312: lead B0-D7, trail A1-FE
        if (han) return !(u.lead >= 0xB0 && u.lead <= 0xD7 && u.trail >= 0xA1);
        return familyOf(u.ch) == Family::Cjk;
    case 950: // Big5's frequent characters: lead A4-C6
        if (han) return !(u.lead >= 0xA4 && u.lead <= 0xC6);
        return familyOf(u.ch) == Family::Cjk && script != QChar::Script_Bopomofo;
    case 932: // the first level of JIS X 0208 (lead 88-98) and full-width kana
        if (han) return !(u.lead >= 0x88 && u.lead <= 0x98);
        if (script == QChar::Script_Hiragana || script == QChar::Script_Katakana) return u.length == 1;
        return familyOf(u.ch) == Family::Cjk;
    case 949: // the Hangul syllables of KS X 1001: lead B0-C8, trail A1-FE
        if (script == QChar::Script_Hangul) return !(u.lead >= 0xB0 && u.lead <= 0xC8 && u.trail >= 0xA1);
        return familyOf(u.ch) == Family::Cjk;
    default:
        return false;
    }
}

void CodePageReading::judge() {
    const qsizetype n = m_units.size();
    for (const Unit& u : m_units)
        if (u.high()) m_highBytes += u.length;
    qsizetype i = 0;
    while (i < n) {
        if (isWordPart(m_units.at(i).ch)) {
            qsizetype end = i;
            while (end < n && isWordPart(m_units.at(end).ch))
                ++end;
            judgeWord(i, end);
            i = end;
            continue;
        }
        const Unit& u = m_units.at(i);
        if (u.high() && isStraySymbol(u.ch)) {
            const bool touchesLetter = (i > 0 && QChar::isLetter(m_units.at(i - 1).ch)) ||
                                       (i + 1 < n && QChar::isLetter(m_units.at(i + 1).ch));
            if (touchesLetter) m_badBytes += u.length;
        }
        ++i;
    }
}

void CodePageReading::judgeWord(qsizetype begin, qsizetype end) {
    int highBytes = 0, highLetters = 0, asciiLetters = 0, accented = 0, rareBytes = 0;
    Family family = Family::None;
    // finalInside: a letter that ends a word (or starts one) stands inside it.
    bool mixed = false, caseBroken = false, finalInside = false;
    int upperRun = 0, cased = 0;
    bool startsSmall = false, upperAfterLower = false;
    for (qsizetype i = begin; i < end; ++i) {
        const Unit& u = m_units.at(i);
        if (u.high()) highBytes += u.length;
        if (!QChar::isLetter(u.ch)) continue;
        if (i > begin && isFinalForm(m_units.at(i - 1).ch)) finalInside = true;
        if (isThaiLeadingVowel(u.ch) && (i + 1 == end || !isThaiConsonant(m_units.at(i + 1).ch)))
            finalInside = true;
        if (u.high()) {
            ++highLetters;
            accented += u.ch < 0xFF00; // not a full-width form of an ASCII letter
            if (isRare(u)) rareBytes += u.length;
            const Family f = familyOf(u.ch);
            if (f != Family::None) {
                if (family != Family::None && f != family) mixed = true;
                family = f;
            }
        } else {
            ++asciiLetters;
        }
        // Words are small, capitals, capitalised, or capitalised parts run together
        // ("СпецОдежда", "ТехНагляд"). A small start before a capital, a small letter after two
        // capitals, or a lone capital ending the word after small letters is none of these.
        if (QChar::isUpper(u.ch)) {
            if (startsSmall) caseBroken = true;
            upperAfterLower = upperRun == 0 && cased > 0;
            ++upperRun;
            ++cased;
        } else if (QChar::isLower(u.ch)) {
            if (cased == 0) startsSmall = true;
            if (upperRun >= 2) caseBroken = true;
            upperRun = 0;
            ++cased;
        }
    }
    if (upperRun == 1 && upperAfterLower) caseBroken = true;
    if (highBytes == 0) return;
    const int letters = highLetters + asciiLetters;
    const bool markFirst = cannotStartWord(m_units.at(begin).ch);
    // Latin-script words carry an accent here and there, not on most letters.
    const bool accentsOnly = family == Family::Latin && letters >= 3 && accented * 2 > letters;
    // A rare letter makes a whole word of a single-byte code page suspect; a run of
    // Chinese characters is a sentence, judged a character at a time.
    const bool rareLetter = rareBytes > 0 && !IsDoubleByteCodePage(m_codePage);
    if (mixed || caseBroken || finalInside || markFirst || accentsOnly || rareLetter) {
        m_badBytes += highBytes;
        return;
    }
    m_badBytes += rareBytes;
    // A Latin letter typed among Cyrillic ones says little either way; so does a short word
    // of accented letters only.
    if ((family != Family::Latin && asciiLetters > 0) || (family == Family::Latin && highLetters == letters))
        return;
    m_goodBytes += highBytes - rareBytes;
    if (family == Family::Latin)
        for (qsizetype i = begin; i < end; ++i)
            if (m_units.at(i).high() && QChar::isLetter(m_units.at(i).ch))
                ++m_accented[QChar::toLower(m_units.at(i).ch)];
}

// The accented letters that the language that writes most of them does not: bad, not good.
void CodePageReading::judgeAlphabet() {
    if (m_accented.isEmpty()) return;
    int fewestStrays = -1;
    for (const std::u32string_view alphabet : latinAlphabets()) {
        int strays = 0;
        for (auto it = m_accented.cbegin(); it != m_accented.cend(); ++it)
            if (alphabet.find(it.key()) == std::u32string_view::npos) strays += it.value();
        if (fewestStrays < 0 || strays < fewestStrays) fewestStrays = strays;
    }
    m_goodBytes -= fewestStrays;
    m_badBytes += fewestStrays;
}
