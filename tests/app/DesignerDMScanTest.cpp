/*
 * Checks how TDesignerDM fills its table registry from reports. The load hook rebuilds the
 * registry from each loaded report alone, the aiSkeniranje action adds what the current report
 * references without removing anything, and start-up loads the first argument, then runs the
 * designer. FakePlatform records design runs, terminations, cursor changes and shown exceptions,
 * and hands out FakePrompts, which cancel every password question and collect the load errors
 * shown. Each LoadPath test writes fixture reports into a temporary directory, builds the data
 * module with create(), and reads the registry back through names() and fieldsOf().
 */
#include "../scan/Fr3Fixture.h"
#include "app/DesignerDM.h"
#include "app/DesignerPlatform.h"
#include "report/Exception.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The user the report's loads ask: cancels every password question, notes the errors shown.
struct FakePrompts : report::LoadPrompts {
    int passwordAsks = 0;
    QStringList shownErrors;
    // Returning nullopt is the user cancelling the question; the count lets a test see whether a
    // load asked at all.
    std::optional<QString> reportPassword(TfrxReport&) override {
        ++passwordAsks;
        return std::nullopt;
    }
    // Appends rather than replaces, so errors from several loads pile up until a test clears the
    // list.
    void showLoadErrors(TfrxReport&, const QStringList& errors) override { shownErrors << errors; }
};

struct FakePlatform : app::DesignerPlatform {
    // Mutable because reportPrompts() is const yet hands out a non-const pointer to these prompts.
    mutable FakePrompts prompts;
    // setScreenCursor both sets and logs the value, so a test can check the whole sequence, e.g.
    // {crHourGlass, 5} when a scan starts from cursor 5.
    int cursor = crDefault;
    std::vector<int> cursorChanges;
    QStringList exceptions;
    int designRuns = 0, terminates = 0;
    // Runs inside designReport, which create() reaches through DataModuleCreate, so it sees the
    // data module as it is when the designer opens.
    std::function<void(TfrxReport*)> onDesign;

    void designReport(TfrxReport* r) override {
        ++designRuns;
        if (onDesign) onDesign(r);
    }
    void terminate() override { ++terminates; }
    int screenCursor() const override { return cursor; }
    void setScreenCursor(int c) override {
        cursor = c;
        cursorChanges.push_back(c);
    }
    void showException(const QString& m) override { exceptions << m; }
    void showMessage(const QString&) override {}
    void showTablesEditor(TDesignerTables*, TComponent*) override {}
    report::LoadPrompts* reportPrompts() const override { return &prompts; }
};

// Counts UpdateDataTree calls; tests attach it with SetDesigner and detach it again before the
// fixture goes away.
struct FakeDesigner : IReportDesigner {
    int refreshes = 0;
    void UpdateDataTree() override { ++refreshes; }
};

// One declared data set, a memo on the data page listing Phone as an extra field, and a
// master-data band whose Memo1 references City; extraMemo goes inside that band.
QByteArray customersReport(const QString& extraMemo = {}) {
    Fr3Fixture f;
    f.dataSets = {"Customers"};
    f.dataPageObjects = Fr3Memo("definicija", {"Customers.ExtraFields = Phone"});
    f.reportPages = {QStringLiteral("    <TfrxMasterData Name=\"MasterData1\" DataSet=\"Customers\" "
                                    "DataSetName=\"Customers\">\n") +
                     Fr3Memo("Memo1", {"[Customers.\"City\"]"}) + extraMemo +
                     QStringLiteral("    </TfrxMasterData>\n")};
    return f.bytes();
}

// Declares no data set, so the Orders table can come only from the memo's reference.
QByteArray ordersReport() {
    Fr3Fixture f;
    f.reportPages = {Fr3Memo("Memo1", {"[Orders.\"Total\"]"}, "DataSetName=\"Orders\"")};
    return f.bytes();
}

struct LoadPath : ::testing::Test {
    QTemporaryDir dir;
    FakePlatform platform;
    FakeDesigner designer;
    // A reference into the prompts, so it shows every error any load displayed.
    QStringList& loadErrors = platform.prompts.shownErrors;
    std::unique_ptr<TDesignerDM> dm;

