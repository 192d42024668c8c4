/*
 * Tests scan::ScanPatterns, the patterns for DataSetName attributes, Table."Field" references and
 * ExtraFields lines. It also tests scan::ReportTextPasses, which runs the first two over report
 * bytes piece by piece. Each of those two patterns has a prefiltered find-all and a plain one, and
 * hand-made cases pin down their match rules. Seeded random strings and whole files then check
 * three things against the plain find-alls over the whole decoded text: the prefiltered forms, the
 * seen-set variant and the piecewise run.
 */
#include "scan/ScanPatterns.h"
#include "../support/TestFiles.h"
#include "scan/ReportText.h"
#include "scan/ReportTextPasses.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <set>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> dataSetNames(std::string_view text) {
    std::vector<std::string> out;
    // Each helper collects a pattern's callbacks into a vector, so a case compares the whole
    // result at once.
    scan::ScanPatterns::instance().forEachDataSetName(text, [&](std::string_view n) { out.emplace_back(n); });
    return out;
}
std::vector<std::string> dataSetNamesPlain(std::string_view text) {
    std::vector<std::string> out;
    scan::ScanPatterns::instance().forEachDataSetNamePlain(text,
                                                           [&](std::string_view n) { out.emplace_back(n); });
    return out;
}
Pairs fields(std::string_view text) {
    Pairs out;
    scan::ScanPatterns::instance().forEachFieldReference(text, [&](std::string_view t, std::string_view f) {
        out.emplace_back(std::string(t), std::string(f));
    });
    return out;
}
Pairs fieldsPlain(std::string_view text) {
    Pairs out;
    scan::ScanPatterns::instance().forEachFieldReferencePlain(
        text,
        [&](std::string_view t, std::string_view f) { out.emplace_back(std::string(t), std::string(f)); });
    return out;
}
// The first occurrence of each pair, as the scanner reports them.
Pairs firstOccurrences(const Pairs& all) {
    Pairs out;
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& p : all)
        if (seen.insert(p).second) out.push_back(p);
    return out;
}
// New matches only, the text cut in two at Cut and Seen carried from one part to the next.
Pairs newFields(std::string_view text, size_t cut) {
    Pairs out;
    // seen outlives both parts, so a pair already matched in the first part is not reported again
    // from the second.
    scan::ScanPatterns::SeenFieldMatches seen;
    for (std::string_view part : {text.substr(0, cut), text.substr(cut)})
        scan::ScanPatterns::instance().forEachNewFieldReference(
            part, seen, [&](std::string_view t, std::string_view f) {
                out.emplace_back(std::string(t), std::string(f));
            });
    return out;
}

// Unicode case folding maps these two characters to s and k; the cases check that case-insensitive
// matching never lets them stand in for those ASCII letters.
const std::string kLongS = "\xC5\xBF";      // U+017F
const std::string kKelvin = "\xE2\x84\xAA"; // U+212A

TEST(DataSetPattern, HardCases) {
    // A 51-character name matches and a 52-character one does not. A name starts with an ASCII
    // letter, and Latin-1 letters may follow. The attribute matches in any ASCII case, even glued
    // to a preceding word. The value needs double quotes with nothing around the equals sign, and
    // a line end inside a value drops only that value.
    const std::string name51 = "A" + std::string(50, 'b');
    struct Case {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {R"(<a DataSetName="Orders"/>)", {"Orders"}},
        {R"(datasetname="orders" DATASETNAME="X_1")", {"orders", "X_1"}},
        {R"(DataSetName="M)"
         "\xC3\xBC"
         R"(ller")",
         {"M\xC3\xBCller"}}, // Latin-1 letter
        {R"(DataSetName="Ra)"
         "\xC4\x8D"
         R"(uni")",
         {}}, // U+010D is no word char
        {R"(DataSetName="Order Lines")", {}},
        {R"(DataSetName="1abc" DataSetName="_abc" DataSetName="")", {}},
        {R"(DataSetName=")"
         "\xC3\x84"
         R"(rger")",
         {}}, // first must be ASCII
        {"DataSetName=\"" + name51 + "\"", {name51}},
        {"DataSetName=\"" + name51 + "c\"", {}},
        {"Data" + kLongS + "etName=\"X\"", {}},
        {"DataSetName=\"" + kKelvin + "\" DataSetName=\"" + kLongS + "\"", {}},
        {R"(DataSetName = "X" DataSetName='X')", {}},
        {"DataSetName=\"A\nB\" DataSetName=\"C\"", {"C"}},
        {R"(DataSetName="A" DataSet="x" DataSetName="B")", {"A", "B"}},
        {R"(DataSetName="A"DataSetName="B" xDataSetName="C")", {"A", "B", "C"}},
        {R"(DataSetName="DataSetName="X")", {"X"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dataSetNames(c.text), c.names) << c.text;
}

