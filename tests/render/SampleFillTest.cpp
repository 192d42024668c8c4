// What a report prints where the data does not say: report parameters, declared variables,
// and fields the designer's own scan does not find.
#include "RenderFixture.h"
#include "render/DataConfig.h"
#include "render/ReportParameters.h"
#include "render/SampleDataProvider.h"
#include "render/TableSchema.h"
#include "report/PropData.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rendertest;
using render::ReportParameters;

namespace {

// A report with declared variables (a category, one the host supplies, two computed).
QByteArray variablesReport(const QStringList& memos) {
    // Each memo text becomes an object M0, M1, … placed 20 px below the previous one, and the band
    // is sized to hold all of them.
    QStringList objects;
    for (int i = 0; i < memos.size(); ++i)
        objects << memo(QStringLiteral("M%1").arg(i), 0, 20 * i, 400, 18, memos.at(i));
    QByteArray bytes = makeReport(
        {band("TfrxMasterData", "MasterData1", 0, 20 * memos.size(), "DataSetName=\"T\"", objects)});
    // The item whose name starts with a space is the category. Title has no value. Net doubles
    // PRICE, Gross adds 1 to Net, and Heading builds on Title.
    bytes.replace("</TfrxReport>",
                  "<Variables><item Name=\" Document\"/><item Name=\"Title\"/>"
                  "<item Name=\"Net\" Value=\"&#60;T.&#34;PRICE&#34;&#62; * 2\"/>"
                  "<item Name=\"Gross\" Value=\"Net + 1\"/>"
                  "<item Name=\"Heading\" Value=\"'Nr. ' + Title\"/></Variables></TfrxReport>");
    return bytes;
}

TEST(ReportParameters, NamesThatAreNoFieldOrVariableGetGivenOrSampleValues) {
    MemoryData d;
    // Two records, so every memo prints twice. The first record has PRICE 10.
    d.add("T", {"N", "PRICE"}, {{1, 10}, {2, 20.5}});
    struct Case {
        const char* memo;
        QVariantMap given;
        const char* expected; // a pattern for the first record's text
        QStringList parametersWarned;
    } cases[] = {
        // Given values, also for a declared variable that has none and one that has its own.
        {"[Title]", {{"title", "Journal"}}, "^Journal$", {}},
        {"[Heading]", {{"Title", "Journal"}}, "^Nr\\. Journal$", {}},
        {"[Gross]", {{"Net", 5}}, "^6$", {}},
        // Declared variables are expressions over fields and other variables.
        {"[Gross]", {}, "^21$", {}},
        {"[Net] / [Gross]", {}, "^20 / 21$", {}},
        // No value: a sample of the kind the expression uses, said once per name.
        {"[Title]", {}, "^\\S.*$", {"Title"}},
        {"[Rate * 2] [Rate]", {}, "^[0-9.]+ [0-9.]+$", {"Rate"}},
        {"[FormatDateTime('yyyy', Period_)]", {}, "^20[0-9][0-9]$", {"Period_"}},
        {"[Visa] [Jo9Title]", {}, "^Visa .+ Jo9Title .+$", {"Visa", "Jo9Title"}},
        {"[Period]", {{"Period", QDate(2024, 1, 31)}}, "^31\\.01\\.2024$", {}},
        // A category's variable written with its category.
        {"[Document.Sign]", {{"Document.Sign", "I. Horvat"}}, "^I\\. Horvat$", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memo);
        render::RenderOptions options;
        // Parameters given through the options act like values supplied on the command line.
        options.parameters = c.given;
        const RenderRun r = run(variablesReport({QString::fromUtf8(c.memo)}), d, options);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const QStringList texts = textsOf(r.pages, "M0");
        // One text per record.
        ASSERT_EQ(texts.size(), 2);
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.expected)).match(texts.at(0)).hasMatch())
            << texts.at(0).toStdString();
        QStringList warned;
        // Every warning must be of the unknown-variable kind and mention --set. Its text is the
        // parameter's name, and the names are compared in order.
        for (const render::RenderWarning& w : r.warnings.list()) {
            EXPECT_EQ(w.cause, render::WarningCause::UnknownVariable) << w.toString().toStdString();
            EXPECT_TRUE(w.message.contains("--set")) << w.message.toStdString();
            warned << w.text;
        }
        EXPECT_EQ(warned, c.parametersWarned);
    }
    // The same sample on every record and in every run.
    const RenderRun a = run(variablesReport({"[Visa]"}), d), b = run(variablesReport({"[Visa]"}), d);
    EXPECT_EQ(textsOf(a.pages, "M0"), textsOf(b.pages, "M0"));
    // Both records show the same sample value.
    EXPECT_EQ(textsOf(a.pages, "M0").value(0), textsOf(a.pages, "M0").value(1));
    // Functions and system values stay what they are.
    const RenderRun f = run(variablesReport({"[Page#] [Trim]"}), d);
    // Page# resolves to 1, while Trim, written without arguments, is printed as written instead of
    // being given a sample.
    EXPECT_EQ(textsOf(f.pages, "M0").value(0), "1 [Trim]");
}

