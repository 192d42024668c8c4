/*
 * Tests the TfrxReport object model against small inline templates. It covers binding data-set
 * entries to TfrxUserDataSet components and dropping them when those are destroyed, FindObject's
 * search, memo lines, and number and boolean parsing. It also checks that edits are written back
 * in each file's own conventions while untouched bytes stay as read. unicodeTemplate builds a 4.x
 * file around PropData hex that propDataHex produces from a list of entries, and ScopedDataSets
 * keeps the data sets under one owner declared before each report.
 */
#include "../support/ReportBytes.h"
#include "report/PropData.h"
#include "report/Report.h"

#include <gtest/gtest.h>

namespace {

using reportbytes::load;
using reportbytes::save;

// Writes the entries into an empty PropData stream, using code page 1250 when ansi is set, then
// hex-encodes the result for the PropData attribute.
QByteArray propDataHex(const std::vector<TfrxPropData::Entry>& list, bool ansi) {
    return TfrxPropData::ToHex(*TfrxPropData::WriteDataSets(TfrxPropData::EmptyLists(), list, ansi, 1250));
}

// A 4.x Unicode-build template with a data-set list in PropData, a bound band and memos.
QByteArray unicodeTemplate(const QByteArray& propData) {
    // Two objects share the name definicija in different cases: one on the data page, one inside
    // the band. The band has a comma-decimal Height, an exponent Top and the upper-case
    // DataSetName CUSTOMERS.
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
           "<TfrxReport Version=\"4.15.6\" ScriptText.Text=\"begin&#13;&#10;end.\" PropData=\"" +
           propData +
           "\">\n"
           "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\">\n"
           "    <TfrxMemoView Name=\"definicija\" Text=\"Orders.ExtraFields = Total\"/>\n"
           "  </TfrxDataPage>\n"
           "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">\n"
           "    <TfrxMasterData Name=\"MasterData1\" Height=\"18,89765\" Top=\"1.5E-5\" DataSet=\"frxDB\" "
           "DataSetName=\"CUSTOMERS\">\n"
           "      <TfrxMemoView Name=\"Memo1\" Font.Name=\"Arial\" Text=\"[Customers.&#34;City&#34;]\"/>\n"
           "      <TfrxMemoView Name=\"DEFINICIJA\" Text=\"second\"/>\n"
           "    </TfrxMasterData>\n"
           "  </TfrxReportPage>\n"
           "</TfrxReport>\n";
}

struct ScopedDataSets {
    TComponent owner;
    // Creates a data set under the shared owner and sets only its Name.
    TfrxUserDataSet* add(const QString& name) {
        auto* ds = new TfrxUserDataSet(&owner);
        ds->SetName(name);
        return ds;
    }
};

} // namespace

TEST(ReportModel, DataSetsBindByUserNameCaseInsensitivelyAndUnboundEntriesKeepTheirName) {
    ScopedDataSets sets;
    TfrxUserDataSet* customers = sets.add(QStringLiteral("Customers"));
    TfrxReport report;
    // The first entry names frxDB with the user name customers in lower case. The second has no
    // component name and a user name that no data set carries.
    ASSERT_TRUE(load(report, unicodeTemplate(propDataHex({{"frxDB", "customers"}, {"", "Missing"}}, false))))
        << report.Errors().join(u'\n').toStdString();
    ASSERT_EQ(report.DataSets().size(), 2u);
    EXPECT_EQ(report.DataSets()[0].DataSet, customers);
    // The bound entry reports the data set's own casing, Customers, rather than the stored
    // customers.
    EXPECT_EQ(report.DataSets()[0].DataSetName(), u"Customers");
    EXPECT_EQ(report.DataSets()[1].DataSet, nullptr);
    EXPECT_EQ(report.DataSets()[1].DataSetName(), u"Missing");
    // The lower-case search still finds MasterData1, and the band is bound to the same data set as
    // the list entry.
    TfrxComponent* band = report.FindObject(QStringLiteral("masterdata1"));
    ASSERT_TRUE(dynamic_cast<TfrxDataBand*>(band));
    EXPECT_EQ(band->DataSet(), customers);
}

