/*
 * Tests the ExtraFields memo parsing. SplitDelimitedText splits a field list on semicolons, with
 * quote handling. ScanForExtraFields turns each memo line into a (table, field) callback call.
 * MakeScannerAddField gives a callback that finds or creates the table in a TDesignerTables
 * registry and adds the field. A naming error from that callback leaves ScanForExtraFields at
 * once, and the lines before it stay applied.
 */
#include "scan/ScanForExtraFields.h"
#include "data/DesignerTables.h"
#include "report/Exception.h"
#include "scan/DelimitedText.h"

#include <gtest/gtest.h>

namespace {

TEST(DelimitedText, StrictDelimiterAndQuotes) {
    struct Case {
        QString text;
        QStringList items;
    } cases[] = {
        {"Paid;Discount", {"Paid", "Discount"}},
        {"Paid; Discount ", {"Paid", " Discount "}},
        {"Paid;", {"Paid", ""}},
        {";Paid", {"", "Paid"}},
        {";", {"", ""}},
        {"a;;b", {"a", "", "b"}},
        {"\"A;B\";C", {"A;B", "C"}},
        {"\"say \"\"hi\"\"\";x", {"say \"hi\"", "x"}},
        {"\"A\"tail;C", {"A", "tail", "C"}},
        {"\"A\";", {"A", ""}},
        {"\"open;rest", {"open;rest"}},
        {"\"\"", {""}},
        {"a\"b\";c", {"a\"b\"", "c"}},
        {" \"A\"", {" \"A\""}},
        {"x", {"x"}},
    };
    // Nothing is trimmed and empty items are kept. A quote opens quoting only at the very start of
    // an item, and inside it a doubled quote is one quote. Text after a closing quote becomes its
    // own item, and an unclosed quote runs to the end.
    for (const auto& c : cases)
        EXPECT_EQ(SplitDelimitedText(c.text), c.items) << c.text.toStdString();
}

using Calls = std::vector<std::pair<QString, QString>>;

Calls parse(const QStringList& lines) {
    Calls calls;
    // Records every callback in call order, so each case compares the exact calls.
    ScanForExtraFields(lines, [&](const QString& t, const QString& f) { calls.emplace_back(t, f); });
    return calls;
}

TEST(ScanForExtraFields, LineRules) {
    struct Case {
        QString line;
        Calls calls;
    } cases[] = {
        {"Orders.ExtraFields = Paid;Discount   # Paid and Discount",
         {{"Orders", "Paid"}, {"Orders", "Discount"}}},
        {"Orders.ExtraFields = Paid;Discount", {{"Orders", "Paid"}, {"Orders", "Discount"}}},
        {"Orders.ExtraFields = Paid; Discount", {{"Orders", "Paid"}, {"Orders", " Discount"}}},
        {"Orders.ExtraFields = Paid;", {{"Orders", "Paid"}, {"Orders", ""}}},
        {"orders.extrafields=Paid", {{"orders", "Paid"}}},
        {"# Orders.ExtraFields = Paid", {}},
        {"Orders.ExtraFields = Pa#id", {{"Orders", "Pa"}}},
        {"Orders.ExtraFields =", {}},
        {"Orders.ExtraFields = # nothing but a comment", {}},
        {"Order Lines.ExtraFields = X", {}},
        {"Orders.ExtraFields = \"A;B\";C", {{"Orders", "A;B"}, {"Orders", "C"}}},
        {QString::fromUtf8("M\xC3\xBCller.ExtraFields = X"), {{QString::fromUtf8("M\xC3\xBCller"), "X"}}},
        {QString::fromUtf8("\xC3\x84rger.ExtraFields = X"), {}},
        {QString::fromUtf8("\xC4\x8Cvor.ExtraFields = X"), {}},
        {"\t  Orders.ExtraFields = Paid \t\x01", {{"Orders", "Paid"}}}, // trimmed at both ends
        {"Orders.ExtraFields = Paid  ;  ", {{"Orders", "Paid  "}, {"Orders", ""}}},
        {"", {}},
        {"just text", {}},
    };
    // A # cuts the line even mid-word, and the rest is trimmed at both ends but inner spaces stay.
    // An empty field list makes no call, while a trailing semicolon yields an empty field. Table
    // names with a space or with a leading letter beyond ASCII give no calls.
    for (const auto& c : cases)
        EXPECT_EQ(parse({c.line}), c.calls) << c.line.toStdString();
}

struct MemoIntoRegistry : ::testing::Test {
    TComponent owner;
    TDesignerTables tables;
    // A child named Report makes a table named Report clash.
    MemoIntoRegistry() { (new TComponent(&owner))->SetName("Report"); }
    ~MemoIntoRegistry() override { tables.Clear(); }
    QStringList fieldsOf(const QString& table) const {
        TfrxUserDataSet* t = tables.frxUserDataSetByName(table);
        return t ? t->Fields() : QStringList{QStringLiteral("<no table>")};
    }
};

TEST_F(MemoIntoRegistry, AddsOnceAndFindsTablesInAnyCase) {
    // Orders exists beforehand, so the lower-case line adds to it instead of making a second
    // table.
    tables.GetfrxUserDataSetByName("Orders", &owner);
    ScanForExtraFields(
        {"orders.extrafields=Paid", "Orders.ExtraFields = Paid;Discount", "Items.ExtraFields = A;a"},
        MakeScannerAddField(tables, &owner));
    ASSERT_EQ(tables.Count(), 2);
    EXPECT_EQ(tables.Entries()[0].Key->UserName(), "Orders");
    // The repeated Paid is added once, while A and a both stay on Items, so field names are
    // compared with case.
    EXPECT_EQ(fieldsOf("Orders"), QStringList({"Paid", "Discount"}));
    EXPECT_EQ(tables.Item(tables.frxUserDataSetByName("Orders"))->Fields().keys(),
              QStringList({"Paid", "Discount"}));
    EXPECT_EQ(fieldsOf("Items"), QStringList({"A", "a"}));
}

TEST_F(MemoIntoRegistry, NamingErrorStopsWithEarlierLinesApplied) {
    const QStringList memo = {"Orders.ExtraFields = Paid", "Report.ExtraFields = X", "Later.ExtraFields = Y"};
    try {
        ScanForExtraFields(memo, MakeScannerAddField(tables, &owner));
        FAIL() << "no naming error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "A component named Report already exists");
    }
    // Orders got Paid before the clash, and Later was never reached.
    EXPECT_EQ(fieldsOf("Orders"), QStringList({"Paid"}));
    EXPECT_EQ(tables.Count(), 1);

    try {
        ScanForExtraFields({"Items.ExtraFields = A", "1abc.ExtraFields = X"},
                           MakeScannerAddField(tables, &owner));
        FAIL() << "no naming error";
    } catch (const EComponentError& e) {
        // 1abc passes the line pattern but is no valid component name.
        EXPECT_EQ(e.Message(), "''1abc'' is not a valid component name");
    }
    EXPECT_EQ(fieldsOf("Items"), QStringList({"A"}));
    // Orders from the first call plus Items.
    EXPECT_EQ(tables.Count(), 2);
}

} // namespace