TEST(FieldPattern, HardCases) {
    // long52 is one letter too long, so the reference matches from its second letter. A table
    // starts at a letter, skipping digits. A field may not be empty and may not start beyond
    // Latin-1. Later field characters may be anything but a quote, \r or \n.
    const std::string long52 = "B" + std::string(51, 'a');
    struct Case {
        std::string text;
        Pairs matches;
    } cases[] = {
        {R"([Orders."Total"])", {{"Orders", "Total"}}},
        {R"(orders."total")", {{"orders", "total"}}},
        {R"(Orders.Total)", {}},
        {R"(Text="[Orders."Total]" Left="3")", {{"Orders", "Total]"}}},
        {"[Ra\xC4\x8Duni.\"Iznos\"]", {{"uni", "Iznos"}}},
        {"[Orders.\"\xC5\xA0ifra\"]", {}},
        {R"([Customers."Company Name"])", {{"Customers", "Company Name"}}},
        {"[M\xC3\xBCller.\"Gr\xC3\xB6\xC3\x9F"
         "e\"]",
         {{"M\xC3\xBCller", "Gr\xC3\xB6\xC3\x9F"
                            "e"}}},
        {"[\xC3\x84rger.\"x\"]", {{"rger", "x"}}},
        {"[T.\"\xC3\x89mile\"]", {{"T", "\xC3\x89mile"}}},
        {"[T.\"x\xC4\x8D y\"]", {{"T", "x\xC4\x8D y"}}}, // later characters may be anything
        {"[" + long52 + ".\"f\"]", {{long52.substr(1), "f"}}},
        {"[" + std::string(60, '1') + "X.\"f\"]", {{"X", "f"}}},
        {"[_" + std::string(49, '1') + ".\"f\"]", {}},
        {"[" + kKelvin + "elvin.\"x\"]", {{"elvin", "x"}}},
        {"[" + kLongS + "um.\"x\"]", {{"um", "x"}}},
        {"[T.\"" + kLongS + "x\"] [T.\"" + kKelvin + "\"]", {}},
        {"[T.\"a\nb\"]", {}},
        {"[T.\"a\rb\"]", {}},
        {"[T.\"a\xE2\x80\xA8"
         "b\"]",
         {{"T", "a\xE2\x80\xA8"
                "b"}}}, // U+2028 is not \r or \n
        {"[T.\"a\xC2\x85"
         "b\x0B"
         "c\"]",
         {{"T", "a\xC2\x85"
                "b\x0B"
                "c"}}},
        {R"(A."x" B."y" A."x")", {{"A", "x"}, {"B", "y"}, {"A", "x"}}},
        {R"(A."x"B."y")", {{"A", "x"}, {"B", "y"}}},
        {R"(A."B."c")", {{"A", "B."}}},
        {R"(A.""x")", {}},
        {R"(1.5."x")", {}},
    };
    for (const auto& c : cases) {
        // Every case must give the same result from the prefiltered and the plain form.
        EXPECT_EQ(fields(c.text), c.matches) << c.text;
        EXPECT_EQ(fieldsPlain(c.text), c.matches) << c.text << " (plain)";
    }
}

// The prefilters must find exactly what the plain find-alls find.
// Whole files, decoded as the scanner decodes them.
void expectPrefiltersFindWhatPlainFindsFind(const QStringList& files) {
    // Stops an empty file list from passing without checking anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& path : files) {
        const QByteArray bytes = testfiles::readAll(path);
        const scan::ReportText text =
            scan::ReportText::decode({bytes.constData(), static_cast<size_t>(bytes.size())});
        const Pairs plain = fieldsPlain(text.view());
        EXPECT_EQ(fields(text.view()), plain) << path.toStdString();
        // Cutting at the end leaves an empty second part, so this checks that the seen-set variant
        // drops repeats within one part.
        EXPECT_EQ(newFields(text.view(), text.view().size()), firstOccurrences(plain)) << path.toStdString();
        EXPECT_EQ(dataSetNames(text.view()), dataSetNamesPlain(text.view())) << path.toStdString();
    }
}