TEST(ReportParameters, ValuesFromTextAreTyped) {
    struct Case {
        const char* text;
        QVariant expected;
    } cases[] = {
        {"12", QVariant(qlonglong(12))},
        {"-3.5", QVariant(-3.5)},
        {"0", QVariant(qlonglong(0))},
        {"007", QVariant(QStringLiteral("007"))},
        {"1e5", QVariant(QStringLiteral("1e5"))},
        {"12,5", QVariant(QStringLiteral("12,5"))},
        {"2024-01-31", QVariant(QDate(2024, 1, 31))},
        {"2024-02-30", QVariant(QStringLiteral("2024-02-30"))},
        {"2024-01-31 10:20", QVariant(QDateTime(QDate(2024, 1, 31), QTime(10, 20)))},
        {"Monthly report", QVariant(QStringLiteral("Monthly report"))},
        {"", QVariant(QString())},
    };
    // Whole numbers become qlonglong unless they have a leading zero. Exponents and comma decimals
    // stay text. Only valid ISO dates become QDate, so 2024-02-30 stays a string. An empty text
    // gives an empty QString.
    for (const Case& c : cases) {
        const QVariant v = ReportParameters::valueFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(v.typeId(), c.expected.typeId()) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }
    // The split is at the first '=', so the value may itself contain '='.
    const auto a = ReportParameters::parseAssignment("Title=a=b");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->first, "Title");
    EXPECT_EQ(a->second, QVariant(QStringLiteral("a=b")));
    EXPECT_EQ(ReportParameters::parseAssignment("Rate=")->second, QVariant(QString()));
    // An empty name or a missing '=' yields no assignment.
    EXPECT_FALSE(ReportParameters::parseAssignment("=1"));
    EXPECT_FALSE(ReportParameters::parseAssignment("Title"));
}

TEST(DataConfig, VariablesAreReadTypedAndWrittenBack) {
    QString error;
    // JSON numbers keep their kind (1.5 double, 2 qlonglong), booleans stay bool, and date-like
    // strings become QDate, while "007" stays a string.
    const std::optional<render::DataConfig> c = render::DataConfig::fromJson(
        R"({"variables": {"Title": "Journal", "Period": "2024-01-31", "Rate": 1.5, "Copies": 2,
                          "Draft": true, "Code": "007"}})",
        "/", &error);
    ASSERT_TRUE(c) << error.toStdString();
    const QVariantMap v = c->parameterValues();
    EXPECT_EQ(v.value("Title"), QVariant(QStringLiteral("Journal")));
    EXPECT_EQ(v.value("Period"), QVariant(QDate(2024, 1, 31)));
    EXPECT_EQ(v.value("Rate"), QVariant(1.5));
    EXPECT_EQ(v.value("Copies"), QVariant(qlonglong(2)));
    EXPECT_EQ(v.value("Draft"), QVariant(true));
    EXPECT_EQ(v.value("Code"), QVariant(QStringLiteral("007")));
    // Writing the config back with toJson and reading it again gives the same variables.
    const std::optional<render::DataConfig> again = render::DataConfig::fromJson(c->toJson(), "/", &error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->variables, c->variables);
    // Rejected: variables that are not an object, and any value that is an array or null.
    for (const char* bad :
         {R"({"variables": [1]})", R"({"variables": {"A": [1]}})", R"({"variables": {"A": null}})"})
        EXPECT_FALSE(render::DataConfig::fromJson(bad, "/", &error)) << bad;
}