TEST(ReportModel, ADestroyedDataSetDropsOutButObjectsKeepTheirStoredName) {
    ScopedDataSets sets;
    TfrxUserDataSet* customers = sets.add(QStringLiteral("Customers"));
    const QByteArray original = unicodeTemplate(propDataHex({{"frxDB", "Customers"}, {"", "Other"}}, false));
    TfrxReport report;
    ASSERT_TRUE(load(report, original));
    // Copies outside the report (a clipboard's, an undo step's) lose the binding too.
    const std::unique_ptr<TfrxComponent> copy = report.FindObject(QStringLiteral("MasterData1"))->Clone();
    ASSERT_EQ(copy->DataSet(), customers);
    // Deleting the component directly must unbind both the clone and the band inside the report.
    delete customers;
    EXPECT_EQ(copy->DataSet(), nullptr);
    // The clone keeps the name stored on the band, CUSTOMERS.
    EXPECT_EQ(copy->DataSetName(), u"CUSTOMERS");
    // The report's list drops the destroyed entry, leaving only Other.
    ASSERT_EQ(report.DataSets().size(), 1u);
    EXPECT_EQ(report.DataSets()[0].DataSetName(), u"Other");
    TfrxComponent* band = report.FindObject(QStringLiteral("MasterData1"));
    EXPECT_EQ(band->DataSet(), nullptr);
    EXPECT_EQ(band->DataSetName(), u"CUSTOMERS");
    // The saved text still binds the band; only the list lost the entry.
    const QByteArray saved = save(report);
    EXPECT_TRUE(saved.contains("DataSet=\"frxDB\" DataSetName=\"CUSTOMERS\""));
    TfrxReport again;
    ASSERT_TRUE(load(again, saved));
    // The reloaded list holds only Other, as it was saved.
    ASSERT_EQ(again.DataSets().size(), 1u);
    EXPECT_EQ(again.DataSets()[0].DataSetName(), u"Other");
}

TEST(ReportModel, SharedOwnerDestructionAlsoUnbinds) {
    // The report and the datasets share an owner: removal notifications reach the report.
    TComponent owner;
    // The report and the data set are both created under owner. Deleting ds directly must empty
    // the report's list.
    auto* report = new TfrxReport(&owner);
    auto* ds = new TfrxUserDataSet(&owner);
    ds->SetName(QStringLiteral("Customers"));
    ASSERT_TRUE(load(*report, unicodeTemplate(propDataHex({{"", "Customers"}}, false))));
    ASSERT_EQ(report->DataSets().size(), 1u);
    delete ds;
    EXPECT_TRUE(report->DataSets().empty());
}

TEST(ReportModel, FindObjectIsDepthFirstAndFoldsAsciiCaseOnly) {
    TfrxReport report;
    // EmptyLists gives a PropData stream holding no data-set entries.
    ASSERT_TRUE(load(report, unicodeTemplate(TfrxPropData::ToHex(TfrxPropData::EmptyLists()))));
    ASSERT_EQ(report.PagesCount(), 2);
    // On page 0, the search for DEFINICIJA finds the lower-case definicija, because ASCII letters
    // are compared without case.
    TfrxComponent* onData = report.Pages(0)->FindObject(QStringLiteral("DEFINICIJA"));
    ASSERT_TRUE(onData);
    EXPECT_EQ(onData->Parent(), report.Pages(0));
    ASSERT_TRUE(dynamic_cast<TfrxMemoView*>(onData));
    EXPECT_EQ(dynamic_cast<TfrxMemoView*>(onData)->Memo(),
              QStringList{QStringLiteral("Orders.ExtraFields = Total")});
    // On page 1, the search for definicija finds DEFINICIJA inside the band, one level below the
    // page.
    TfrxComponent* onPage = report.Pages(1)->FindObject(QStringLiteral("definicija"));
    ASSERT_TRUE(onPage);
    EXPECT_EQ(onPage->Prop(u"Text"), u"second");
    EXPECT_EQ(report.Pages(1)->FindObject(QStringLiteral("nothing")), nullptr);

    // A page built in code, with a non-ASCII name: Č and č are not folded, so only the exact
    // spelling is found.
    auto page = std::make_unique<TfrxReportPage>();
    auto memo = std::make_unique<TfrxMemoView>();
    memo->SetName(QStringLiteral("Čvor"));
    page->AddObject(std::move(memo));
    EXPECT_TRUE(page->FindObject(QStringLiteral("Čvor")));
    EXPECT_FALSE(page->FindObject(QStringLiteral("čvor")));
}

