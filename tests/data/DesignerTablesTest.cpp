/*
 * Tests the registry that maps names to user data sets. Lookups are case-insensitive with full
 * Unicode folding and keep creation order. A name that clashes with one of the owner's components,
 * or is not a valid component name, changes nothing at all. Each table has a designer data set
 * reached through Item, and AddFieldIfMissing writes a field to both halves. Clear destroys every
 * table and frees its name. A separate test walks the designer data set's row cursor.
 */
#include "data/DesignerTables.h"
#include "report/Exception.h"

#include <gtest/gtest.h>

namespace {

// The owner starts with three named children so that later tests can collide with one of them;
// every table the registry creates is also owned by it.
struct Registry : ::testing::Test {
    TComponent owner; // stands in for the data module
    TDesignerTables tables;
    Registry() {
        for (const char* n : {"MainDesigner", "Report", "alDesigner"})
            (new TComponent(&owner))->SetName(n);
    }
    // Clearing here removes this test's tables from the shared frxDataSetList, which other tests
    // measure before and after their own work.
    ~Registry() override { tables.Clear(); }
    // User names in the registry's enumeration order, used to check both order and contents.
    QStringList names() const {
        QStringList out;
        for (const auto& e : tables.Entries())
            out << e.Key->UserName();
        return out;
    }
};

TEST_F(Registry, LookupIsCaseInsensitiveAndKeepsFirstName) {
    EXPECT_EQ(tables.frxUserDataSetByName("Orders"), nullptr);
    // A missing name creates a table that keeps the spelling it was asked for; later lookups in
    // other cases return the same object.
    auto* created = tables.GetfrxUserDataSetByName("ORDERS", &owner);
    EXPECT_EQ(tables.frxUserDataSetByName("Orders"), created);
    EXPECT_EQ(tables.GetfrxUserDataSetByName("orders", &owner), created);
    EXPECT_EQ(created->Name(), "ORDERS");
    EXPECT_EQ(created->UserName(), "ORDERS");
    EXPECT_EQ(created->Owner(), &owner);
    // Unicode case folding, not just ASCII.
    auto* cvor = tables.GetfrxUserDataSetByName(QString::fromUtf8("ČVOR"), &owner);
    EXPECT_EQ(tables.frxUserDataSetByName(QString::fromUtf8("čvor")), cvor);
    // Full folding: one letter may fold to two.
    auto* strasse = tables.GetfrxUserDataSetByName(QString::fromUtf8("Straße"), &owner);
    EXPECT_EQ(tables.frxUserDataSetByName(QStringLiteral("STRASSE")), strasse);
    EXPECT_EQ(tables.frxUserDataSetByName(QString::fromUtf8("STRAẞE")), strasse);
    EXPECT_EQ(tables.frxUserDataSetByName(QStringLiteral("Strase")), nullptr);
    // Three tables exist (ORDERS, ČVOR, Straße), so none of the repeated lookups above created a
    // second one.
    EXPECT_EQ(tables.Count(), 3);
}

TEST_F(Registry, EnumeratesInCreationOrder) {
    for (const char* n : {"Zeta", "alpha", "Mid", "beta"})
        tables.GetfrxUserDataSetByName(n, &owner);
    // Enumeration follows creation, not sorting: "Zeta" stays ahead of "alpha".
    EXPECT_EQ(names(), QStringList({"Zeta", "alpha", "Mid", "beta"}));
}

// The clash check is case-insensitive ("report" collides with the owner's "Report"), and names
// with a leading digit or a space are rejected as invalid.
TEST_F(Registry, NamingErrorsLeaveRegistryUnchanged) {
    tables.GetfrxUserDataSetByName("Orders", &owner);
    const auto datasetsBefore = frxDataSetList().size();
    const auto componentsBefore = owner.ComponentCount();
    struct Case {
        QString name, error;
    } cases[] = {
        {"Report", "A component named Report already exists"},
        {"report", "A component named report already exists"},
        {"2024", "''2024'' is not a valid component name"},
        {"Order Lines", "''Order Lines'' is not a valid component name"},
    };
    for (const auto& c : cases) {
        try {
            tables.GetfrxUserDataSetByName(c.name, &owner);
            ADD_FAILURE() << "no error for " << c.name.toStdString();
        } catch (const EComponentError& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
        // After each rejected name, the registry, the global data set list and the owner's
        // component count are exactly as before the call.
        EXPECT_EQ(names(), QStringList({"Orders"}));
        EXPECT_EQ(frxDataSetList().size(), datasetsBefore);
        EXPECT_EQ(owner.ComponentCount(), componentsBefore);
    }
}

TEST_F(Registry, EmptyNameMakesAFindableTable) {
    // An empty name is accepted and stays empty in both Name and UserName, yet it can still be
    // looked up.
    auto* t = tables.GetfrxUserDataSetByName("", &owner);
    EXPECT_TRUE(t->Name().isEmpty());
    EXPECT_TRUE(t->UserName().isEmpty());
    EXPECT_EQ(tables.frxUserDataSetByName(""), t);
}

TEST_F(Registry, FieldsGoToBothHalvesOnce) {
    auto* t = tables.GetfrxUserDataSetByName("Orders", &owner);
    auto* d = tables.Item(t);
    EXPECT_TRUE(TDesignerTables::AddFieldIfMissing(t, d, "Name"));
    // Field names, unlike table names, compare case-sensitively, so "name" is a second field next
    // to "Name".
    EXPECT_TRUE(TDesignerTables::AddFieldIfMissing(t, d, "name"));
    EXPECT_FALSE(TDesignerTables::AddFieldIfMissing(t, d, "Name"));
    EXPECT_EQ(t->Fields(), QStringList({"Name", "name"}));
    EXPECT_EQ(d->Fields().keys(), QStringList({"Name", "name"}));
    EXPECT_EQ(d->Fields().item("Name"), varUString);
    // AddField throws on a duplicate instead of returning false, and the next line shows that
    // nothing was added before it threw.
    EXPECT_THROW(TDesignerTables::AddField(t, d, "Name"), EListError);
    EXPECT_EQ(t->Fields().size(), 2);
}

TEST_F(Registry, ItemOfAStrangerIsNotFound) {
    TfrxUserDataSet stranger;
    try {
        // A data set the registry did not create, and a null pointer, both raise EListError rather
        // than returning null.
        tables.Item(&stranger);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "Item not found");
    }
    EXPECT_THROW(tables.Item(nullptr), EListError);
}

TEST_F(Registry, ClearDestroysEveryTable) {
    const auto before = frxDataSetList().size();
    tables.GetfrxUserDataSetByName("A", &owner);
    tables.GetfrxUserDataSetByName("B", &owner);
    EXPECT_EQ(frxDataSetList().size(), before + 2);
    tables.Clear();
    EXPECT_EQ(tables.frxUserDataSetByName("A"), nullptr);
    EXPECT_EQ(frxDataSetList().size(), before);
    // The owner is back to its three original children, so Clear also takes each table out of the
    // owner.
    EXPECT_EQ(owner.ComponentCount(), 3);
    // Names are free again.
    EXPECT_NO_THROW(tables.GetfrxUserDataSetByName("A", &owner));
}

// The cursor reports Eof on an empty set. GetValue returns Null for an undeclared field with no
// value, but throws when a row holds a value whose field was never declared. Reading past the last
// row yields Null.
TEST(DesignerDataSet, RowCursor) {
    TDesignerDataSet d;
    EXPECT_TRUE(d.Eof());
    // Adding a row makes it current, so Eof turns false.
    data::DataRow* row = d.AddDataRow();
    EXPECT_FALSE(d.Eof());
    d.Fields().add("Total", varUString);
    row->insert("Total", "12");
    EXPECT_EQ(d.GetValue("Total").toString(), "12");
    EXPECT_TRUE(d.GetValue("Missing").isNull());
    row->insert("Ghost", "x"); // a value without a declared field
    EXPECT_THROW(d.GetValue("Ghost"), EListError);
    d.Next();
    EXPECT_TRUE(d.Eof());
    EXPECT_TRUE(d.GetValue("Total").isNull()); // past the end reads as Null, not garbage
    d.Prior();
    d.First();
    // Prior from past the end and then First leaves the cursor on row 0.
    EXPECT_EQ(d.CurrentRow, 0);
}

} // namespace
