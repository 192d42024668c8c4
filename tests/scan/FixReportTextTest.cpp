/*
 * Checks the text repair for report text in two ways. First, FixReportText is compared with
 * sequentialRepair, a reference that runs eleven replacements one after another. Second,
 * scan::ReportText::decode, which works on raw bytes, is compared with text::decodeTolerant
 * followed by FixReportText. Hand-written cases pin each replacement and the order between them.
 * Seeded random strings and byte sequences then compare the one-pass path with the reference, and
 * whole fixture and corpus files are checked the same way and also for valid UTF-8 output.
 */
#include "scan/FixReportText.h"
#include "../support/TestFiles.h"
#include "scan/ReportText.h"
#include "text/CodePage.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Builds a QString from raw UTF-16 units, so the cases name exact code points however the source
// file is encoded.
QString u(std::initializer_list<char16_t> units) {
    QString s;
    for (char16_t c : units)
        s.append(QChar(c));
    return s;
}

// The repair as eleven separate replacements, one after another.
QString sequentialRepair(QString s) {
    // Order matters: every two-unit pair starting with 0x00C4 must be replaced before the last
    // step turns any remaining lone 0x00C4 into 0x0110. Otherwise those pairs would never be seen.
    const std::pair<QString, QString> steps[] = {
        {QStringLiteral("&#34;"), QStringLiteral("\"")},
        {u({0x0139, 0x00A0}), u({0x0160})},
        {u({0x00C4, 0x015A}), u({0x010C})},
        {u({0x00C4, 0x2020}), u({0x0106})},
        {u({0x0139, 0x02DD}), u({0x017D})},
        {u({0x0139, 0x02C7}), u({0x0161})},
        {u({0x00C4, 0x2018}), u({0x0111})},
        {u({0x00C4, 0x0164}), u({0x010D})},
        {u({0x00C4, 0x2021}), u({0x0107})},
        {u({0x0139, 0x013E}), u({0x017E})},
        {u({0x00C4}), u({0x0110})},
    };
    for (const auto& [find, replace] : steps)
        s.replace(find, replace);
    return s;
}

// "&#34" without the semicolon is left alone, and an ampersand just before "&#34;" does not stop
// the match. In "pairs before the single", the first 0x00C4 has no partner and becomes 0x0110,
// while the second forms a pair. Pairs led by 0x00E4 or 0x013A stay, since the case of the first
// unit matters.
TEST(FixReportText, EachStepAndItsOrder) {
    struct Case {
        const char* what;
        QString in, out;
    } cases[] = {
        {"empty", QString(), QString()},
        {"nothing to repair", QStringLiteral("Plain text, &#10; &#13; &#38; &#60; &#62;"),
         QStringLiteral("Plain text, &#10; &#13; &#38; &#60; &#62;")},
        {"1 quote reference", QStringLiteral("[A.&#34;B&#34;]"), QStringLiteral("[A.\"B\"]")},
        {"1 twice in a row", QStringLiteral("&#34;&#34;"), QStringLiteral("\"\"")},
        {"1 needs the semicolon", QStringLiteral("&#34 &#3;"), QStringLiteral("&#34 &#3;")},
        {"1 after a lone ampersand", QStringLiteral("&&#34;"), QStringLiteral("&\"")},
        {"2 S caron", u({0x0139, 0x00A0}), u({0x0160})},
        {"3 C caron", u({0x00C4, 0x015A}), u({0x010C})},
        {"4 C acute", u({0x00C4, 0x2020}), u({0x0106})},
        {"5 Z caron", u({0x0139, 0x02DD}), u({0x017D})},
        {"6 s caron", u({0x0139, 0x02C7}), u({0x0161})},
        {"7 d stroke", u({0x00C4, 0x2018}), u({0x0111})},
        {"8 c caron", u({0x00C4, 0x0164}), u({0x010D})},
        {"9 c acute", u({0x00C4, 0x2021}), u({0x0107})},
        {"10 z caron", u({0x0139, 0x013E}), u({0x017E})},
        {"11 lone A diaeresis", u({0x00C4}), u({0x0110})},
        {"11 keeps what follows", u({0x00C4, 0x0090, 'x'}), u({0x0110, 0x0090, 'x'})},
        {"11 other letters of C4", u({0x00C4, 0x201E}), u({0x0110, 0x201E})},
        {"pairs before the single", u({0x00C4, 0x00C4, 0x015A}), u({0x0110, 0x010C})},
        {"L acute with a plain space stays", u({0x0139, ' '}), u({0x0139, ' '})},
        {"L acute alone stays", u({'a', 0x0139}), u({'a', 0x0139})},
        {"case matters", u({0x00E4, 0x2018, 0x013A, 0x00A0}), u({0x00E4, 0x2018, 0x013A, 0x00A0})},
        {"a word", u({'K', 'u', 0x0139, 0x02C7, 'k', 'a', ' ', 0x00C4, 0x2018, 'a'}),
         u({'K', 'u', 0x0161, 'k', 'a', ' ', 0x0111, 'a'})},
    };
    for (const auto& c : cases) {
        // Each case is checked against both the one-pass function and the reference, so the table
        // also guards the reference itself.
        EXPECT_EQ(FixReportText(c.in), c.out) << c.what;
        EXPECT_EQ(sequentialRepair(c.in), c.out) << c.what << " (reference)";
    }
}

