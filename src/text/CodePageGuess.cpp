#include "CodePageGuess.h"

#include "CodePage.h"

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <utility>

namespace {

// Below this the detector's pick is right too rarely to trust over the setting.
constexpr int kMinConfidence = 20;

// Bytes without a character in a single-byte code page decode to C1 controls.
bool everyByteIsACharacter(QByteArrayView bytes, int codePage) {
    for (const QChar c : decodeCodePage(bytes, codePage))
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0) return false;
    return true;
}

const char* converterName(int codePage) {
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

int codePageOfCharset(const char* name) {
    struct Entry {
        const char* name;
        int codePage;
    };
    static const Entry entries[] = {
        {"windows-1250", 1250}, {"ISO-8859-2", 1250}, {"windows-1251", 1251}, {"ISO-8859-5", 1251},
        {"windows-1252", 1252}, {"ISO-8859-1", 1252}, {"windows-1253", 1253}, {"ISO-8859-7", 1253},
        {"windows-1254", 1254}, {"ISO-8859-9", 1254}, {"windows-1256", 1256}, {"ISO-8859-6", 1256},
        {"GB18030", 936},       {"Shift_JIS", 932},   {"Big5", 950},          {"EUC-KR", 949},
    };
    for (const Entry& e : entries)
        if (qstricmp(name, e.name) == 0) return e.codePage;
    return 0;
}

// Words of three letters or more that hold letters beyond ASCII: how many there are, and
// how many of them are mostly such letters. Latin-script words carry an accent here and there;
// Cyrillic or Greek bytes read in a Latin code page give words of accented letters only.
struct AccentCount {
    int words = 0, heavy = 0, inScript = 0;
};

AccentCount countAccents(const QString& text, QChar::Script script) {
    AccentCount n;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text.at(i).isLetter()) {
            ++i;
            continue;
        }
        int letters = 0, beyondAscii = 0, ofScript = 0;
        for (; i < text.size() && text.at(i).isLetter(); ++i) {
            ++letters;
            beyondAscii += text.at(i).unicode() >= 0x80;
            ofScript += text.at(i).script() == script;
        }
        if (letters < 3 || beyondAscii == 0) continue;
        ++n.words;
        n.heavy += beyondAscii * 2 > letters;
        n.inScript += ofScript == letters;
    }
    return n;
}

bool isLatinCodePage(int codePage) {
    return codePage == 1250 || codePage == 1252 || codePage == 1254 || codePage == 1257;
}

// Short Cyrillic and Greek texts often come out of the detector as a Latin code page: the
// code page whose reading gives whole words of its own script then, or 0.
int nonLatinReading(QByteArrayView bytes, int latinCodePage) {
    const AccentCount latin = countAccents(decodeCodePage(bytes, latinCodePage), QChar::Script_Latin);
    if (latin.words < 2 || latin.heavy * 2 <= latin.words) return 0;
    for (auto [codePage, script] :
         {std::pair{1251, QChar::Script_Cyrillic}, std::pair{1253, QChar::Script_Greek}}) {
        if (!everyByteIsACharacter(bytes, codePage)) continue;
        const AccentCount own = countAccents(decodeCodePage(bytes, codePage), script);
        if (own.words > 0 && own.inScript * 5 >= own.words * 4) return codePage;
    }
    return 0;
}

struct DetectorClose {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

struct ConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

} // namespace

int guessCodePage(QByteArrayView Bytes) {
    // A few letters say too little: a word of Croatian reads as well in Windows-1252.
    constexpr qsizetype kMinHighBytes = 32;
    qsizetype high = 0;
    for (const char c : Bytes)
        high += static_cast<unsigned char>(c) >= 0x80;
    if (high < kMinHighBytes) return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorClose> detector(ucsdet_open(&status));
    if (U_FAILURE(status)) return 0;
    ucsdet_setText(detector.get(), Bytes.data(), static_cast<int32_t>(Bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status)) return 0;
    // The best match that is a code page we read and in which every byte is a character; a
    // confident one only. The detector knows Arabic better than Persian, whose letters
    // (Windows-1256 81, 8D, 8E, 90, 98) are bytes the Greek and Hebrew code pages lack.
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode s = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &s);
        const int confidence = ucsdet_getConfidence(matches[i], &s);
        if (U_FAILURE(s)) return 0;
        const int codePage = codePageOfCharset(name);
        // Whole words of another script say more than the detector's doubt.
        if (codePage && isLatinCodePage(codePage))
            if (const int other = nonLatinReading(Bytes, codePage)) return other;
        if (confidence < kMinConfidence) return 0;
        if (codePage && (IsDoubleByteCodePage(codePage) || everyByteIsACharacter(Bytes, codePage)))
            return codePage;
    }
    return 0;
}

int CodePageOfLetters(const QString& Utf8Text, QByteArrayView Bytes) {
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

bool IsDoubleByteCodePage(int CodePage) {
    return converterName(CodePage) != nullptr;
}

QString DecodeDoubleByte(QByteArrayView Bytes, int CodePage) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> conv(ucnv_open(converterName(CodePage), &status));
    if (U_FAILURE(status)) return QString::fromLatin1(Bytes);
    QString out(Bytes.size() + 1, Qt::Uninitialized);
    const int32_t n =
        ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                      Bytes.data(), static_cast<int32_t>(Bytes.size()), &status);
    if (U_FAILURE(status)) return QString::fromLatin1(Bytes);
    out.truncate(n);
    return out;
}

QByteArray EncodeDoubleByte(const QString& Text, int CodePage, bool* AllFit) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> conv(ucnv_open(converterName(CodePage), &status));
    bool fit = !U_FAILURE(status);
    QByteArray out;
    if (fit) {
        // Characters that do not fit stop the conversion: each becomes '?' instead.
        ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        for (qsizetype i = 0; i < Text.size();) {
            const qsizetype len = (Text.at(i).isHighSurrogate() && i + 1 < Text.size()) ? 2 : 1;
            char buffer[8];
            UErrorCode s = U_ZERO_ERROR;
            const int32_t n = ucnv_fromUChars(conv.get(), buffer, sizeof buffer,
                                              reinterpret_cast<const UChar*>(Text.constData() + i),
                                              static_cast<int32_t>(len), &s);
            if (U_FAILURE(s) || n <= 0) {
                out += '?';
                fit = false;
            } else {
                out.append(buffer, n);
            }
            i += len;
        }
    } else {
        out = Text.toLatin1();
    }
    if (AllFit) *AllFit = fit;
    return out;
}
