// What real templates taught us, one small fixture of our own for each: how the file's
// conventions are recognised and what the model reads from it.
#include "../support/ReportBytes.h"
#include "../support/TestFiles.h"
#include "report/Report.h"

#include <gtest/gtest.h>

namespace {

TfrxReport* load(TfrxReport& report, const char* name) {
    const bool ok =
        reportbytes::load(report, testfiles::readAll(testfiles::fixture(QString::fromLatin1(name))));
    EXPECT_TRUE(ok) << name << ": " << report.Errors().join(u'\n').toStdString();
    return ok ? &report : nullptr;
}

QStringList dataSetNames(const TfrxReport& report) {
    QStringList names;
    for (const TfrxDataSetItem& item : report.DataSets())
        names << item.DataSetName();
    return names;
}

} // namespace

TEST(ReportFixtures, ConventionsOfEachFileAreRecognised) {
    struct Conventions {
        char16_t decimalSeparator;
        bool ansiStrings, ansiMemos, oldMemoLayout, dataPageInFile;
    };
    struct Case {
        const char* file;
        QStringList dataSets;
        Conventions conventions;
        const char* memo;
        QStringList lines;
    };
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
        EXPECT_TRUE(dynamic_cast<TfrxDataPage*>(report.Pages(0)));
        EXPECT_EQ(reportbytes::save(report).contains("<TfrxDataPage"), c.conventions.dataPageInFile);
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
    EXPECT_DOUBLE_EQ(comma.FindObject(QStringLiteral("frxPoslovniceNaziv"))->Left(), 71.81107);
    EXPECT_DOUBLE_EQ(slash.FindObject(QStringLiteral("Memo1"))->Left(), 532.91373);
    EXPECT_EQ(ansi.Root()->Prop(u"ReportOptions.Author"), u"Ivana Matić");
    EXPECT_EQ(ansi.Root()->Prop(u"ReportOptions.Description.Text"), u"Računi za školsku godinu");
    EXPECT_EQ(ansi.FindObject(QStringLiteral("Memo1"))->Prop(u"Hint"), u"Iznos računa");
    // A changed number follows the file.
    slash.FindObject(QStringLiteral("Memo1"))->SetTop(4.5);
    EXPECT_TRUE(reportbytes::save(slash).contains("Top=\"4/5\""));
}

TEST(ReportFixtures, BandsBindToTheDataSetsTheyNameInTheFilesCodePage) {
    TComponent owner;
    auto* racuni = new TfrxUserDataSet(&owner);
    racuni->SetName(QStringLiteral("frxRacuni"));
    racuni->SetUserName(QStringLiteral("Računi"));
    TfrxReport report;
    ASSERT_TRUE(load(report, "ansi-declaration.fr3"));
    ASSERT_EQ(report.DataSets().size(), 1u);
    EXPECT_EQ(report.DataSets()[0].DataSet, racuni);
    EXPECT_EQ(report.FindObject(QStringLiteral("MasterData1"))->DataSet(), racuni);
}

// The first report is cut off inside its summary band and a second one follows.
TEST(ReportFixtures, TwoReportsGluedIntoOneFileAreRefusedWithOneError) {
    TfrxReport report;
    EXPECT_FALSE(
        reportbytes::load(report, testfiles::readAll(testfiles::fixture(QStringLiteral("glued.fr3")))));
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_TRUE(report.Errors()[0].startsWith(u"Invalid report file:")) << report.Errors()[0].toStdString();
    EXPECT_EQ(report.PagesCount(), 1);
}