    // The data module goes first, while the platform and designer it points at still exist.
    ~LoadPath() override { dm.reset(); }
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // With a file argument, DataModuleCreate loads it and runs the designer before this returns;
    // calling again replaces the previous data module.
    void create(QStringList args = {}) {
        dm = std::make_unique<TDesignerDM>(&platform, std::move(args));
        dm->DataModuleCreate();
    }
    QStringList names() const {
        QStringList out;
        for (const auto& e : dm->tables->Entries())
            out << e.Key->UserName();
        return out;
    }
    // A missing table yields a marker list, so the comparison fails visibly instead of
    // dereferencing null.
    QStringList fieldsOf(const QString& t) const {
        TfrxUserDataSet* ds = dm->tables->frxUserDataSetByName(t);
        return ds ? ds->Fields() : QStringList{QStringLiteral("<no table>")};
    }
    TfrxCustomMemoView* memo(const QString& name) const {
        // Null when no object has that name or it is not a memo.
        return dynamic_cast<TfrxCustomMemoView*>(dm->Report->FindObject(name));
    }
};

TEST_F(LoadPath, StartUpLoadsAndScansTheFirstArgumentThenRunsTheDesigner) {
    const QString file = write("customers.fr3", customersReport());
    int tablesWhenDesigning = -1;
    platform.onDesign = [&](TfrxReport* r) {
        EXPECT_EQ(r, dm->Report);
        tablesWhenDesigning = dm->tables->Count();
    };
    // The second argument holds the Orders report; seeing only Customers afterwards shows it was
    // never loaded.
    create({file, write("ignored.fr3", ordersReport())});
    EXPECT_EQ(platform.designRuns, 1);
    EXPECT_EQ(platform.terminates, 1);
    EXPECT_EQ(tablesWhenDesigning, 1);
    EXPECT_EQ(names(), QStringList({"Customers"}));
    // The declared extra field comes first, then the field the memo references.
    EXPECT_EQ(fieldsOf("Customers"), QStringList({"Phone", "City"}));
    // The real load bound the report to the table the hook made.
    ASSERT_EQ(dm->Report->DataSets().size(), 1u);
    EXPECT_EQ(dm->Report->DataSets()[0].DataSet, dm->tables->frxUserDataSetByName("Customers"));
    EXPECT_TRUE(loadErrors.isEmpty());
    EXPECT_FALSE(dm->FScanningReport);
}

TEST_F(LoadPath, MissingOrNoArgumentOpensAnEmptyReport) {
    // Covers both no argument and a path that does not exist; designRuns is reset each round
    // because create() reuses the same platform.
    for (const QStringList& args : {QStringList(), QStringList{dir.filePath("missing.fr3")}}) {
        create(args);
        EXPECT_EQ(dm->tables->Count(), 0);
        EXPECT_EQ(platform.designRuns, 1);
        EXPECT_TRUE(loadErrors.isEmpty());
        platform.designRuns = 0;
    }
}

TEST_F(LoadPath, EveryLoadRebuildsTheRegistryFromThatReportAlone) {
    create();
    dm->Report->SetDesigner(&designer);
    dm->Report->LoadFromFile(write("a.fr3", customersReport()));
    EXPECT_EQ(names(), QStringList({"Customers"}));
    EXPECT_EQ(designer.refreshes, 1);
    // A table added by hand must vanish on the next load, since each load rebuilds the registry.
    dm->tables->GetfrxUserDataSetByName("ByHand", dm.get());
    dm->Report->LoadFromFile(write("b.fr3", ordersReport()));
    EXPECT_EQ(names(), QStringList({"Orders"}));
    EXPECT_EQ(fieldsOf("Orders"), QStringList({"Total"}));
    EXPECT_EQ(designer.refreshes, 2);
    EXPECT_EQ(dm->tables->frxUserDataSetByName("ByHand"), nullptr);
    dm->Report->SetDesigner(nullptr);
}

TEST_F(LoadPath, HookReturnsFalseRewindsAndIgnoresLoadsWhileScanning) {
    create();
    QByteArray bytes = customersReport();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    stream.seek(7);
    // Called directly: it returns false and rewinds the stream to 0, though it was left at 7,
    // after filling the registry.
    EXPECT_FALSE(dm->ReportLoadHook(dm->Report, stream));
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(names(), QStringList({"Customers"}));
    EXPECT_FALSE(dm->FScanningReport);

    // Re-entered during a scan: no clearing, no scanning, the stream untouched.
    dm->tables->GetfrxUserDataSetByName("Other", dm.get());
    // Set by hand to act as a load that happens during a scan.
    dm->FScanningReport = true;
    QByteArray orders = ordersReport();
    QBuffer second(&orders);
    second.open(QIODevice::ReadOnly);
    second.seek(3);
    EXPECT_FALSE(dm->ReportLoadHook(dm->Report, second));
    // The stream stays at 3, and Other survives, because nothing was cleared or scanned.
    EXPECT_EQ(second.pos(), 3);
    EXPECT_TRUE(dm->FScanningReport);
    EXPECT_EQ(names(), QStringList({"Customers", "Other"}));
    dm->FScanningReport = false;
}

