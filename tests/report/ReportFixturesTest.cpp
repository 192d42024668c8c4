// What real templates taught us, one small fixture of our own for each: how the file's
// conventions are recognised and what the model reads from it.
#include "../support/ReportBytes.h"
#include "../support/TestFiles.h"
#include "report/Report.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

namespace {

// Loads a named fixture through reportbytes::load. On failure the EXPECT prints the fixture name
// and every recorded error, one per line, and null is returned so callers can ASSERT on it and
// stop the case there.
TfrxReport* load(TfrxReport& report, const char* name) {
    const bool ok =
        reportbytes::load(report, testfiles::readAll(testfiles::fixture(QString::fromLatin1(name))));
    EXPECT_TRUE(ok) << name << ": " << report.Errors().join(u'\n').toStdString();
    return ok ? &report : nullptr;
}

// Collects the DataSetName of each entry in the report's data-set list, in list order, so the
// whole list can be compared against one expected QStringList.
QStringList dataSetNames(const TfrxReport& report) {
    QStringList names;
    for (const TfrxDataSetItem& item : report.DataSets())
        names << item.DataSetName();
    return names;
}

} // namespace

TEST(ReportFixtures, ConventionsOfEachFileAreRecognised) {
    // The reading conventions the report should detect in each file. dataPageInFile says whether
    // the saved bytes contain a TfrxDataPage element, which is separate from whether the model has
    // a data page.
    struct Conventions {
        char16_t decimalSeparator;
        bool ansiStrings, ansiMemos, oldMemoLayout, dataPageInFile;
    };
    // One fixture: its file name, the expected data-set names in order, its conventions, and one
    // memo, named by memo, whose lines must read exactly as lines.
    struct Case {
        const char* file;
        QStringList dataSets;
        Conventions conventions;
        const char* memo;
        QStringList lines;
    };
    // The fixtures cover different combinations. For example, memo-text-3x and flat-old-layout
    // both expect ANSI memos and the old memo layout, with no data page written in the file.
    const Case cases[] = {
        {"decimal-comma.fr3",
         {"Poslovnice"},
         {u',', false, false, false, true},
         "frxPoslovniceGrad",
         {"[Poslovnice.\"Grad\"] ([Poslovnice.\"Poštanski broj\"])"}},
        {"decimal-slash.fr3", {"Factor"}, {u'/', false, false, false, true}, "Memo3", {"فاکتور فروش"}},
        // Non-memo strings in the ANSI code page, memo text in UTF-8.
        {"ansi-declaration.fr3",
         {"Računi"},
         {u',', true, false, false, true},
         "Memo1",
         {"Račun br. [Računi.\"Broj\"]"}},
        // 3.x: memo lines in Memo.Text, in the code page too; no data page in the file.
        {"memo-text-3x.fr3",
         {"Zaposlenici"},
         {u',', true, true, true, false},
         "Memo3",
         {"Plaća: [Zaposlenici.\"Plaća\"]", "Odjel: [Zaposlenici.\"Odjel\"]"}},
        {"propdata-collection.fr3",
         {"Artikli", "Dobavljaci"},
         {u',', true, false, false, true},
         "Memo1",
         {"[Artikli.\"Naziv\"] [Dobavljaci.\"Naziv\"]"}},
        {"datasets-5x.fr3",
         {"Kupci", "Narudžbe"},
         {u'.', false, false, false, true},
         "Memo2",
         {"[Narudžbe.\"Datum\"] [Narudžbe.\"Iznos\"]"}},
        {"flat-old-layout.fr3", {"Radnici"}, {u'.', true, true, true, false}, "Memo10", {"Stranica [Page#]"}},
        // Memo text in the code page its font's character set names; the data-set list in
        // the code page most of the file's fonts name.
        {"charsets.fr3", {"Клиенты"}, {u',', true, false, false, true}, "Cyrillic", {"Счёт-фактура № 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TfrxReport report;
        ASSERT_TRUE(load(report, c.file));
        EXPECT_EQ(dataSetNames(report), c.dataSets);
        EXPECT_EQ(report.DecimalSeparator(), c.conventions.decimalSeparator);
        EXPECT_EQ(report.AnsiStrings(), c.conventions.ansiStrings);
        EXPECT_EQ(report.AnsiMemos(), c.conventions.ansiMemos);
        EXPECT_EQ(report.OldMemoLayout(), c.conventions.oldMemoLayout);
        // Page 0 is a data page in the model for every fixture, including those with
        // dataPageInFile false. The next check shows that such a page is written out only when the
        // file had one.
        EXPECT_TRUE(dynamic_cast<TfrxDataPage*>(report.Pages(0)));
        EXPECT_EQ(reportbytes::save(report).contains("<TfrxDataPage"), c.conventions.dataPageInFile);
        // FindObject returns a generic component. The cast gives null, and the ASSERT stops the
        // case, if the named object is not a memo.
        const auto* memo = dynamic_cast<const TfrxMemoView*>(report.FindObject(QString::fromLatin1(c.memo)));
        ASSERT_TRUE(memo);
        EXPECT_EQ(memo->Memo(), c.lines);
    }
}

TEST(ReportFixtures, NumbersAndAnsiTextsReadAsTheMachineThatSavedThemMeant) {
    TfrxReport comma, slash, ansi;
    ASSERT_TRUE(load(comma, "decimal-comma.fr3"));
    ASSERT_TRUE(load(slash, "decimal-slash.fr3"));
    ASSERT_TRUE(load(ansi, "ansi-declaration.fr3"));
    // These Left values are stored with a comma and a slash as the decimal separator. Reading them
    // as the expected doubles shows that each file's separator was detected.
    EXPECT_DOUBLE_EQ(comma.FindObject(QStringLiteral("frxPoslovniceNaziv"))->Left(), 71.81107);
    EXPECT_DOUBLE_EQ(slash.FindObject(QStringLiteral("Memo1"))->Left(), 532.91373);
    // The author, description and hint are non-memo strings stored in the ANSI code page. Equal
    // Unicode text shows they were decoded from that code page.
    EXPECT_EQ(ansi.Root()->Prop(u"ReportOptions.Author"), u"Ivana Matić");
    EXPECT_EQ(ansi.Root()->Prop(u"ReportOptions.Description.Text"), u"Računi za školsku godinu");
    EXPECT_EQ(ansi.FindObject(QStringLiteral("Memo1"))->Prop(u"Hint"), u"Iznos računa");
    // A changed number follows the file.
    slash.FindObject(QStringLiteral("Memo1"))->SetTop(4.5);
    // SetTop(4.5) is saved as 4/5 because the slash fixture's separator is reused when a changed
    // number is written.
    EXPECT_TRUE(reportbytes::save(slash).contains("Top=\"4/5\""));
}

TEST(ReportFixtures, BandsBindToTheDataSetsTheyNameInTheFilesCodePage) {
    // The data set is created under owner before the report exists. It is found by its user name
    // Računi, which the file stores in its code page, not by its component name frxRacuni.
    TComponent owner;
    auto* racuni = new TfrxUserDataSet(&owner);
    racuni->SetName(QStringLiteral("frxRacuni"));
    racuni->SetUserName(QStringLiteral("Računi"));
    TfrxReport report;
    ASSERT_TRUE(load(report, "ansi-declaration.fr3"));
    ASSERT_EQ(report.DataSets().size(), 1u);
    // The report's data-set list and the band's DataSet must both point at the same registered
    // component.
    EXPECT_EQ(report.DataSets()[0].DataSet, racuni);
    EXPECT_EQ(report.FindObject(QStringLiteral("MasterData1"))->DataSet(), racuni);
}

TEST(ReportFixtures, EachObjectsTextIsReadInTheCodePageItsFontCharsetNamesAndWrittenBackSo) {
    TComponent owner;
    auto* clients = new TfrxUserDataSet(&owner);
    clients->SetName(QStringLiteral("frxClients"));
    clients->SetUserName(QStringLiteral("Клиенты"));
    // The raw bytes are kept so that the unchanged save can be compared with them byte for byte.
    const QByteArray file = testfiles::readAll(testfiles::fixture(QStringLiteral("charsets.fr3")));
    TfrxReport report;
    ASSERT_TRUE(reportbytes::load(report, file));
    // The report-wide code page follows the charset most fonts name. That code page decodes the
    // band and the data-set list, which name no charset of their own.
    EXPECT_EQ(report.AnsiCodePage(), 1251); // two fonts say 204, one 178
    // Each object's font charset picks the code page for its own text, so one file can hold both
    // Arabic and Cyrillic strings.
    EXPECT_EQ(report.FindObject(QStringLiteral("Arabic"))->Prop(u"Text"), u"فاتورة رقم 5");
    EXPECT_EQ(report.FindObject(QStringLiteral("Heading"))->Prop(u"Text"), u"Клиенты");
    // The band names no character set: the file's code page. The memo's text is UTF-8, as
    // ANSI builds of the 4.x designer wrote memo text.
    EXPECT_EQ(report.FindObject(QStringLiteral("MasterData1"))->DataSetName(), u"Клиенты");
    EXPECT_EQ(report.FindObject(QStringLiteral("MasterData1"))->DataSet(), clients);
    ASSERT_EQ(report.DataSets().size(), 1u);
    EXPECT_EQ(report.DataSets()[0].DataSet, clients);
    EXPECT_EQ(report.FindObject(QStringLiteral("ClientName"))->Prop(u"Text"), u"[Клиенты.\"Имя\"]");
    // Unchanged, the file is written back byte for byte.
    EXPECT_EQ(reportbytes::save(report), file);

    // Changed values go back in their object's code page.
    report.FindObject(QStringLiteral("Arabic"))->SetProp(QStringLiteral("Hint"), QStringLiteral("فاتورة"));
    report.FindObject(QStringLiteral("Cyrillic"))->SetProp(QStringLiteral("Hint"), QStringLiteral("Счёт"));
    const QByteArray saved = reportbytes::save(report);
    // Both hints are expected as single-byte text, each in its own object's code page, rather than
    // in UTF-8 or the file-wide code page.
    EXPECT_TRUE(saved.contains(QByteArray("Hint=\"\xDD\xC7\xCA\xE6\xD1\xC9\"")));
    EXPECT_TRUE(saved.contains(QByteArray("Hint=\"\xD1\xF7\xB8\xF2\"")));
    TfrxReport again;
    // Reloading the saved bytes shows the written bytes decode back to the strings that were set.
    ASSERT_TRUE(reportbytes::load(again, saved));
    EXPECT_EQ(again.FindObject(QStringLiteral("Arabic"))->Prop(u"Hint"), u"فاتورة");
    EXPECT_EQ(again.FindObject(QStringLiteral("Cyrillic"))->Prop(u"Hint"), u"Счёт");
}

TEST(ReportFixtures, FontCharsetsNameTheirCodePagesAndTheDefaultOnesLeaveItToTheSetting) {
    // Each case pairs a Font.Charset value with the code page its bytes are written in. Charsets 0
    // and 1, and no charset at all, leave the choice to the setting, which these cases expect to
    // be 1250.
    struct Case {
        const char* charset; // nullptr: no Font.Charset at all
        int codePage;        // of the bytes written
        const char16_t* text;
    };
    const Case cases[] = {
        {"204", 1251, u"Счёт"},       {"178", 1256, u"فاتورة"},   {"161", 1253, u"Λογαριασμός"},
        {"162", 1254, u"Fatura ğış"}, {"186", 1257, u"Sąskaita"}, {"238", 1250, u"Račun"},
        {"0", 1250, u"Račun"},        {"1", 1250, u"Račun"},      {nullptr, 1250, u"Račun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset ? c.charset : "none");
        const QString text = QString::fromUtf16(c.text);
        bool fits = false;
        // encodeCodePage reports through fits whether every character has a byte in the code page.
        // The ASSERT keeps the case from testing lossy input.
        const QByteArray bytes = text::encodeCodePage(text, c.codePage, &fits);
        ASSERT_TRUE(fits);
        // With no charset, the attribute is left out entirely rather than written with an empty
        // value.
        const QByteArray charset =
            c.charset ? QByteArray(" Font.Charset=\"") + c.charset + "\"" : QByteArray();
        // The memo's Text attribute holds raw single-byte code-page bytes, even though the
        // document declares UTF-8.
        const QByteArray file =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.5\">\n"
            "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
            "  <TfrxReportPage Name=\"Page1\">\n"
            "    <TfrxMemoView Name=\"Memo1\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\"" +
            charset + " Text=\"" + bytes + "\"/>\n  </TfrxReportPage>\n</TfrxReport>\n";
        TfrxReport report;
        ASSERT_TRUE(reportbytes::load(report, file));
        // Loading must decode the bytes back to the text, and saving the unchanged report must
        // reproduce the file exactly.
        EXPECT_EQ(report.FindObject(QStringLiteral("Memo1"))->Prop(u"Text"), text);
        EXPECT_EQ(reportbytes::save(report), file);
    }
}

// The first report is cut off inside its summary band and a second one follows.
TEST(ReportFixtures, TwoReportsGluedIntoOneFileAreRefusedWithOneError) {
    TfrxReport report;
    EXPECT_FALSE(
        reportbytes::load(report, testfiles::readAll(testfiles::fixture(QStringLiteral("glued.fr3")))));
    // Only one error is expected, even though both the cut-off content and the second report are
    // malformed. Its prefix matches that of the other invalid-file errors.
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_TRUE(report.Errors()[0].startsWith(u"Invalid report file:")) << report.Errors()[0].toStdString();
    // The refused load leaves a single page, as a new report has.
    EXPECT_EQ(report.PagesCount(), 1);
}