TEST(Prefilters, FindWhatThePlainFindAllsFind) {
    // Pattern fragments, case variants, line ends, characters from Latin-1 and beyond, and whole
    // references, so random joins build near-misses and matches.
    const char* pieces[] = {"DataSetName=\"",
                            "dATAsETnAME=\"",
                            "tN",
                            "Tn",
                            "=\"",
                            "Set",
                            "A",
                            "b",
                            "Z",
                            "_",
                            "1",
                            ".",
                            "\"",
                            ".\"",
                            " ",
                            "\n",
                            "\r",
                            "\xC3\xBC",
                            "\xC3\x84",
                            "\xC4\x8D",
                            "\xC2\xAA",
                            "\xC3\x97",
                            "\xE2\x80\xA8",
                            "Orders",
                            "&",
                            "[",
                            "]",
                            "\xC5\xBF",
                            "\xE2\x84\xAA",
                            "\xF0\x9F\x98\x80",
                            "Orders.\"Ship Via\"",
                            "Orders.\"Ship\r"};
    // A fixed seed makes every run test the same strings, and a failing string is printed with the
    // assertion.
    QRandomGenerator rng(2026);
    for (int round = 0; round < 30000; ++round) {
        std::string s;
        const int n = static_cast<int>(rng.bounded(60));
        for (int i = 0; i < n; ++i) {
            // About one piece in fifty is preceded by 30 to 69 letters, past the 51-character name
            // limit, so a match must start later or fail.
            if (rng.bounded(50) == 0) s += std::string(rng.bounded(30, 70), 'a');
            s += pieces[rng.bounded(static_cast<int>(std::size(pieces)))];
        }
        const Pairs plain = fieldsPlain(s);
        ASSERT_EQ(fields(s), plain) << s;
        // Cut where a line feed ends, as the scanner cuts its pieces.
        const size_t lf = s.find('\n');
        ASSERT_EQ(newFields(s, lf == std::string::npos ? s.size() : lf + 1), firstOccurrences(plain)) << s;
        ASSERT_EQ(dataSetNames(s), dataSetNamesPlain(s)) << s;
    }
    expectPrefiltersFindWhatPlainFindsFind(testfiles::fixtureFiles());
}

TEST(Prefilters, FindWhatThePlainFindAllsFindInTheCorpus) {
    ORLINDE_REQUIRE_CORPUS();
    expectPrefiltersFindWhatPlainFindsFind(testfiles::corpusFiles());
}

TEST(ExtraFieldsPattern, HardCases) {
    // Unlike DataSetName, the table may start with a digit or underscore and may be 300 characters
    // long, but a leading letter beyond ASCII or any letter beyond Latin-1 rejects the line. The
    // line must begin with the table. The field list is taken raw up to the first line end, \x0B,
    // U+0085 and U+2029 included, and NBSP does not count as space.
    struct Case {
        QString line;
        bool matches;
        QString table, fields;
    } cases[] = {
        {"Orders.ExtraFields = Paid;Discount", true, "Orders", "Paid;Discount"},
        {"orders.extrafields=Paid", true, "orders", "Paid"},
        {"ORDERS.EXTRAFIELDS\t=\tPaid", true, "ORDERS", "Paid"},
        {"Orders.ExtraFields =", false, {}, {}},
        {"Order Lines.ExtraFields = X", false, {}, {}},
        {" Orders.ExtraFields = X", false, {}, {}},
        {QString::fromUtf8("M\xC3\xBCller.ExtraFields = X"), true, QString::fromUtf8("M\xC3\xBCller"), "X"},
        {QString::fromUtf8("\xC3\x84rger.ExtraFields = X"), false, {}, {}},
        {QString::fromUtf8("\xC4\x8Cvor.ExtraFields = X"), false, {}, {}},
        {QString::fromUtf8("Ra\xC4\x8Duni.ExtraFields = X"), false, {}, {}},
        {"1abc.ExtraFields = X", true, "1abc", "X"},
        {"_.ExtraFields = X", true, "_", "X"},
        {QString(300, 'T') + ".ExtraFields = X", true, QString(300, 'T'), "X"},
        {QString::fromUtf8("Orders.ExtraField\xC5\xBF = X"), false, {}, {}},
        {QString::fromUtf8("\xE2\x84\xAA.ExtraFields = X"), false, {}, {}},
        {QString::fromUtf8("Orders.ExtraFields\xC2\xA0= X"), false, {}, {}}, // NBSP is no \s
        {"Orders.ExtraFields =\x0B\x0C X", true, "Orders", "X"},
        {"Orders.ExtraFields = A\x0B"
         "B",
         true, "Orders", "A"}, // "." stops at any line end
        {QString::fromUtf8("Orders.ExtraFields = A\xC2\x85"
                           "B"),
         true, "Orders", "A"},
        {QString::fromUtf8("Orders.ExtraFields = A\xE2\x80\xA9"
                           "B"),
         true, "Orders", "A"},
        {QString::fromUtf8("Orders.ExtraFields = A\xC2\xA0"
                           "B"),
         true, "Orders",
         QString::fromUtf8("A\xC2\xA0"
                           "B")},
        {"Orders.ExtraFields = \"A;B\";C", true, "Orders", "\"A;B\";C"},
        {"Orders.ExtraFieldsX = A", false, {}, {}},
        {"Orders..ExtraFields = A", false, {}, {}},
    };
    for (const auto& c : cases) {
        // Both outputs start empty and must stay empty when the line does not match.
        QString table, fieldList;
        EXPECT_EQ(scan::ScanPatterns::instance().matchExtraFields(c.line, &table, &fieldList), c.matches)
            << c.line.toStdString();
        EXPECT_EQ(table, c.table) << c.line.toStdString();
        EXPECT_EQ(fieldList, c.fields) << c.line.toStdString();
    }
}

} // namespace