// Table and field names in any letters, table names with spaces: sample rows reach them.
// A rich text object: its RTF document inside PropData, as the property "RichEdit".
QString richText(const QString& name, const QByteArray& text) {
    // A minimal RTF document with a single paragraph holding the given text.
    const QByteArray rtf = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard\fs20 )" + text + R"(\par})";
    QByteArray propData = QByteArray("\x08RichEdit\x0A", 10);
    // The RTF length follows as four bytes, lowest first. A 300-byte document, for example, gives
    // 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        propData += static_cast<char>((rtf.size() >> shift) & 0xFF);
    // The document bytes are followed by a terminating zero byte.
    propData += rtf + '\0';
    return QStringLiteral("<TfrxRichView Name=\"%1\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"30\" "
                          "PropData=\"%2\"/>")
        .arg(name, QString::fromLatin1(TfrxPropData::ToHex(propData)));
}

TEST(ExpressionFields, SampleDataFillsFieldsInAnyScript) {
    // A table name that contains a space and is written in non-Latin script.
    const QString persianTable = QString::fromUtf8("فروش کالا");
    const QString page =
        band("TfrxMasterData", "MasterData1", 0, 60, "DataSetName=\"" + persianTable + "\"",
             {memo("Fa", 0, 0, 300, 18,
                   "[" + persianTable + QString::fromUtf8(".\"مبلغ\"] [<") + persianTable +
                       QString::fromUtf8(".\"شرح کالا\">]")),
              memo("Ru", 0, 20, 300, 18, QString::fromUtf8("[Журнал.\"Период\"]")),
              memo("Zh", 0, 40, 300, 18, QString::fromUtf8("[订单.\"客户名称\"]"))}) +
        band("TfrxReportTitle", "Title", 0, 40, {}, {richText("Rich", "[Invoice.\"INV_TEXT\"]")});
    const auto r = load(makeReport({page}));
    // reportTables collects every table and field named in the report's expressions.
    const QList<render::TableSchema> tables = render::reportTables(*r);
    // Returns an empty list for a table the scan did not find.
    auto fieldsOf = [&](const QString& table) {
        for (const render::TableSchema& t : tables)
            if (t.name == table) return t.fields;
        return QStringList();
    };
    // Fields appear in order of first use, from both the bracket form and the angle-bracket form,
    // including a field name that contains a space.
    EXPECT_EQ(fieldsOf(persianTable),
              (QStringList{QString::fromUtf8("مبلغ"), QString::fromUtf8("شرح کالا")}));
    EXPECT_EQ(fieldsOf(QString::fromUtf8("Журнал")), QStringList{QString::fromUtf8("Период")});
    EXPECT_EQ(fieldsOf(QString::fromUtf8("订单")), QStringList{QString::fromUtf8("客户名称")});
    EXPECT_EQ(fieldsOf("Invoice"), QStringList{"INV_TEXT"}); // inside the rich text's document

    // Three sample records per table, so the data band prints three times.
    render::SampleDataProvider data(tables, 3);
    render::ReportEngine engine(*r, data);
    render::CollectingSink sink;
    ASSERT_TRUE(engine.run(sink)) << engine.errorString().toStdString();
    EXPECT_TRUE(engine.warnings().isEmpty()) << engine.warnings().list().value(0).toString().toStdString();
    // The title prints once, and no '[' remains, which shows the expression inside the RTF was
    // filled.
    ASSERT_EQ(textsOf(sink.pages, "Rich").size(), 1);
    EXPECT_FALSE(textsOf(sink.pages, "Rich").front().contains(u'['));
    // Every object prints three texts that are neither empty nor left with an unresolved bracket.
    for (const char* object : {"Fa", "Ru", "Zh"}) {
        const QStringList texts = textsOf(sink.pages, object);
        ASSERT_EQ(texts.size(), 3) << object;
        for (const QString& t : texts)
            EXPECT_FALSE(t.contains(u'[') || t.trimmed().isEmpty()) << object << " " << t.toStdString();
    }
}

} // namespace