TEST(ReportModel, MemoLinesFromEveryAttributeSpelling) {
    // Each case gives an attribute spelling and its raw value. CR, LF and CRLF each end a line,
    // and one trailing break adds no line, so two CRLFs after a give a and one empty line. An
    // empty value gives no lines, and entities are decoded.
    struct Case {
        const char* attribute;
        const char* raw;
        QStringList lines;
    } cases[] = {
        {"Text", "a&#13;&#10;b", {"a", "b"}},
        {"Memo.Text", "a&#13;b&#10;c", {"a", "b", "c"}},
        {"Memo.text", "[ORG_NAME]&#13;&#10;", {"[ORG_NAME]"}},
        {"Text", "a&#13;&#10;&#13;&#10;", {"a", ""}},
        {"Text", "", {}},
        {"Text", "&#60;x&#62; &#38; &#34;q&#34;", {"<x> & \"q\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        TfrxReport report;
        ASSERT_TRUE(
            load(report, QByteArray("<?xml version=\"1.0\"?>\n<TfrxReport>\n  <TfrxReportPage Name=\"P\">\n"
                                    "    <TfrxMemoView Name=\"M\" ") +
                             c.attribute + "=\"" + c.raw + "\"/>\n  </TfrxReportPage>\n</TfrxReport>\n"));
        auto* memo = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("M")));
        ASSERT_TRUE(memo);
        EXPECT_EQ(memo->Memo(), c.lines);
    }
}

TEST(ReportModel, NumbersAndBooleansAsFilesWriteThem) {
    // A bare component is enough to parse properties without any report.
    TfrxComponent c;
    struct Case {
        const char* raw;
        double value;
    } numbers[] = {{"91,22572667", 91.22572667},
                   {"18.89765", 18.89765},
                   {"1.46500000000049E-5", 1.46500000000049e-5},
                   {"1,46500000000049E-5", 1.46500000000049e-5},
                   {"-13,3333330154419", -13.3333330154419},
                   {"-38/23624", -38.23624}, // Persian systems write a slash
                   {"0", 0}};
    // Comma, dot and slash all read as the decimal separator, in plain and exponent forms alike.
    for (const Case& n : numbers) {
        c.SetProp(QStringLiteral("Top"), QString::fromLatin1(n.raw));
        EXPECT_DOUBLE_EQ(c.Top(), n.value) << n.raw;
    }
    // Text that does not parse gives the default passed to PropDouble, here 7.
    c.SetProp(QStringLiteral("Top"), QStringLiteral("abc"));
    EXPECT_EQ(c.PropDouble(u"Top", 7), 7);
    // PropBool finds the property under the lower-case name visible, and accepts True in any case
    // as well as 1.
    for (const char* t : {"True", "true", "TRUE", "1"}) {
        c.SetProp(QStringLiteral("Visible"), QString::fromLatin1(t));
        EXPECT_TRUE(c.PropBool(u"visible")) << t;
    }
    for (const char* f : {"False", "false", "0"}) {
        c.SetProp(QStringLiteral("Visible"), QString::fromLatin1(f));
        EXPECT_FALSE(c.PropBool(u"Visible", true)) << f;
    }
    // An absent property gives the default passed in.
    EXPECT_TRUE(c.PropBool(u"Absent", true));
}

