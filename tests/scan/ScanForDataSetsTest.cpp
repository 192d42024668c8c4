/*
 * Tests ScanForDataSets, which reads report bytes from a stream and adds a TDesignerTables entry
 * for each table it finds, with the fields the report references for it. The Scanner fixture gives
 * each test an owner that already has three named children, so some scanned names clash with
 * existing components. scan() runs the scanner over a private copy of the bytes. names() and
 * fieldsOf() then read back the registry in the order things were added. Each test either starts
 * from an empty registry or clears it between cases, because the fixture's registry is shared
 * across a test's cases.
 */
#include "scan/ScanForDataSets.h"
#include "Fr3Fixture.h"
#include "data/DesignerTables.h"
#include "report/Exception.h"
#include "report/Report.h"
#include "text/CodePage.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

struct Scanner : ::testing::Test {
    TComponent owner; // stands in for the data module
    TDesignerTables tables;
    // The three children take names that NamingErrorStopsTheScanKeepingWhatWasAdded scans for, so
    // each of those names clashes with an existing component, and
    // TemporaryReportLeavesNothingBehind counts them.
    Scanner() {
        for (const char* n : {"MainDesigner", "Report", "aiTablice"})
            (new TComponent(&owner))->SetName(n);
    }
    // Empties the registry in the destructor body, so it is emptied before either member is
    // destroyed.
    ~Scanner() override { tables.Clear(); }

    void scan(const QByteArray& bytes, qint64 startAt = 0) {
        // QBuffer needs a non-const QByteArray pointer, so the const input is copied; startAt lets
        // a test hand over a stream positioned mid-file.
        QByteArray copy = bytes;
        QBuffer stream(&copy);
        stream.open(QIODevice::ReadOnly);
        stream.seek(startAt);
        ScanForDataSets(stream, tables, &owner);
        // The scanner must leave the stream at its end; this check is never reached when
        // ScanForDataSets throws, which the naming-error test relies on.
        EXPECT_TRUE(stream.atEnd());
    }
    QStringList names() const {
        QStringList out;
        // Entries come out in registry order, so the tests can assert the order in which tables
        // were added.
        for (const auto& e : tables.Entries())
            out << e.Key->UserName();
        return out;
    }
    QStringList fieldsOf(const QString& table) const {
        TfrxUserDataSet* t = tables.frxUserDataSetByName(table);
        // A missing table gives a one-item marker list, so the comparison fails with the table's
        // name in the message instead of dereferencing null.
        if (!t) return {QStringLiteral("<no table %1>").arg(table)};
        // The registry item's field map and the data set's own list must hold the same names in
        // the same order.
        EXPECT_EQ(tables.Item(t)->Fields().keys(), t->Fields());
        return t->Fields();
    }
};

TEST_F(Scanner, ListedDataSetWithFieldsInFirstOccurrenceOrder) {
    Fr3Fixture f;
    f.dataSets = {"Customers"};
    f.reportPages = {
        QStringLiteral(
            "    <TfrxMasterData Name=\"MasterData1\" DataSet=\"Customers\" DataSetName=\"Customers\">\n") +
        Fr3Memo("Memo1", {"[Customers.\"City\"]"}) +
        Fr3Memo("Memo2", {"[Customers.\"Name\"] [Customers.\"City\"]"}) +
        Fr3Memo("Memo3", {"[Customers.\"Company Name\"]", "[customers.\"City\"]"}) +
        QStringLiteral("    </TfrxMasterData>\n")};
    // Memo3's lower-case customers reference lands on the same table, and City, seen three times,
    // is kept once at its first position, giving City, Name, Company Name.
    scan(f.bytes());
    EXPECT_EQ(names(), QStringList({"Customers"}));
    EXPECT_EQ(fieldsOf("Customers"), QStringList({"City", "Name", "Company Name"}));
}

