#include "CodePageReading.h"

#include "CodePage.h"
#include "CodePageGuess.h"
#include "IcuConverter.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <unicode/ucnv.h>
#include <vector>

namespace text {

namespace {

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

// Cyrillic signs: no word starts with "ъ", "ь" or "ы" or ends with "ъ", "ь" never follows a
// vowel, and "й" follows a vowel. Hebrew read as Windows-1251 breaks these. ("ъ" is a vowel
// in Bulgarian.)
bool isCyrillicVowel(char32_t c) {
    return std::u32string_view(U"аеёиоуыэюяіїєъАЕЁИОУЫЭЮЯІЇЄЪ").find(c) != std::u32string_view::npos;
}

bool breaksCyrillicSigns(char32_t previous, char32_t c, char32_t next, bool first) {
    const char32_t lower = QChar::toLower(c);
    if (first && (lower == U'ъ' || lower == U'ь' || lower == U'ы')) return true;
    if (lower == U'ъ' && next == 0) return true;
    if (lower == U'ь' && isCyrillicVowel(previous)) return true;
    return lower == U'й' && QChar::script(previous) == QChar::Script_Cyrillic && !isCyrillicVowel(previous) &&
           QChar::toLower(previous) != U'ь';
}

// Greek capitals carry an accent only where a word starts.
bool isAccentedGreekCapital(char32_t c) {
    return c == 0x0386 || (c >= 0x0388 && c <= 0x038A) || c == 0x038C || c == 0x038E || c == 0x038F;
}

// A Thai vowel written before its consonant (U+0E40-0E44) has one after it.
bool isThaiLeadingVowel(char32_t c) {
    return c >= 0x0E40 && c <= 0x0E44;
}

bool isThaiConsonant(char32_t c) {
    return c >= 0x0E01 && c <= 0x0E2E;
}

// Thai vowel signs sit on a consonant; tone marks on a consonant or a vowel sign.
bool isThaiVowelSign(char32_t c) {
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || c == 0x0E47;
}

bool breaksThaiOrder(char32_t previous, char32_t c) {
    if (isThaiVowelSign(c)) return !isThaiConsonant(previous);
    if (c >= 0x0E48 && c <= 0x0E4D) return !isThaiConsonant(previous) && !isThaiVowelSign(previous);
    return false;
}

// Whether C, between PREVIOUS and NEXT of the same word, is spelled as its script never is.
bool breaksSpelling(char32_t previous, char32_t c, char32_t next, bool first) {
    if (isMark(c)) return breaksThaiOrder(previous, c);
    if (!first && isFinalForm(previous)) return true;
    if (isThaiLeadingVowel(c) && !isThaiConsonant(next)) return true;
    if (isAccentedGreekCapital(c) && !first) return true;
    return QChar::script(c) == QChar::Script_Cyrillic && breaksCyrillicSigns(previous, c, next, first);
}

// Greek words of several syllables carry an accent, except in capitals.
bool isGreekAccented(char32_t c) {
    return c == 0x0390 || (c >= 0x03AC && c <= 0x03B0) || c == 0x03CA || c == 0x03CB ||
           (c >= 0x03CC && c <= 0x03CE);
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
        // Thai digits and old signs
        return (c >= 0x0E50 && c <= 0x0E59) || c == 0x0E4F || c == 0x0E5A || c == 0x0E5B;
    }
}

// A letter as the alphabets below hold it: small, except the Turkish capital dotted I, whose
// small form is ASCII.
char32_t accentedKey(char32_t c) {
    const char32_t lower = QChar::toLower(c);
    return lower < 0x80 ? c : lower;
}

// The accented letters of the languages written in the code pages that have Latin letters
// beyond ASCII. Bytes read in the wrong one give letters of several languages at once.
struct LatinAlphabet {
    std::u32string_view letters;
    std::array<int, 4> codePages; // 0 for none
};

const std::vector<LatinAlphabet>& latinAlphabets() {
    static const std::vector<LatinAlphabet> alphabets = {
        {U"ąćęłńóśźż", {1250}},                    // Polish
        {U"áčďéěíňóřšťúůýž", {1250}},              // Czech
        {U"áäčďéíĺľňóôŕšťúýž", {1250}},            // Slovak
        {U"áéíóöőúüű", {1250}},                    // Hungarian
        {U"čćđšž", {1250}},                        // Croatian, Serbian, Bosnian, Slovene
        {U"ăâîşţ", {1250}},                        // Romanian
        {U"çë", {1250}},                           // Albanian
        {U"äöüß", {1250, 1252, 1254, 1257}},       // German
        {U"àâæçéèêëîïôœùûüÿ", {1252, 1254, 1256}}, // French
        {U"áéíñóúü", {1252, 1254}},                // Spanish
        {U"áâãàçéêíóôõúü", {1252, 1254}},          // Portuguese
        {U"àèéìíîòóùú", {1252, 1254}},             // Italian
        {U"àçèéíïòóúü", {1252, 1254}},             // Catalan
        {U"áéèëïóöü", {1252, 1254}},               // Dutch
        {U"åæøé", {1252, 1254, 1257}},             // Danish, Norwegian
        {U"åäöé", {1252, 1254, 1257}},             // Swedish
        {U"äöåšž", {1252, 1257}},                  // Finnish
        {U"áðéíóúýþæö", {1252}},                   // Icelandic
        {U"äöõüšž", {1252, 1257}},                 // Estonian
        {U"çğıöşüâîûİ", {1254}},                   // Turkish
        {U"ąčęėįšųūž", {1257}},                    // Lithuanian
        {U"āčēģīķļņšūž", {1257}},                  // Latvian
        {U"àáâãèéêìíòóôõùúýăđĩũơư", {1258}},       // Vietnamese (tones mostly as marks)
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
    // Real text has its oddities too: a misspelled word, a name in rare Chinese characters.
    // Double-byte readings whose pairs all hold are rare by chance, so they may have more.
    const int oddities = isDoubleByteCodePage(m_codePage) ? 3 : 5;
    return m_possible && m_goodBytes >= 3 && m_badBytes * oddities <= m_goodBytes;
}

bool CodePageReading::decode(QByteArrayView sample) {
    m_units.reserve(sample.size());
    const char* const name = doubleByteConverterName(m_codePage);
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
    IcuConverter conv(ucnv_open(name, &status));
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
        return u.ch == 0x0E03 || u.ch == 0x0E05 || u.ch == 0x0E26 || u.ch == 0x0E45 || u.ch == 0x0E4E;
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
    bool mixed = false, caseBroken = false, misspelled = false, camel = false, greekAccent = false;
    int upperRun = 0, cased = 0, greekSmall = 0;
    bool startsSmall = false, upperAfterLower = false;
    for (qsizetype i = begin; i < end; ++i) {
        const Unit& u = m_units.at(i);
        if (u.high()) highBytes += u.length;
        const char32_t previous = i > begin ? m_units.at(i - 1).ch : 0;
        const char32_t next = i + 1 < end ? m_units.at(i + 1).ch : 0;
        // Arabic, Hebrew or Thai signs do not sit on a Latin letter.
        if (isMark(u.ch) && i > begin && previous < 0x80 && !(u.ch >= 0x0300 && u.ch < 0x0370)) mixed = true;
        if (breaksSpelling(previous, u.ch, next, i == begin)) misspelled = true;
        if (!QChar::isLetter(u.ch)) continue;
        greekAccent = greekAccent || isGreekAccented(u.ch);
        greekSmall += QChar::script(u.ch) == QChar::Script_Greek && QChar::isLower(u.ch);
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
            camel = camel || upperAfterLower;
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
    // Vietnamese is the exception, and its alphabet tells instead.
    const bool accentsOnly =
        family == Family::Latin && m_codePage != 1258 && letters >= 3 && accented * 2 > letters;
    // A rare letter makes a whole word of a single-byte code page suspect; a run of
    // Chinese characters is a sentence, judged a character at a time.
    const bool rareLetter = rareBytes > 0 && !isDoubleByteCodePage(m_codePage);
    if (mixed || caseBroken || misspelled || markFirst || accentsOnly || rareLetter) {
        m_badBytes += highBytes;
        return;
    }
    m_badBytes += rareBytes;
    // Words that say little either way: capitalised parts run together, a long small Greek
    // word without an accent, a Latin letter typed among Cyrillic ones, a short word of
    // accented letters only.
    if (camel || (greekSmall >= 4 && !greekAccent)) return;
    if (family != Family::Latin && asciiLetters > 0) {
        // ... unless the Latin letters are most of the word.
        if (asciiLetters > highLetters) m_badBytes += highBytes;
        return;
    }
    if (family == Family::Latin) {
        for (qsizetype i = begin; i < end; ++i)
            if (m_units.at(i).high() && QChar::isLetter(m_units.at(i).ch) && m_units.at(i).ch < 0xFF00)
                ++m_accented[accentedKey(m_units.at(i).ch)];
        if (highLetters == letters) return;
    }
    m_goodBytes += highBytes - rareBytes;
}

// The accented letters that the language of the code page that writes most of them does not
// (all of them, in a code page no such language is written in): bad, not good.
void CodePageReading::judgeAlphabet() {
    if (m_accented.isEmpty()) return;
    int all = 0;
    for (const int n : std::as_const(m_accented))
        all += n;
    int fewestStrays = all;
    for (const LatinAlphabet& alphabet : latinAlphabets()) {
        if (std::find(alphabet.codePages.begin(), alphabet.codePages.end(), m_codePage) ==
            alphabet.codePages.end())
            continue; // another code page's language
        int strays = 0;
        for (auto it = m_accented.cbegin(); it != m_accented.cend(); ++it)
            if (alphabet.letters.find(it.key()) == std::u32string_view::npos) strays += it.value();
        fewestStrays = std::min(fewestStrays, strays);
    }
    m_goodBytes -= std::min(fewestStrays, m_goodBytes);
    m_badBytes += fewestStrays;
}

} // namespace text