TEST(ReportModel, ChangedValuesFollowTheFilesConventionAndTheRestStaysByteForByte) {
    // A 4.x ANSI-build file: short declaration, cp1250 bytes in a non-memo string.
    const QByteArray original = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<TfrxReport Version=\"4.9.35\">\n"
                                "  <TfrxDataPage Name=\"Data\"/>\n"
                                "  <TfrxReportPage Name=\"Page1\" Font.Name=\"\xE8\" Left=\"1,5\">\n"
                                "    <TfrxMemoView Name=\"M\" Font.Name=\"Arial\" Text=\"x\" Tag=\"\x9F\"/>\n"
                                "    <TfrxMemoView Name=\"N\" Text=\"unchanged\"/>\n"
                                "  </TfrxReportPage>\n"
                                "</TfrxReport>\n";
    TfrxReport report;
    ASSERT_TRUE(load(report, original));
    // The stray bytes mark non-memo strings as ANSI, while memo text stays UTF-8.
    EXPECT_TRUE(report.AnsiStrings());
    EXPECT_FALSE(report.AnsiMemos());
    // The page's one-byte Font.Name reads as č, which shows the cp1250 decoding.
    EXPECT_EQ(report.Pages(1)->Prop(u"Font.Name"), u"č");
    auto* memo = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("M")));
    // The memo text holds a character cp1250 lacks and characters that need XML escaping.
    memo->SetMemo({QStringLiteral("Račun \"1\" <a & b>"), QStringLiteral("中")});
    memo->SetProp(QStringLiteral("Font.Name"), QStringLiteral("Tahoma Č"));
    memo->SetProp(QStringLiteral("Hint"), QStringLiteral("中"));
    memo->SetLeft(2.25);
    const QByteArray saved = save(report);
    // In the rewritten element, Font.Name goes in cp1250 and the memo text in UTF-8, with entities
    // and CRLF between lines. Hint holds a character cp1250 lacks and is written as the same bytes
    // as that character in the memo. Tag keeps its byte, Left uses the comma, and the new Hint and
    // Left come after the existing attributes.
    EXPECT_TRUE(saved.contains("    <TfrxMemoView Name=\"M\" Font.Name=\"Tahoma \xC8\" "
                               "Text=\"Ra\xC4\x8Dun &#34;1&#34; &#60;a &#38; b&#62;&#13;&#10;\xE4\xB8\xAD\" "
                               "Tag=\"\x9F\" Hint=\"\xE4\xB8\xAD\" Left=\"2,25\"/>\n"))
        << saved.toStdString();
    // Everything else is as it was.
    QByteArray expected = original;
    // Only M's element differs. N and every other byte stay as read.
    expected.replace("<TfrxMemoView Name=\"M\" Font.Name=\"Arial\" Text=\"x\" Tag=\"\x9F\"/>",
                     "<TfrxMemoView Name=\"M\" Font.Name=\"Tahoma \xC8\" "
                     "Text=\"Ra\xC4\x8Dun &#34;1&#34; &#60;a &#38; b&#62;&#13;&#10;\xE4\xB8\xAD\" "
                     "Tag=\"\x9F\" Hint=\"\xE4\xB8\xAD\" Left=\"2,25\"/>");
    EXPECT_EQ(saved, expected);
}

TEST(ReportModel, ChangedNumbersUseTheFilesDecimalSeparator) {
    // For each separator, Left 1x5 reads as 1.5, and SetTop(2.25) is written as 2, the separator,
    // then 25.
    for (const char* sep : {",", "/", "."}) {
        const QByteArray original = QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                               "<TfrxReport Version=\"5.4.6\">\n"
                                               "  <TfrxDataPage Name=\"Data\"/>\n"
                                               "  <TfrxReportPage Name=\"Page1\">\n"
                                               "    <TfrxMemoView Name=\"M\" Left=\"1") +
                                    sep + "5\" Top=\"0\"/>\n  </TfrxReportPage>\n</TfrxReport>\n";
        TfrxReport report;
        ASSERT_TRUE(load(report, original));
        TfrxComponent* memo = report.FindObject(QStringLiteral("M"));
        EXPECT_DOUBLE_EQ(memo->Left(), 1.5) << sep;
        memo->SetTop(2.25);
        EXPECT_TRUE(save(report).contains(QByteArray("Top=\"2") + sep + "25\"")) << sep;
    }
}