// Tables come from the four sources in this order: the data-set list, the definition memo,
// DataSetName attributes, then Table."Field" references, wherever each occurs in the text.
TEST_F(Scanner, SourcesInOrder) {
    Fr3Fixture f;
    f.dataSets = {"Listed"};
    f.dataPageObjects = Fr3Memo("definicija", {"Declared.ExtraFields = Extra"});
    f.reportPages = {Fr3Memo("Memo1", {"[Referenced.\"Field\"]"}) +
                     Fr3Memo("Memo2", {"x"}, "DataSetName=\"Bound\"")};
    scan(f.bytes());
    EXPECT_EQ(names(), QStringList({"Listed", "Declared", "Bound", "Referenced"}));
    EXPECT_EQ(fieldsOf("Declared"), QStringList({"Extra"}));
    EXPECT_EQ(fieldsOf("Referenced"), QStringList({"Field"}));
    // Listed comes only from the data-set list, so it gets no fields.
    EXPECT_EQ(fieldsOf("Listed"), QStringList());
}

TEST_F(Scanner, DefinitionMemoOnlyOnTheDataPageOfAReportWithTwoPages) {
    // The first memo line ends in a comment and the second is no assignment; neither stops Orders
    // from being found.
    const QString memo = Fr3Memo("definicija", {"Orders.ExtraFields = Paid;Discount  # note", "bad line"});
    struct Case {
        const char* what;
        QString dataPage;
        QStringList pages;
        QStringList tables;
    } cases[] = {
        {"data page and a report page", memo, {QString()}, {"Orders"}},
        {"name in any ASCII case",
         Fr3Memo("DEFINICIJA", {"Orders.ExtraFields = Paid"}),
         {QString()},
         {"Orders"}},
        {"only the data page", memo, {}, {}},
        {"on a report page", QString(), {memo}, {}},
        {"not a memo view",
         QStringLiteral("    <TfrxLineView Name=\"definicija\" Text=\"Orders.ExtraFields = Paid\"/>\n"),
         {QString()},
         {}},
    };
    for (const auto& c : cases) {
        tables.Clear();
        Fr3Fixture f;
        // {QString()} is one empty report page and {} is none, so "only the data page" builds a
        // report with no report page at all.
        f.dataPageObjects = c.dataPage;
        f.reportPages = c.pages;
        scan(f.bytes());
        EXPECT_EQ(names(), c.tables) << c.what;
    }
}

TEST_F(Scanner, TextPassesOnTheHardCases) {
    Fr3Fixture f;
    f.reportPages = {
        Fr3Memo("M1", {"[Orders.\"Total]"}) + Fr3Memo("M2", {"[Orders.Total] [Orders.\"Šifra\"]"}) +
        Fr3Memo("M3", {"[Računi.\"Iznos\"]"}) + Fr3Memo("M4", {"x"}, "DataSetName=\"Order Lines\"") +
        Fr3Memo("M5", {"x"}, "DataSetName=\"Računi\"")};
    // Memo text is entity-escaped in the attribute; once decoded, M1's field runs to the quote
    // that closes Text, giving Total]. The unquoted reference and the field starting with Š are
    // not matched. From Računi the table pattern takes only uni. Neither DataSetName value
    // matches, one because of its space and one because of its č.
    scan(f.bytes());
    EXPECT_EQ(names(), QStringList({"Orders", "uni"}));
    EXPECT_EQ(fieldsOf("Orders"), QStringList({"Total]"}));
    EXPECT_EQ(fieldsOf("uni"), QStringList({"Iznos"}));
}

// A listed data set is a table when its name is a valid component name, letters beyond U+00FF
// included; the text passes only see the tail of such a name.
TEST_F(Scanner, ListedNameBeyondLatin1) {
    Fr3Fixture f;
    f.dataSets = {"Računi"};
    f.reportPages = {Fr3Memo("M1", {"[Računi.\"Iznos\"]"}, "DataSetName=\"Računi\"")};
    scan(f.bytes());
    // The listed name is added whole, while the reference yields a separate table uni; Računi
    // itself gets no fields.
    EXPECT_EQ(names(), QStringList({"Računi", "uni"}));
    EXPECT_EQ(fieldsOf("Računi"), QStringList());
    EXPECT_EQ(fieldsOf("uni"), QStringList({"Iznos"}));
}

