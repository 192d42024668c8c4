// Forms of memo expressions that real templates use: aggregates over bracketed expressions and
// display formats written inside the brackets.
#include "RenderFixture.h"

#include <gtest/gtest.h>

using namespace rendertest;

namespace {

TEST(ExpressionForms, AggregatesOverBracketedExpressionsAndInlineFormats) {
    MemoryData d;
    d.add("Orders", {"AMOUNT", "QTY", "DAY"},
          {{1.25, 2, QDate(2024, 3, 9)}, {2.5, 3, QDate(2024, 3, 10)}, {10.0, 1, QDate(2024, 12, 31)}});
    struct Case {
        const char* memo;
        QStringList expected; // per record, or once in the footer
        bool inFooter;
    } cases[] = {
        {"[SUM([<Orders.\"AMOUNT\"> + <Orders.\"QTY\">], MasterData1)]", {"19.75"}, true},
        {"[SUM([<Orders.\"QTY\"> * 2])]", {"12"}, true},
        {"[<Orders.\"AMOUNT\"> #n%2.2f]", {"1.25", "2.50", "10.00"}, false},
        {"[<Orders.\"AMOUNT\"> * 1000 #n#,##0.00]", {"1,250.00", "2,500.00", "10,000.00"}, false},
        {"[<Orders.\"DAY\"> #ddd.mm.yyyy] [<Orders.\"QTY\"> > 1 #bno,yes]",
         {"09.03.2024 yes", "10.03.2024 yes", "31.12.2024 no"},
         false},
        // '#' inside a string and character codes stay what they are.
        {"['#n' + <Orders.\"QTY\">]", {"#n2", "#n3", "#n1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memo);
        const QString page =
            band("TfrxMasterData", "MasterData1", 0, 20, "DataSetName=\"Orders\"",
                 {c.inFooter ? QString() : memo("M", 0, 0, 300, 18, QString::fromUtf8(c.memo))}) +
            band("TfrxFooter", "Footer1", 40, 20, {},
                 {c.inFooter ? memo("M", 0, 0, 300, 18, QString::fromUtf8(c.memo)) : QString()});
        const RenderRun r = run(makeReport({page}), d);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.warnings.isEmpty()) << warningCauses(r.warnings).join(", ").toStdString();
        EXPECT_EQ(textsOf(r.pages, "M"), c.expected);
    }
}

} // namespace