TEST(ReportModel, OldFilesGetTheirMemoTextInTheCodePageToo) {
    // A 3.15 file with no data page and memo text stored in Memo.Text.
    const QByteArray original = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<TfrxReport Name=\"\" Version=\"3.15\">\n"
                                "  <TfrxReportPage Name=\"Page1\">\n"
                                "    <TfrxMemoView Name=\"M\" Memo.Text=\"x\"/>\n"
                                "  </TfrxReportPage>\n"
                                "</TfrxReport>\n";
    TfrxReport report;
    ASSERT_TRUE(load(report, original));
    ASSERT_TRUE(report.AnsiMemos());
    ASSERT_EQ(report.PagesCount(), 2); // the data page this version lacks
    EXPECT_TRUE(dynamic_cast<TfrxDataPage*>(report.Pages(0)));
    // Saving unchanged reproduces the file without adding the data page the model holds.
    EXPECT_EQ(save(report), original);
    auto* memo = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("M")));
    // Setting the text of an existing memo writes into its Memo.Text attribute, in code-page
    // bytes.
    memo->SetText(QStringLiteral("š"));
    auto added = std::make_unique<TfrxMemoView>();
    added->SetName(QStringLiteral("New"));
    added->SetMemo({QStringLiteral("ž")});
    // A memo added to such a file also uses Memo.Text and the code page. It is written as the
    // page's last child, before the end tag.
    report.Pages(1)->AddObject(std::move(added));
    const QByteArray saved = save(report);
    EXPECT_TRUE(saved.contains("    <TfrxMemoView Name=\"M\" Memo.Text=\"\x9A\"/>\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("    <TfrxMemoView Name=\"New\" Memo.Text=\"\x9E\"/>\n  </TfrxReportPage>"))
        << saved.toStdString();
    // Even after the edits, the data page is still not written.
    EXPECT_FALSE(saved.contains("TfrxDataPage"));
}

TEST(ReportModel, StructureEditsAreWrittenInTheFilesLayout) {
    // The file uses CRLF line ends and two-space indentation per level.
    const QByteArray original = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                                "<TfrxReport Version=\"5.4.6\">\r\n"
                                "  <TfrxDataPage Name=\"Data\"/>\r\n"
                                "  <TfrxReportPage Name=\"Page1\">\r\n"
                                "    <TfrxMasterData Name=\"B\"/>\r\n"
                                "    <TfrxPageHeader Name=\"H\">\r\n"
                                "      <TfrxMemoView Name=\"M\" Text=\"x\"/>\r\n"
                                "    </TfrxPageHeader>\r\n"
                                "  </TfrxReportPage>\r\n"
                                "</TfrxReport>\r\n";
    TfrxReport report;
    ASSERT_TRUE(load(report, original));
    TfrxComponent* page = report.Pages(1);
    TfrxComponent* header = report.FindObject(QStringLiteral("H"));
    TfrxComponent* band = report.FindObject(QStringLiteral("B"));
    // TakeObject(0) removes M from H and AddObject appends it to B. MoveObject(1, 0) then places H
    // before B on the page.
    band->AddObject(header->TakeObject(0));
    page->MoveObject(1, 0);
    // H, now empty, is written as a self-closing element, and B gets start and end tags. Line ends
    // and indentation match the file's.
    EXPECT_EQ(save(report), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                                       "<TfrxReport Version=\"5.4.6\">\r\n"
                                       "  <TfrxDataPage Name=\"Data\"/>\r\n"
                                       "  <TfrxReportPage Name=\"Page1\">\r\n"
                                       "    <TfrxPageHeader Name=\"H\"/>\r\n"
                                       "    <TfrxMasterData Name=\"B\">\r\n"
                                       "      <TfrxMemoView Name=\"M\" Text=\"x\"/>\r\n"
                                       "    </TfrxMasterData>\r\n"
                                       "  </TfrxReportPage>\r\n"
                                       "</TfrxReport>\r\n"));
}