// One pass must equal the eleven passes in order on any text made of the characters involved.
TEST(FixReportText, OnePassEqualsElevenPasses) {
    // The alphabet holds every unit the steps look for, plus outputs such as 0x0110 and 0x0160 and
    // the unrelated 0x201E, so random strings hit overlapping and adjacent matches.
    const char16_t alphabet[] = {'&',    '#',    '3',    '4',    ';',    'a',    ' ',
                                 0x0139, 0x00C4, 0x00A0, 0x015A, 0x2020, 0x02DD, 0x02C7,
                                 0x2018, 0x0164, 0x2021, 0x013E, 0x0110, 0x0160, 0x201E};
    // A fixed seed makes any failing string come back on every run. Lengths run from 0 to 11
    // units.
    QRandomGenerator rng(1250);
    for (int round = 0; round < 20000; ++round) {
        QString s;
        const int n = static_cast<int>(rng.bounded(12));
        for (int i = 0; i < n; ++i)
            s.append(QChar(alphabet[rng.bounded(static_cast<int>(std::size(alphabet)))]));
        ASSERT_EQ(FixReportText(s), sequentialRepair(s)) << s.toStdString();
    }
}

// The view borrows the array's bytes without copying and stays valid only while that array is
// alive and unchanged.
std::string_view view(const QByteArray& b) {
    return {b.constData(), static_cast<size_t>(b.size())};
}
QByteArray bytesOf(const scan::ReportText& t) {
    return QByteArray(t.view().data(), static_cast<qsizetype>(t.view().size()));
}

// The reference: tolerant decoding to a QString, then the repair, then UTF-8 bytes.
QByteArray expectedText(const QByteArray& bytes) {
    return FixReportText(text::decodeTolerant(bytes)).toUtf8();
}

// The byte-level decoder the scanner reads must give exactly the decoded and repaired text.
TEST(ReportText, MatchesDecodeThenRepair) {
    // Bytes that are not valid UTF-8, such as a truncated sequence or the overlong C0 AF, are
    // decoded one byte at a time. A valid sequence beside them, as in the C4 then E2 80 98 case,
    // is still read as UTF-8 and can complete a repair pair.
    struct Case {
        const char* what;
        QByteArray bytes, text;
    } cases[] = {
        {"UTF-8 Croatian", "\xC4\x8C\xC4\x87\xC5\xBD\xC4\x90", "\xC4\x8C\xC4\x87\xC5\xBD\xC4\x90"},
        {"UTF-8 umlauts stay",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"UTF-8 A diaeresis becomes D stroke", "\xC3\x84", "\xC4\x90"},
        {"ANSI Croatian (C8 = C caron)",
         "\xC8"
         "A",
         "\xC4\x8C"
         "A"},
        {"UTF-8 d stroke", "\xC4\x91", "\xC4\x91"},
        {"ANSI pair across a valid sequence", "\xC4\xE2\x80\x98", "\xC4\x91"}, // Ä + U+2018
        {"no-character bytes", "\x81\x83", "\xC2\x81\xC2\x83"},
        {"truncated sequence", "a\xE2\x80", "a\xC3\xA2\xE2\x82\xAC"},
        {"overlong is not UTF-8", "\xC0\xAF", "\xC5\x94\xC5\xBB"},
        {"quote reference", "A.&#34;B&#34;", "A.\"B\""},
        {"ampersand at the end", "x&#34", "x&#34"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytesOf(scan::ReportText::decode(view(c.bytes))), c.text) << c.what;
        EXPECT_EQ(expectedText(c.bytes), c.text) << c.what << " (reference)";
    }
}

// Whole files: the text is valid UTF-8 and equals the reference decoding.
void expectFilesAgreeWithTheReference(const QStringList& files) {
    // An empty list fails instead of passing with nothing checked.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& path : files) {
        const QByteArray bytes = testfiles::readAll(path);
        const scan::ReportText text = scan::ReportText::decode(view(bytes));
        EXPECT_TRUE(text::isValidUtf8(
            QByteArrayView(text.view().data(), static_cast<qsizetype>(text.view().size()))));
        EXPECT_TRUE(bytesOf(text) == expectedText(bytes)) << path.toStdString();
    }
}

TEST(ReportText, RandomBytesAndOurFixturesAgreeWithTheReference) {
    // Three bytes in four come from these pieces, so UTF-8 fragments, repair pairs and quote
    // references appear often. The fourth is any byte at all.
    const unsigned char pieces[] = {'a',  '&',  '#',  '3',  '4',  ';',  '.',  '"',  0xC4,
                                    0xC5, 0x8C, 0x91, 0x90, 0xA0, 0xBD, 0xE2, 0x80, 0x98,
                                    0xC3, 0x84, 0xF0, 0x9F, 0x98, 0x80, 0xFF, 0xED};
    QRandomGenerator rng(34);
    for (int round = 0; round < 20000; ++round) {
        QByteArray b;
        const int n = static_cast<int>(rng.bounded(40));
        for (int i = 0; i < n; ++i)
            b.append(static_cast<char>(rng.bounded(4) == 0
                                           ? rng.bounded(256)
                                           : pieces[rng.bounded(static_cast<int>(sizeof pieces))]));
        const scan::ReportText text = scan::ReportText::decode(view(b));
        // On a mismatch the input is printed as hex, since it is rarely printable.
        ASSERT_EQ(bytesOf(text), expectedText(b)) << b.toHex().toStdString();
    }
    expectFilesAgreeWithTheReference(testfiles::fixtureFiles());
}

TEST(ReportText, CorpusAgreesWithTheReference) {
    ORLINDE_REQUIRE_CORPUS();
    expectFilesAgreeWithTheReference(testfiles::corpusFiles());
}

} // namespace
