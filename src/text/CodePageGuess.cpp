/*
 * Guesses which code page produced a byte sample, and converts text in the East Asian double-byte
 * code pages through ICU. guessCodePage reads a bounded sample in every candidate code page and
 * keeps the best-scoring plausible reading. When other readings that give different text score
 * within a margin of it, ICU's charset detector picks among them, and 0 comes back when nothing
 * decides. codePageOfLetters works from text already decoded as UTF-8, choosing Cyrillic, Greek or
 * Arabic by its letters. The double-byte decode and encode functions open a fresh converter for
 * each call and fall back to Latin-1 when it cannot open.
 */
#include "CodePageGuess.h"

#include "CodePage.h"
#include "CodePageReading.h"
#include "IcuConverter.h"

#include <QList>
#include <algorithm>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <vector>

namespace text {

namespace {

// Below this the detector's pick is right too rarely to trust over the setting.
constexpr int kMinConfidence = 20;

// Bytes without a character in a single-byte code page decode to C1 controls.
bool everyByteIsACharacter(QByteArrayView bytes, int codePage) {
    // The whole input is decoded through the code page; any result in U+0080..U+009F marks a byte
    // the page lacks, which rules the page out.
    for (const QChar c : decodeCodePage(bytes, codePage))
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0) return false;
    return true;
}

} // namespace

// Maps the four double-byte Windows code pages to ICU converter names; everything else gives
// nullptr, and that is what isDoubleByteCodePage tests.
const char* doubleByteConverterName(int codePage) {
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

namespace {

// Charset names as ICU's detector reports them, compared case-insensitively. ISO names fold onto
// the Windows page for the same script, and an unknown name gives 0, which is never among the
// candidates.
int codePageOfCharset(const char* name) {
    struct Entry {
        const char* name;
        int codePage;
    };
    static const Entry entries[] = {
        {"windows-1250", 1250}, {"ISO-8859-2", 1250},   {"windows-1251", 1251}, {"ISO-8859-5", 1251},
        {"windows-1252", 1252}, {"ISO-8859-1", 1252},   {"windows-1253", 1253}, {"ISO-8859-7", 1253},
        {"windows-1254", 1254}, {"ISO-8859-9", 1254},   {"windows-1255", 1255}, {"ISO-8859-8", 1255},
        {"ISO-8859-8-I", 1255}, {"windows-1256", 1256}, {"ISO-8859-6", 1256},   {"GB18030", 936},
        {"Shift_JIS", 932},     {"Big5", 950},          {"EUC-KR", 949},
    };
    for (const Entry& e : entries)
        if (qstricmp(name, e.name) == 0) return e.codePage;
    return 0;
}

struct DetectorClose {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

// ICU's most confident pick among the given code pages, or 0. Its statistics of letter
// pairs tell Latin languages apart, which our readings cannot.
int detectorPick(QByteArrayView bytes, const QList<int>& among) {
    // A few letters say too little: a word of Croatian reads as well in Windows-1252.
    constexpr qsizetype kMinHighBytes = 32;
    qsizetype high = 0;
    for (const char c : bytes)
        high += static_cast<unsigned char>(c) >= 0x80;
    // Below 32 non-ASCII bytes the function returns 0 before any detector is opened.
    if (high < kMinHighBytes) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // The deleter closes the detector on every return path, including the error returns.
    std::unique_ptr<UCharsetDetector, DetectorClose> detector(ucsdet_open(&status));
    if (U_FAILURE(status)) return 0;
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status)) return 0;
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode s = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &s);
        const int confidence = ucsdet_getConfidence(matches[i], &s);
        // ICU returns matches in falling confidence, so the first one below 20 ends the search. A
        // match whose name maps outside the given list is skipped.
        if (U_FAILURE(s) || confidence < kMinConfidence) return 0;
        if (const int codePage = codePageOfCharset(name); among.contains(codePage)) return codePage;
    }
    return 0;
}

// The start of the sample, cut after a line feed: enough to judge, and bounded in time.
QByteArrayView guessSample(QByteArrayView bytes) {
    // For a 40 KiB input whose last line feed within the first 16 KiB is at offset 16000, the
    // sample is 16001 bytes; with no line feed there, it is exactly 16384 bytes.
    constexpr qsizetype kEnough = 16 * 1024;
    if (bytes.size() <= kEnough) return bytes;
    const qsizetype cut = bytes.first(kEnough).lastIndexOf('\n');
    return bytes.first(cut > 0 ? cut + 1 : kEnough);
}

} // namespace