TEST(ReportModel, TheDataSetListIsWrittenWhereTheFileKeepsIt) {
    ScopedDataSets sets;
    TfrxUserDataSet* orders = sets.add(QStringLiteral("Orders"));
    struct Case {
        const char* name;
        QByteArray file;
        const char* expectInText; // what the rewritten list looks like, when readable
    } cases[] = {
        {"5.x Datasets element",
         "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport Version=\"5.2.3\">\n"
         "  <Datasets>\n    <item DataSet=\"a\" DataSetName=\"First\"/>\n  </Datasets>\n"
         "  <TfrxDataPage Name=\"Data\"/>\n</TfrxReport>\n",
         "  <Datasets>\n    <item DataSet=\"a\" DataSetName=\"First\"/>\n"
         "    <item DataSet=\"Orders\" DataSetName=\"Orders\"/>\n  </Datasets>\n"},
        {"4.x list of strings", unicodeTemplate(propDataHex({{"a", "First"}}, false)), nullptr},
        {"collection", {}, nullptr},
    };
    // The collection layout of old files, with a lone trailing zero.
    cases[2].file =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Propdata=\"" +
        TfrxPropData::ToHex(QByteArray::fromHex("0844617461736574730E0107446174615365740D0B446174615365"
                                                "744E616D65060546697273740000095661726961626C65730D00")) +
        "\">\n</TfrxReport>\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        ASSERT_TRUE(load(report, c.file)) << report.Errors().join(u'\n').toStdString();
        ASSERT_EQ(report.DataSets().size(), 1u);
        EXPECT_EQ(report.DataSets()[0].DataSetName(), u"First");
        // AddDataSet appends Orders. Each layout must write it back to where the list came from.
        report.AddDataSet(orders);
        const QByteArray saved = save(report);
        // Only the 5.x element layout is checked as text. The two PropData layouts are checked by
        // reloading.
        if (c.expectInText) {
            EXPECT_TRUE(saved.contains(c.expectInText)) << saved.toStdString();
        }
        TfrxReport again;
        ASSERT_TRUE(load(again, saved)) << again.Errors().join(u'\n').toStdString();
        ASSERT_EQ(again.DataSets().size(), 2u);
        EXPECT_EQ(again.DataSets()[0].DataSetName(), u"First");
        EXPECT_EQ(again.DataSets()[1].DataSet, orders);
        // What else the stream held is still there.
        if (QByteArrayView(c.name) == "collection") {
            EXPECT_TRUE(saved.contains("Propdata=\"084461746173657473"));
            EXPECT_TRUE(saved.contains("095661726961626C65730D00\"")) << saved.toStdString();
        }
    }
}

TEST(ReportModel, ANewReportHasTheDesignerDefaults) {
    TfrxReport report;
    EXPECT_EQ(report.Version(), u"4.10.1");
    EXPECT_EQ(report.PagesCount(), 1);
    EXPECT_TRUE(dynamic_cast<TfrxDataPage*>(report.Pages(0)));
    TfrxComponent* root = report.Root();
    EXPECT_EQ(root->Prop(u"ScriptLanguage"), u"PascalScript");
    EXPECT_EQ(frxSplitLines(root->Prop(u"ScriptText.Text")),
              (QStringList{QStringLiteral("begin"), QStringLiteral(""), QStringLiteral("end.")}));
    EXPECT_EQ(root->Prop(u"IniFile"), u"\\Software\\Orlinde");
    EXPECT_EQ(root->Prop(u"PreviewOptions.Buttons"), u"4095");
    EXPECT_EQ(root->Prop(u"PrintOptions.Printer"), u"Default");
    EXPECT_DOUBLE_EQ(root->PropDouble(u"ReportOptions.CreateDate"), 41239.4398138773);
    EXPECT_TRUE(root->HasProp(u"PropData"));
    // EnsureDesignPages adds a report page named Page1 with these paper and margin defaults.
    // Calling it a second time adds nothing.
    report.EnsureDesignPages();
    ASSERT_EQ(report.PagesCount(), 2);
    auto* page = dynamic_cast<TfrxReportPage*>(report.Pages(1));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Name(), u"Page1");
    EXPECT_EQ(page->PaperSize(), 9);
    EXPECT_EQ(page->PaperWidth(), 210);
    EXPECT_EQ(page->PaperHeight(), 297);
    EXPECT_EQ(page->LeftMargin(), 10);
    EXPECT_EQ(page->BottomMargin(), 10);
    EXPECT_EQ(page->Orientation(), report::PrinterOrientation::poPortrait);
    report.EnsureDesignPages();
    EXPECT_EQ(report.PagesCount(), 2);
    const QByteArray saved = save(report);
    // The saved root begins with Version, DotMatrixReport and IniFile, in this order.
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport "
                                 "Version=\"4.10.1\" DotMatrixReport=\"False\" "
                                 "IniFile=\"\\Software\\Orlinde\""))
        << saved.toStdString();
    EXPECT_TRUE(
        saved.contains("ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\" PropData=\""
                       "0844617461736574730100095661726961626C65730100055374796C650100\">\n"
                       "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
                       "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\""))
        << saved.toStdString();
    TfrxReport again;
    ASSERT_TRUE(load(again, saved));
    // A reload and save gives the same bytes back.
    EXPECT_EQ(save(again), saved);
}

