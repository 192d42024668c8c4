#include "render/SampleEvaluator.h"
#include "RenderFixture.h"

#include <gtest/gtest.h>

using namespace rendertest;

namespace {

// Orders in no particular order, and variables that build on each other and on a field.
std::unique_ptr<TfrxReport> ordersReport() {
    QByteArray bytes = makeReport({band("TfrxMasterData", "MasterData1", 0, 20, "DataSetName=\"Orders\"",
                                        {memo("Amount", 0, 0, 100, 18, "[Orders.\"AMOUNT\"]")})});
    bytes.replace("<TfrxDataPage",
                  "<Variables><item Name=\" Taxes\"/><item Name=\"Rate\" Value=\"0.25\"/>"
                  "<item Name=\"Tax\" Value=\"&#60;Orders.&#34;AMOUNT&#34;&#62; * Rate\"/>"
                  "<item Name=\"Loop\" Value=\"Loop + 1\"/><item Name=\"Twice\" Value=\"Tax + Tax\"/>"
                  "</Variables>\n<TfrxDataPage");
    return load(bytes);
}

std::unique_ptr<render::DataProvider> orders() {
    auto d = std::make_unique<MemoryData>();
    d->add("Orders", {"ID", "REGION", "AMOUNT"}, {{7, "North", 120.5}, {3, "South", 80}});
    d->add("Empty", {"ID"}, {});
    return d;
}

} // namespace

// The editors' value: fields of the first record, the first page's system values, variables
// that chain (also through a field), aggregates over that one record, given and sample
// parameters; what cannot be read says why instead of a value.
TEST(SampleEvaluator, ExpressionsOverTheFirstRecord) {
    const std::unique_ptr<TfrxReport> report = ordersReport();
    render::SampleEvaluator sample(*report, orders(), {{QStringLiteral("Title"), QStringLiteral("Sales")}},
                                   {}, QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
    sample.setCurrentTable(QStringLiteral("Orders"));
    struct Case {
        const char* expression;
        QVariant value;
        const char* error; // part of the message, or null when it has a value
    } cases[] = {
        {"<Orders.\"ID\">", 7, nullptr},
        {"Orders.\"REGION\" + '!'", QStringLiteral("North!"), nullptr},
        {"REGION", QStringLiteral("North"), nullptr}, // the band's table
        {"Page# + TotalPages# + Line#", 3, nullptr},
        {"Date", QDate(2026, 3, 1), nullptr},
        {"Tax", 30.125, nullptr},
        {"Twice", 60.25, nullptr},
        {"SUM(<Orders.\"AMOUNT\">, MasterData1)", 120.5, nullptr},
        {"COUNT(MasterData1)", 1, nullptr},
        {"Title", QStringLiteral("Sales"), nullptr},
        {"<Empty.\"ID\">", QVariant(), nullptr},
        {"<Orders.\"NOPE\">", {}, "has no field NOPE"},
        {"<Nowhere.\"ID\">", {}, "no data source serves the table Nowhere"},
        {"Loop", {}, "refers to itself"},
        {"1 +", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const render::SampleEvaluator::Outcome out = sample.evaluate(QString::fromUtf8(c.expression));
        if (c.error) {
            EXPECT_FALSE(out.ok);
            EXPECT_TRUE(out.error.contains(QString::fromUtf8(c.error))) << out.error.toStdString();
            EXPECT_FALSE(out.error.isEmpty());
            continue;
        }
        ASSERT_TRUE(out.ok) << out.error.toStdString();
        if (c.value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(out.value.toDouble(), c.value.toDouble());
        else
            EXPECT_EQ(out.value, c.value) << out.value.toString().toStdString();
    }
    // A parameter nobody gave gets the run's sample value, not an error.
    EXPECT_TRUE(sample.evaluate(QStringLiteral("Period")).ok);
}

// A text object's text as printed: literal parts kept, each expression in its own format or
// the object's, the first failing expression named.
TEST(SampleEvaluator, TextsAsPrinted) {
    const std::unique_ptr<TfrxReport> report = ordersReport();
    render::SampleEvaluator sample(*report, orders());
    render::DisplayFormat twoDecimals;
    twoDecimals.kind = render::DisplayFormat::Kind::Numeric;
    twoDecimals.formatStr = QStringLiteral("%2.2f");
    struct Case {
        const char* text;
        const render::DisplayFormat* format;
        const char* printed; // null: no value
        const char* error;
    } cases[] = {
        {"Order [Orders.\"ID\"] of [Orders.\"REGION\"]", nullptr, "Order 7 of North", nullptr},
        {"[Orders.\"AMOUNT\"]", &twoDecimals, "120.50", nullptr},
        {"[Orders.\"AMOUNT\" #n%2.1f] EUR", nullptr, "120.5 EUR", nullptr},
        {"No expressions [here", nullptr, "No expressions [here", nullptr},
        {"[Orders.\"ID\"] and [Orders.\"X\"]", nullptr, nullptr,
         "[Orders.\"X\"]: the table Orders has no field X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const render::SampleEvaluator::Outcome out = sample.evaluateText(QString::fromUtf8(c.text), c.format);
        if (!c.printed) {
            EXPECT_FALSE(out.ok);
            EXPECT_EQ(out.error, QString::fromUtf8(c.error));
            continue;
        }
        ASSERT_TRUE(out.ok) << out.error.toStdString();
        EXPECT_EQ(out.text, QString::fromUtf8(c.printed));
    }
}