// A listed name that is no valid component name (a space, say) keeps its name as the user
// name reports bind by, under a component name made from it; the text passes still see only
// what their patterns match.
TEST_F(Scanner, ListedNamesThatAreNoIdentifiers) {
    Fr3Fixture f;
    f.dataSets = {"Order Lines", "چاپ رسيد", "Order_Lines", "1 st", "order lines"};
    f.reportPages = {Fr3Memo("M1", {"[Order Lines.\"Qty\"]"}, "DataSetName=\"Order Lines\"")};
    scan(f.bytes());
    // The lower-case order lines finds the existing Order Lines instead of adding a table. Lines
    // comes from the field pass, which takes only the word before the dot.
    EXPECT_EQ(names(), QStringList({"Order Lines", "چاپ رسيد", "Order_Lines", "1 st", "Lines"}));
    QStringList componentNames;
    for (const auto& e : tables.Entries())
        componentNames << e.Key->Name();
    // Spaces become underscores and a leading digit gets an underscore in front; Order Lines ends
    // up as Order_Lines1 while Order_Lines, listed later, keeps its own name.
    EXPECT_EQ(componentNames, QStringList({"Order_Lines1", "چاپ_رسيد", "Order_Lines", "_1_st", "Lines"}));
    EXPECT_EQ(fieldsOf("Lines"), QStringList({"Qty"}));
    // Found again by user name, not made twice.
    scan(f.bytes());
    EXPECT_EQ(tables.Count(), 5);
}

// Non-ASCII letters come out as typed, whether the bytes are UTF-8 or old ANSI.
TEST_F(Scanner, DecodesUtf8AndAnsiBytes) {
    Fr3Fixture f;
    f.reportPages = {
        Fr3Memo("M1", {"[Kupci.\"Grüße\"] [Kupci.\"Émile\"] [Kupci.\"xĐy\"] [Kupci.\"Cijena čća\"]"})};
    // M2 is raw bytes, not UTF-8, inserted before the closing tag of the only report page.
    QByteArray bytes = f.bytes();
    // An ANSI (Windows-1250) reference in the same file: C8 = "Č", E6 = "ć".
    bytes.insert(bytes.indexOf("</TfrxReportPage>"),
                 "    <TfrxMemoView Name=\"M2\" Text=\"[Kupci.&#34;A\xC8\xE6&#34;]\"/>\n");
    scan(bytes);
    // The last expected field holds M2's letters given as UTF-8, so both encodings in one file
    // decode to the same text.
    EXPECT_EQ(fieldsOf("Kupci"),
              QStringList({"Grüße", "Émile", "xĐy", "Cijena čća", QString::fromUtf8("A\xC4\x8C\xC4\x87")}));
}

TEST_F(Scanner, NamingErrorStopsTheScanKeepingWhatWasAdded) {
    // A fixture is built in Fr3Fixture's member order: dataSets, dataPageObjects, reportPages,
    // rootAttributes.
    struct Case {
        const char* what;
        Fr3Fixture fixture;
        QString error;
        QStringList tables;
    } cases[] = {
        {"data-set list",
         {{"First", "MainDesigner", "Later"}, {}, {QString()}, {}},
         "A component named MainDesigner already exists",
         {"First"}},
        {"memo",
         {{"First"}, Fr3Memo("definicija", {"A.ExtraFields = x", "Report.ExtraFields = y"}), {QString()}, {}},
         "A component named Report already exists",
         {"First", "A"}},
        {"data-set pass",
         {{},
          {},
          {Fr3Memo("M1", {"[Before.\"x\"]"}, "DataSetName=\"Early\"") +
           Fr3Memo("M2", {"y"}, "DataSetName=\"report\"")},
          {}},
         "A component named report already exists",
         {"Early"}},
        {"field pass",
         {{}, {}, {Fr3Memo("M1", {"[A.\"x\"] [aiTablice.\"y\"] [B.\"z\"]"})}, {}},
         "A component named aiTablice already exists",
         {"A"}},
    };
    for (const auto& c : cases) {
        tables.Clear();
        // The throw skips scan()'s end-of-stream check; names() afterwards shows every table added
        // before the clash and none after.
        try {
            scan(c.fixture.bytes());
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EComponentError& e) {
            EXPECT_EQ(e.Message(), c.error) << c.what;
        }
        // In the data-set pass case, report clashes with the child named Report. Because of that
        // throw, the field pass never runs, so Before is not added.
        EXPECT_EQ(names(), c.tables) << c.what;
    }
}