TEST(ReportModel, InheritedObjectsGetTheirKindFromWhereTheySit) {
    TfrxReport report;
    // Every element is named inherited, so each object's kind must come from its position in the
    // tree alone.
    ASSERT_TRUE(load(report, "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                             "<inherited Version=\"5.4.6\">\n"
                             "  <inherited Name=\"Data\" Height=\"1000\"/>\n"
                             "  <inherited Name=\"Page1\" PaperWidth=\"210\">\n"
                             "    <inherited Name=\"MasterData1\" DataSetName=\"x\">\n"
                             "      <inherited Name=\"Memo1\" Text=\"a\"/>\n"
                             "    </inherited>\n"
                             "  </inherited>\n"
                             "</inherited>\n"));
    ASSERT_EQ(report.PagesCount(), 2);
    EXPECT_TRUE(dynamic_cast<TfrxDataPage*>(report.Pages(0)));
    EXPECT_TRUE(dynamic_cast<TfrxReportPage*>(report.Pages(1)));
    EXPECT_TRUE(dynamic_cast<TfrxDataBand*>(report.FindObject(QStringLiteral("MasterData1"))));
    TfrxComponent* memo = report.FindObject(QStringLiteral("Memo1"));
    ASSERT_TRUE(dynamic_cast<TfrxMemoView*>(memo));
    // ElementName keeps inherited, so the element is written back under the name it was read with.
    EXPECT_EQ(memo->ElementName(), u"inherited");
}

TEST(ReportModel, ASingleQuotedValueStaysWellFormedWhenItsElementIsRewritten) {
    TfrxReport report;
    ASSERT_TRUE(load(report,
                     "<?xml version=\"1.0\"?>\n<TfrxReport>\n  <TfrxReportPage Name='P' Hint='say \"hi\"'/>\n"
                     "</TfrxReport>\n"));
    // A single-quoted value may hold double quotes, which read back as written.
    EXPECT_EQ(report.Pages(1)->Prop(u"Hint"), u"say \"hi\"");
    // Changing Left rewrites the element. Every value is then double-quoted, the inner quotes
    // become entities, and the new Left goes last.
    report.Pages(1)->SetLeft(1);
    const QByteArray saved = save(report);
    EXPECT_TRUE(saved.contains("<TfrxReportPage Name=\"P\" Hint=\"say &#34;hi&#34;\" Left=\"1\"/>"))
        << saved.toStdString();
    TfrxReport again;
    ASSERT_TRUE(load(again, saved));
    EXPECT_EQ(again.Pages(1)->Prop(u"Hint"), u"say \"hi\"");
}

// Layouts the corpus does not show but that must still come back as they were read (the
// reader fuzz target found the first three).
TEST(ReportModel, UnusualLayoutsSaveAsTheyWereRead) {
    // Each case must save unchanged. They cover elements with no whitespace between them, an empty
    // element with its own end tag, a self-closing root, CRLF with no declaration, and a BOM with
    // spaced, single-quoted attributes and a trailing blank line. They also cover a tab and a raw
    // CRLF inside a value, a space before > in an end tag, and a memo written as Memo.text.
    const char* cases[] = {
        "<?xml version=\"1.0\"?>\n<TfrxReport><TfrxReportPage Name=\"P\"><TfrxMemoView "
        "Name=\"M\"/></TfrxReportPage></TfrxReport>",
        "<?xml version=\"1.0\"?>\n<TfrxReport>\n  <TfrxReportPage "
        "Name=\"P\"></TfrxReportPage>\n</TfrxReport>\n",
        "<?xml version=\"1.0\"?>\n<inherited Version=\"5.4.6\"/>\n",
        "<TfrxReport Version=\"4.15\">\r\n  <TfrxDataPage Name=\"Data\"/>\r\n</TfrxReport>\r\n",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<TfrxReport a = 'x'  b=\"y\"\t/>\n\n",
        "<?xml version=\"1.0\"?>\n<TfrxReport ScriptText.Text=\"begin\tx\r\nend.\">\n</TfrxReport >\n",
        "<?xml version=\"1.0\"?>\n<TfrxReport>\n<TfrxReportPage Name=\"P\">\n<TfrxMemoView Name=\"M\" "
        "Memo.text=\"a&#13;&#10;\"/>\n"
        "</TfrxReportPage>\n</TfrxReport>\n",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        TfrxReport report;
        ASSERT_TRUE(load(report, c)) << report.Errors().join(u'\n').toStdString();
        EXPECT_EQ(save(report), QByteArray(c));
    }
}