TEST_F(LoadPath, NamingErrorInTheHookIsALoadErrorAndClearsTheFlag) {
    create();
    Fr3Fixture f;
    // aiTablice is one of the data module's reserved names, so naming a table after it fails after
    // Good was made.
    f.dataSets = {"Good", "aiTablice"};
    f.reportPages = {QString()};
    dm->Report->LoadFromFile(write("bad.fr3", f.bytes()));
    EXPECT_EQ(loadErrors, QStringList({"A component named aiTablice already exists"}));
    // The same error is both recorded on the report and shown through the prompts.
    EXPECT_EQ(dm->Report->Errors(), loadErrors);
    EXPECT_FALSE(dm->FScanningReport);
    EXPECT_EQ(names(), QStringList({"Good"}));
}

TEST_F(LoadPath, ScanAddsWithoutClearingAndRestoresTheCursor) {
    create({write("a.fr3", customersReport())});
    dm->Report->SetDesigner(&designer);
    auto* hand = dm->tables->GetfrxUserDataSetByName("ByHand", dm.get());
    // The new references exist only in memory, so the scan must read the current report, not the
    // file on disk.
    memo("Memo1")->SetMemo({"[Customers.\"City\"] [Orders.\"Total\"] [Customers.\"Email\"]"});
    platform.cursor = 5;
    dm->aiSkeniranje->Execute();
    EXPECT_TRUE(platform.exceptions.isEmpty());
    EXPECT_EQ(platform.cursorChanges, std::vector<int>({crHourGlass, 5}));
    EXPECT_EQ(designer.refreshes, 1);
    EXPECT_FALSE(dm->FScanningReport);
    // Orders is appended after ByHand; ByHand keeps its object, as the next check shows.
    EXPECT_EQ(names(), QStringList({"Customers", "ByHand", "Orders"}));
    EXPECT_EQ(dm->tables->frxUserDataSetByName("ByHand"), hand);
    EXPECT_EQ(fieldsOf("Customers"), QStringList({"Phone", "City", "Email"}));

    // A second run finds everything already present, so names and fields are unchanged.
    dm->aiSkeniranje->Execute(); // nothing new the second time
    EXPECT_EQ(names(), QStringList({"Customers", "ByHand", "Orders"}));
    EXPECT_EQ(fieldsOf("Customers"), QStringList({"Phone", "City", "Email"}));
    dm->Report->SetDesigner(nullptr);
}

// The copy the command scans is plain XML: compressed or encrypted storage must not hide
// the report's references from it.
TEST_F(LoadPath, ScanSeesTheReferencesOfCompressedAndProtectedReports) {
    // Round 0 stores the report compressed, round 1 behind a password; each round recreates the
    // data module.
    for (int protectedBy = 0; protectedBy < 2; ++protectedBy) {
        create({write("a.fr3", customersReport())});
        if (protectedBy == 0)
            dm->Report->SetCompressed(true);
        else
            dm->Report->SetPassword("secret");
        memo("Memo1")->SetMemo({"[Orders.\"Total\"]"});
        loadErrors.clear();
        platform.prompts.passwordAsks = 0;
        dm->aiSkeniranje->Execute();
        EXPECT_TRUE(platform.exceptions.isEmpty());
        EXPECT_EQ(fieldsOf("Orders"), QStringList({"Total"})) << protectedBy;
        // The temporary copy asks the report's user; its refusal is no error of the report.
        EXPECT_EQ(platform.prompts.passwordAsks, protectedBy) << protectedBy;
        EXPECT_TRUE(loadErrors.isEmpty()) << protectedBy;
    }
}

TEST_F(LoadPath, ScanFailureGoesToTheErrorDisplayAfterCleanUp) {
    create({write("a.fr3", customersReport())});
    // aiAbout is reserved: Orders, before it, is added; Later, after it, is not.
    memo("Memo1")->SetMemo({"[Orders.\"Total\"] [aiAbout.\"x\"] [Later.\"y\"]"});
    platform.cursor = 3;
    dm->aiSkeniranje->Execute();
    EXPECT_EQ(platform.exceptions, QStringList({"A component named aiAbout already exists"}));
    EXPECT_FALSE(dm->FScanningReport);
    // The cursor is back at its starting value, 3, despite the failure.
    EXPECT_EQ(platform.cursor, 3);
    EXPECT_EQ(names(), QStringList({"Customers", "Orders"}));
}

} // namespace