namespace {

// The data-set names and field pairs found by one way of running the passes, compared as a whole.
struct PassResults {
    std::vector<std::string> dataSets;
    Pairs fields;
    bool operator==(const PassResults&) const = default;
};

// The passes as plain find-alls over the whole decoded text, repeats dropped.
PassResults wholeTextPasses(std::string_view bytes) {
    const scan::ReportText text = scan::ReportText::decode(bytes);
    // The plain find-alls report every occurrence, so repeats are dropped here with the two sets.
    PassResults r;
    std::set<std::string> seenSets;
    std::set<std::pair<std::string, std::string>> seenFields;
    scan::ScanPatterns::instance().forEachDataSetNamePlain(text.view(), [&](std::string_view n) {
        if (seenSets.emplace(n).second) r.dataSets.emplace_back(n);
    });
    scan::ScanPatterns::instance().forEachFieldReferencePlain(
        text.view(), [&](std::string_view t, std::string_view f) {
            if (seenFields.emplace(std::string(t), std::string(f)).second) r.fields.emplace_back(t, f);
        });
    return r;
}

PassResults piecewisePasses(std::string_view bytes, size_t pieceSize) {
    PassResults r;
    // Nothing is deduplicated here, so ReportTextPasses::run must itself drop repeats to equal the
    // whole-text result.
    scan::ReportTextPasses::run(
        bytes, [&](std::string_view n) { r.dataSets.emplace_back(n); },
        [&](std::string_view t, std::string_view f) { r.fields.emplace_back(t, f); }, pieceSize);
    return r;
}

// Decoding piece by piece, cut after line feeds, must find what the whole text holds.
// Whole files in pieces of a page and of the scanner's own size.
void expectPiecesFindWhatTheWholeTextHolds(const QStringList& files) {
    // Stops an empty file list from passing without checking anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& path : files) {
        const QByteArray bytes = testfiles::readAll(path);
        const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
        const PassResults expected = wholeTextPasses(view);
        EXPECT_EQ(piecewisePasses(view, 4096), expected) << path.toStdString();
        EXPECT_EQ(piecewisePasses(view, scan::ReportTextPasses::kDefaultPieceSize), expected)
            << path.toStdString();
    }
}

TEST(ReportTextPasses, PiecesFindWhatTheWholeTextHolds) {
    // Lone lead bytes, a lone continuation byte and entity-escaped quotes mix invalid UTF-8 and
    // entities into the strings the pieces are cut from.
    const char* pieces[] = {"A",
                            "b",
                            ".\"",
                            "\"",
                            "\n",
                            "\r\n",
                            " ",
                            "&#34;",
                            "DataSetName=\"",
                            "Orders",
                            "\xC4",
                            "\xC5",
                            "\xE2\x80\x98",
                            "\xC3\xBC",
                            "\xA0",
                            "x.&#34;y&#34;",
                            "\xC3"};
    QRandomGenerator rng(4);
    for (int round = 0; round < 5000; ++round) {
        std::string s;
        const int n = static_cast<int>(rng.bounded(80));
        for (int i = 0; i < n; ++i)
            s += pieces[rng.bounded(static_cast<int>(std::size(pieces)))];
        const PassResults expected = wholeTextPasses(s);
        // Each string is checked at three piece sizes, and each size must give exactly the
        // whole-text result.
        for (size_t pieceSize : {size_t(1), size_t(5), size_t(64)})
            ASSERT_EQ(piecewisePasses(s, pieceSize), expected) << s << " / " << pieceSize;
    }
    expectPiecesFindWhatTheWholeTextHolds(testfiles::fixtureFiles());
}

TEST(ReportTextPasses, PiecesFindWhatTheWholeTextHoldsInTheCorpus) {
    ORLINDE_REQUIRE_CORPUS();
    expectPiecesFindWhatTheWholeTextHolds(testfiles::corpusFiles());
}

} // namespace