TEST_F(Scanner, OnlyAddsAndReadsFromTheStart) {
    // Tables made by hand before any scan; a scan must keep them and their fields, and must add to
    // ORDERS when the report writes orders.
    auto* hand = tables.GetfrxUserDataSetByName("ByHand", &owner);
    TDesignerTables::AddFieldIfMissing(hand, tables.Item(hand), "Kept");
    auto* orders = tables.GetfrxUserDataSetByName("ORDERS", &owner);
    TDesignerTables::AddFieldIfMissing(orders, tables.Item(orders), "Old");
    Fr3Fixture f;
    f.reportPages = {Fr3Memo("M1", {"[orders.\"New\"] [orders.\"Old\"]"})};
    const QByteArray bytes = f.bytes();
    // Started midway, the scanner still reads the report from the start; the second, full scan
    // then must not add anything twice.
    scan(bytes, bytes.size() / 2); // any starting position
    scan(bytes);
    EXPECT_EQ(names(), QStringList({"ByHand", "ORDERS"}));
    EXPECT_EQ(fieldsOf("ByHand"), QStringList({"Kept"}));
    // Old stays first and New is appended once; fieldsOf finds ORDERS under another case.
    EXPECT_EQ(fieldsOf("Orders"), QStringList({"Old", "New"}));
}

TEST_F(Scanner, BytesThatAreNoReportStillGoThroughTheTextPasses) {
    scan(QByteArray("not a report at all, but [T.\"F\"] and DataSetName=\"D\"\x00\xFF", 52));
    // D comes before T because the data-set pass runs before the field pass.
    EXPECT_EQ(names(), QStringList({"D", "T"}));
    tables.Clear();
    // Empty input adds nothing and throws nothing.
    scan(QByteArray());
    EXPECT_TRUE(names().isEmpty());
}

// The temporary copy binds to the registry's datasets like any report, and is gone afterwards.
TEST_F(Scanner, TemporaryReportLeavesNothingBehind) {
    Fr3Fixture f;
    f.dataSets = {"Customers"};
    const auto datasetsBefore = frxDataSetList().size();
    scan(f.bytes());
    scan(f.bytes());
    // Across two scans the global data-set list grows by exactly one: the Customers table, made
    // once.
    EXPECT_EQ(frxDataSetList().size(), datasetsBefore + 1);
    // The fixture's three children plus the one Customers table.
    EXPECT_EQ(owner.ComponentCount(), 4);
}

// A data-set list in a code page no font names is read in the one the bytes read best in,
// the same one the loaded report reads its text in.
TEST_F(Scanner, ListedNamesInAnUnnamedCodePageReadAsTheReportReadsThem) {
    struct Case {
        int codePage;
        const char* name;
        const char* label;
    } cases[] = {
        {1251, "Начисления", "Итого к оплате по договору поставки"},
        {1256, "فاکتور", "با تشکر از خريد شما چاپ شد"},
        {936, "销售明细", "客户名称数量单价金额合计"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        tables.Clear();
        const QString name = QString::fromUtf8(c.name);
        const QByteArray listed = text::encodeCodePage(name, c.codePage);
        const QByteArray label = text::encodeCodePage(QString::fromUtf8(c.label), c.codePage);
        // The declaration says UTF-8, but the name and label are written in the case's code page,
        // and the label puts more text in that code page into the file.
        const QByteArray bytes =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.5\">\n  <Datasets>\n"
            "    <item DataSet=\"" +
            listed + "\" DataSetName=\"" + listed + "\"/>\n  </Datasets>\n" +
            "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
            "  <TfrxReportPage Name=\"Page1\">\n    <TfrxMemoView Name=\"M1\" Text=\"" +
            label + "\"/>\n  </TfrxReportPage>\n</TfrxReport>\n";
        scan(bytes);
        EXPECT_EQ(names(), QStringList({name}));
        TfrxReport report;
        QByteArray copy = bytes;
        QBuffer stream(&copy);
        stream.open(QIODevice::ReadOnly);
        // The same bytes loaded as a report must pick the case's code page and decode the listed
        // name and memo text to the originals, matching what the scanner named the table.
        report.LoadFromStream(stream);
        EXPECT_EQ(report.AnsiCodePage(), c.codePage);
        ASSERT_EQ(report.DataSets().size(), 1u);
        EXPECT_EQ(report.DataSets().front().DataSetName(), name);
        EXPECT_EQ(report.FindObject(QStringLiteral("M1"))->Prop(u"Text"), QString::fromUtf8(c.label));
    }
}

} // namespace