int guessCodePage(QByteArrayView Bytes, int Fallback) {
    static constexpr int kCandidates[] = {1250, 1251, 1252, 1253, 1254, 1255, 1256,
                                          1257, 1258, 874,  936,  932,  950,  949};
    const QByteArrayView sample = guessSample(Bytes);
    std::vector<CodePageReading> readings;
    readings.reserve(std::size(kCandidates));
    const CodePageReading* best = nullptr;
    for (const int codePage : kCandidates) {
        // The vector was reserved up front, so the pointer best, which points into it, stays valid
        // while more readings are added.
        readings.emplace_back(sample, codePage);
        const CodePageReading& r = readings.back();
        // Strictly greater: on a tie the earlier candidate keeps the lead, for example 1250 over
        // 1252.
        if (r.isPlausible() && (!best || r.score() > best->score())) best = &r;
    }
    if (!best) return 0;
    // Clearly best: no other plausible reading that gives other text comes near it.
    const int margin = std::max(3, best->highBytes() / 10);
    QList<int> near{best->codePage()};
    int sameAsBest = 0;
    for (const CodePageReading& r : readings) {
        if (&r == best || !r.isPlausible()) continue;
        // A reading that gives the same text is no rival. If it is the Fallback code page, that
        // page is returned instead, so the setting stands when it reads just as well.
        if (r.text() == best->text()) {
            if (r.codePage() == Fallback) sameAsBest = Fallback;
        } else if (r.score() > best->score() - margin) {
            near.append(r.codePage());
        }
    }
    if (near.size() == 1) return sameAsBest ? sameAsBest : best->codePage();
    // Several readings as good (one Latin language or another): the detector's confident
    // pick among them, else the setting stands.
    return detectorPick(sample, near);
}

// Counts non-ASCII letters in the decoded text for each script. A script wins with at least 10
// letters that make up at least four fifths of all such letters, e.g. 40 Cyrillic among 50 (200 >=
// 200), provided the raw bytes also read in its code page without C1 controls.
int codePageOfLetters(const QString& Utf8Text, QByteArrayView Bytes) {
    constexpr int kMinLetters = 10;
    struct Script {
        QChar::Script script;
        int codePage;
        int letters = 0;
    } scripts[] = {{QChar::Script_Cyrillic, 1251}, {QChar::Script_Greek, 1253}, {QChar::Script_Arabic, 1256}};
    int beyondAscii = 0;
    for (const QChar c : Utf8Text) {
        if (c.unicode() < 0x80 || !c.isLetter()) continue;
        ++beyondAscii;
        for (Script& s : scripts)
            s.letters += c.script() == s.script;
    }
    for (const Script& s : scripts)
        if (s.letters >= kMinLetters && s.letters * 5 >= beyondAscii * 4 &&
            everyByteIsACharacter(Bytes, s.codePage))
            return s.codePage;
    return 0;
}

bool isDoubleByteCodePage(int CodePage) {
    return doubleByteConverterName(CodePage) != nullptr;
}

QString decodeDoubleByte(QByteArrayView Bytes, int CodePage) {
    UErrorCode status = U_ZERO_ERROR;
    IcuConverter conv(ucnv_open(doubleByteConverterName(CodePage), &status));
    if (U_FAILURE(status)) return QString::fromLatin1(Bytes);
    // One unit more than the bytes; the spare unit leaves ICU room for its terminating NUL, so the
    // result is not reported as truncated.
    QString out(Bytes.size() + 1, Qt::Uninitialized);
    const int32_t n =
        ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                      Bytes.data(), static_cast<int32_t>(Bytes.size()), &status);
    // Any conversion error gives Latin-1 text, one character per byte.
    if (U_FAILURE(status)) return QString::fromLatin1(Bytes);
    out.truncate(n);
    return out;
}

QByteArray encodeDoubleByte(const QString& Text, int CodePage, bool* AllFit) {
    UErrorCode status = U_ZERO_ERROR;
    IcuConverter conv(ucnv_open(doubleByteConverterName(CodePage), &status));
    bool fit = !U_FAILURE(status);
    QByteArray out;
    if (fit) {
        // Characters that do not fit stop the conversion: each becomes '?' instead.
        ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        for (qsizetype i = 0; i < Text.size();) {
            // A high surrogate with a unit after it is converted together with that unit, so a
            // pair counts as one character and yields at most one '?'.
            const qsizetype len = (Text.at(i).isHighSurrogate() && i + 1 < Text.size()) ? 2 : 1;
            char buffer[8];
            UErrorCode s = U_ZERO_ERROR;
            const int32_t n = ucnv_fromUChars(conv.get(), buffer, sizeof buffer,
                                              reinterpret_cast<const UChar*>(Text.constData() + i),
                                              static_cast<int32_t>(len), &s);
            // A failed call, or one that produced no bytes, counts as a character that does not
            // fit.
            if (U_FAILURE(s) || n <= 0) {
                out += '?';
                fit = false;
            } else {
                out.append(buffer, n);
            }
            i += len;
        }
    } else {
        // When the converter cannot open, the result is Latin-1 bytes and AllFit is false.
        out = Text.toLatin1();
    }
    if (AllFit) *AllFit = fit;
    return out;
}

} // namespace text
