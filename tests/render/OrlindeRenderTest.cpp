/*
 * Runs the orlinde-render command-line tool end to end on a temporary invoice report and checks
 * its exit status, its messages on stderr or stdout, and the files it writes. Most tests go
 * through runTool, which runs the tool with the given arguments and returns its status and output
 * streams; one calls runOrlindeRender directly so it can watch progress. Each test gets a fresh
 * temporary folder from the fixture, with invoices.fr3 written there before the test starts. PDF
 * text is read back with pdfPages, which returns nothing when pdftotext is missing, and the test
 * is then skipped.
 */
#include "RenderFixture.h"
#include "RenderToolRun.h"
#include "render/tool/OrlindeRenderTool.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rendertest;
using namespace rendertool;

namespace {

// An invoice list: a title, a master band over Invoices with a detail band over Lines, a
// footer with the total, page numbers.
QByteArray invoiceReport() {
    // Price formats both of its values with %2.2f, so a line for invoice 1 at 10.5 prints "10.50
    // 1.00". Because the two-unit DetailFooter1 is taken as the detail's footer, Footer1 belongs
    // to the master band and COUNT(MasterData1) counts invoices.
    return makeReport(
        {band("TfrxReportTitle", "ReportTitle1", 0, 24, {}, {memo("Title", 0, 0, 300, 20, "Invoices")}) +
         band("TfrxMasterData", "MasterData1", 40, 20, "DataSetName=\"Invoices\"",
              {memo("Inv", 0, 0, 200, 18, "Invoice [Invoices.\"ID\"] for [Invoices.\"CUSTOMER\"]")}) +
         band("TfrxDetailData", "DetailData1", 70, 18, "DataSetName=\"Lines\"",
              {memo("Line", 20, 0, 100, 16, "line [Lines.\"INVOICE_ID\"]/[Lines.\"ITEM\"]"),
               // The display format applies to every value of its memo.
               memo("Price", 130, 0, 100, 16, "[Lines.\"PRICE\"] [Lines.\"INVOICE_ID\"]",
                    "DisplayFormat.FormatStr=\"%2.2f\" DisplayFormat.Kind=\"fkNumeric\"")}) +
         // The first footer below a detail band is the detail's.
         band("TfrxFooter", "DetailFooter1", 92, 2, {}) +
         band("TfrxFooter", "Footer1", 100, 20, {},
              {memo("Total", 0, 0, 300, 18, "Invoices: [COUNT(MasterData1)]")}) +
         band("TfrxPageFooter", "PageFooter1", 140, 20, {},
              {memo("PageNo", 0, 0, 300, 18, "Page [Page#] of [TotalPages#]")})});
}

// The fixture gives each test its own folder, so a report, configuration or output from one test
// never reaches another.
class OrlindeRender : public ::testing::Test {
protected:
    // Tests that need another report overwrite reportPath. Every test can assume the invoice
    // report is there until it does.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        reportPath = dir.filePath("invoices.fr3");
        writeFile(reportPath, invoiceReport());
    }
    // Removed with everything in it when the test ends. Tests that count files in it depend on it
    // starting empty.
    QTemporaryDir dir;
    QString reportPath;
};

TEST_F(OrlindeRender, UsageErrorsExitWithTwo) {
    // These cover no arguments, no report, no output, an unknown option, --password, an unknown
    // format, a zero dpi, a non-numeric row count and a second report. Each must give the usage
    // status and a message that starts with the tool's name.
    for (const QStringList& args : {QStringList{}, QStringList{"-o", "x.pdf"}, QStringList{reportPath},
                                    QStringList{"--bogus", "-o", "x.pdf", reportPath},
                                    QStringList{"--password", "secret", "-o", "x.pdf", reportPath},
                                    QStringList{"--format", "tiff", "-o", "x.pdf", reportPath},
                                    QStringList{"--dpi", "0", "-o", "x.png", reportPath},
                                    QStringList{"--sample-rows", "many", "-o", "x.pdf", reportPath},
                                    QStringList{"-o", "x.pdf", reportPath, "second.fr3"}}) {
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.status, kRenderExitUsage) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("orlinde-render: ")) << r.err.toStdString();
    }
    // Help is not an error: it exits clean and prints the usage text to stdout.
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.status, kRenderExitClean);
    EXPECT_TRUE(help.out.startsWith("Usage: orlinde-render"));
    // Each option is explained once (an option may take several kinds of argument, each
    // explained on its own line).
    QStringList explained;
    // Captures the option together with the first word after it, so "  --set NAME=VALUE  ..."
    // gives "--set NAME=VALUE". An option explained on two lines with different argument kinds
    // then yields two different names, and only a true repeat fails.
    static const QRegularExpression option(QStringLiteral("^  (?:-o, )?(--[a-z-]+ ?[^ ]*)"),
                                           QRegularExpression::MultilineOption);
    for (auto it = option.globalMatch(help.out); it.hasNext();) {
        const QString name = it.next().captured(1);
        EXPECT_FALSE(explained.contains(name)) << name.toStdString() << " is explained twice";
        explained << name;
    }
    EXPECT_TRUE(explained.contains(QStringLiteral("--set NAME=VALUE")));
}

// Invoices.csv has a quoted comma, a UTF-8 name and doubled quotes, and Lines.csv ends its lines
// with CRLF, so both parsers' edge cases are checked in one run.
TEST_F(OrlindeRender, CsvDataToPdfText) {
    QDir(dir.path()).mkdir("csv");
    writeFile(dir.filePath("csv/Invoices.csv"),
              "ID,CUSTOMER\n1,\"Horvat, Ana\"\n2,Kovač\n3,\"Say \"\"hi\"\"\"\n");
    writeFile(dir.filePath("csv/Lines.csv"),
              "INVOICE_ID,ITEM,PRICE\r\n1,a,10.5\r\n2,b,3\r\n1,c,1\r\n3,d,2.25\r\n");
    // Only Lines is configured; Invoices is found as csv/Invoices.csv by its name. Its relation
    // joins INVOICE_ID to the master's ID.
    writeFile(dir.filePath("data.json"),
              R"({"connections": [{"name": "files", "driver": "csv", "folder": "csv"}],
        "tables": [{"name": "Lines", "connection": "files", "master": "Invoices",
                    "relation": [{"field": "INVOICE_ID", "masterField": "ID"}]}]})");
    const QString pdf = dir.filePath("out.pdf");
    const ToolRun r = runTool({"--data", dir.filePath("data.json"), "-o", pdf, reportPath});
    EXPECT_EQ(r.status, kRenderExitClean) << r.err.toStdString();
    const std::optional<QStringList> pages = pdfPages(pdf);
    if (!pages) GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(pages->size(), 1);
    const QString text = pages->first();
    EXPECT_TRUE(text.contains("Invoice 1 for Horvat, Ana")) << text.toStdString();
    EXPECT_TRUE(text.contains("Invoice 3 for Say \"hi\""));
    // Each line under its own invoice, in file order.
    const qsizetype i1 = text.indexOf("Invoice 1"), i2 = text.indexOf("Invoice 2"),
                    i3 = text.indexOf("Invoice 3");
    // The patterns use " +" because Price is a separate memo, and the gap between it and Line's
    // text can come out as one or more spaces.
    auto at = [&](const char* pattern) {
        return text.indexOf(QRegularExpression(QString::fromLatin1(pattern)));
    };
    EXPECT_LT(i1, at("line 1/a +10.50 1.00")) << text.toStdString();
    EXPECT_LT(at("line 1/c +1.00 1.00"), i2);
    EXPECT_LT(i2, at("line 2/b +3.00 2.00"));
    EXPECT_LT(i3, at("line 3/d +2.25 3.00"));
    // Exactly four lines means no detail row printed under two invoices.
    EXPECT_EQ(text.count("line "), 4);
    EXPECT_TRUE(text.contains("Invoices: 3"));
    EXPECT_TRUE(text.contains("Page 1 of 1"));
}

TEST_F(OrlindeRender, SqliteMasterDetailThroughBoundParameters) {
    const QString dbPath = dir.filePath("shop.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make-shop");
        db.setDatabaseName(dbPath);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE invoice (ID INTEGER, CUSTOMER TEXT)"));
        ASSERT_TRUE(q.exec("CREATE TABLE line (INVOICE_ID INTEGER, ITEM TEXT, PRICE REAL)"));
        // A customer whose name would end a spliced query.
        ASSERT_TRUE(q.exec("INSERT INTO invoice VALUES (1, 'O''Brien'), (2, 'x'' OR ''1''=''1')"));
        ASSERT_TRUE(q.exec("INSERT INTO line VALUES (1, 'a', 5), (2, 'b', 6), (2, 'c', 7)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("make-shop");
    // ':ID' inside the quoted string is text, not a parameter, and must stay so. The file is named
    // after the report, so the tool finds it beside invoices.fr3.
    writeFile(dir.filePath("invoices.data.json"),
              R"({"connections": [{"name": "shop", "driver": "sqlite", "database": "shop.sqlite"}],
        "tables": [{"name": "Invoices", "connection": "shop", "source": "invoice"},
                   {"name": "Lines", "connection": "shop",
                    "query": "SELECT * FROM line WHERE INVOICE_ID = :ID AND ':ID' <> ITEM ORDER BY ITEM"}]})");
    // The configuration beside the report is found without --data.
    const QString pdf = dir.filePath("out.pdf");
    const ToolRun r = runTool({"-o", pdf, reportPath});
    EXPECT_EQ(r.status, kRenderExitClean) << r.err.toStdString();
    const std::optional<QStringList> pages = pdfPages(pdf);
    if (!pages) GTEST_SKIP() << "pdftotext is not installed";
    const QString text = pages->join("");
    EXPECT_TRUE(text.contains("Invoice 1 for O'Brien"));
    EXPECT_TRUE(text.contains("Invoice 2 for x' OR '1'='1"));
    // Invoice 1 has one line and invoice 2 has two, so these counts show each detail query was run
    // with its own master's ID.
    EXPECT_EQ(text.count("line 1/"), 1);
    EXPECT_EQ(text.count("line 2/"), 2);
    EXPECT_LT(text.indexOf("Invoice 2"), text.indexOf("line 2/b"));
}

// --data naming a database keeps the tables of the configuration beside the makeReport (its
// queries and masters) and reads them from that database; where the configuration has no
// connection of that kind, it says that its tables are not used.
TEST_F(OrlindeRender, DataFileKeepsTheQueriesOfTheConfigurationBesideTheReport) {
    // The database lives in a subfolder, so it cannot be found beside the report by its name.
    QDir(dir.path()).mkpath("other");
    const QString dbPath = dir.filePath("other/copy.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make-copy");
        db.setDatabaseName(dbPath);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE invoice (ID INTEGER, CUSTOMER TEXT)"));
        ASSERT_TRUE(q.exec("CREATE TABLE line (INVOICE_ID INTEGER, ITEM TEXT, PRICE REAL)"));
        ASSERT_TRUE(q.exec("INSERT INTO invoice VALUES (7, 'Kopija')"));
        ASSERT_TRUE(q.exec("INSERT INTO line VALUES (7, 'a', 5), (7, 'b', 6), (8, 'c', 7)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("make-copy");
    struct Case {
        const char* name;
        QByteArray config;
        bool kept;
    };
    // The first configuration points at a database that does not exist, so any rows that print
    // must come from the --data file.
    const Case cases[] = {
        {"sqlite connection",
         R"({"connections": [{"name": "shop", "driver": "sqlite", "database": "missing.sqlite"}],
            "tables": [{"name": "Invoices", "connection": "shop", "source": "invoice"},
                       {"name": "Lines", "connection": "shop", "query": "SELECT * FROM line WHERE INVOICE_ID = :ID"}]})",
         true},
        {"no sqlite connection",
         R"({"connections": [{"name": "files", "driver": "csv", "folder": "csv"}],
            "tables": [{"name": "Invoices", "connection": "files"}]})",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.filePath("invoices.data.json"), c.config);
        const QString pdf = dir.filePath("out.pdf");
        // The same folder and report serve both cases; the configuration beside the report is
        // rewritten before each run.
        const ToolRun r = runTool({"--data", dbPath, "-o", pdf, reportPath});
        EXPECT_EQ(r.err.contains("note: the tables of"), !c.kept) << r.err.toStdString();
        // When the tables are not used, only the note is checked. What the run prints then is not
        // part of this test.
        if (!c.kept) continue;
        EXPECT_EQ(r.status, kRenderExitClean) << r.err.toStdString();
        const std::optional<QStringList> pages = pdfPages(pdf);
        if (!pages) GTEST_SKIP() << "pdftotext is not installed";
        const QString text = pages->join("");
        EXPECT_TRUE(text.contains("Invoice 7 for Kopija"));
        EXPECT_EQ(text.count("line 7/"), 2);
        EXPECT_EQ(text.count("line 8/"), 0);
    }
}

TEST_F(OrlindeRender, WarningsGiveExitOneAndJsonLines) {
    // With RowCount 2 and no data set, the band prints twice. Bad holds an unknown function and an
    // unknown variable, and the script calls ShowMessage.
    writeFile(reportPath,
              makeReport({band("TfrxMasterData", "MasterData1", 0, 20, "RowCount=\"2\"",
                               {memo("Bad", 0, 0, 300, 18, "[Nonsense(1)] and [SomeVariable]"),
                                memo("Good", 0, 20, 300, 18, "[1 + 1]")})},
                         "ScriptText.Text=\"begin&#13;&#10;  ShowMessage('hi');&#13;&#10;end.\""));
    const QString pdf = dir.filePath("out.pdf");
    // --warnings-json writes one JSON object per line to stdout. Each object carries at least
    // cause, object and message.
    const ToolRun r = runTool({"--warnings-json", "-o", pdf, reportPath});
    EXPECT_EQ(r.status, kRenderExitWarnings);
    QStringList causes;
    for (const QByteArray& line : r.out.split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        causes << o.value("cause").toString() + ':' + o.value("object").toString();
        EXPECT_FALSE(o.value("message").toString().isEmpty());
    }
    // Sorted, so the check does not depend on the order the warnings were raised. The unknown
    // variable's object is empty because it is reported for the report, not the memo.
    causes.sort();
    // ShowMessage of the report's code has nobody to show it to; a name without a value is a
    // report parameter: a sample prints, said once for the report.
    EXPECT_EQ(causes, (QStringList{"script:ShowMessage", "unknown-function:Bad", "unknown-variable:"}));
    const std::optional<QStringList> pages = pdfPages(pdf);
    if (!pages) GTEST_SKIP() << "pdftotext is not installed";
    // The expression that failed stays visible; the other is evaluated.
    EXPECT_EQ(pages->join("").count("[Nonsense(1)] and SomeVariable"), 2);
}

TEST_F(OrlindeRender, ParametersFromSetAndTheDataConfiguration) {
    writeFile(reportPath,
              makeReport({band("TfrxReportTitle", "ReportTitle1", 0, 24, {},
                               {memo("Title", 0, 0, 600, 20, "<[Title]|[Rate * 2]|[Period]>")})}));
    // The configuration supplies Title and Rate. Period has no value anywhere unless --set gives
    // it.
    writeFile(dir.filePath("invoices.data.json"), R"({"variables": {"Title": "From config", "Rate": 1.5}})");
    const QString pdf = dir.filePath("out.pdf");
    struct Case {
        QStringList options;
        int status;
        const char* text; // a pattern for the title's text
    } cases[] = {
        {{}, kRenderExitWarnings, "<From config\\|3\\|Period [a-z]+ 1>"},
        {{"--set", "Title=Given", "--set=period=2024-01-31"}, kRenderExitClean, "<Given\\|3\\|31.01.2024>"},
        {{"--set", "rate=2", "--set", "Rate=4", "--set", "Period=x"},
         kRenderExitClean,
         "<From config\\|8\\|x>"},
        {{"--set", "=1"}, kRenderExitUsage, ""},
        {{"--set", "Title"}, kRenderExitUsage, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // Removed first, so a PDF left by the previous case can never satisfy this one.
        QFile::remove(pdf);
        const ToolRun r = runTool(c.options + QStringList{"-o", pdf, reportPath});
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        // An empty name and a missing '=' both must be refused, with a message that names --set.
        if (c.status == kRenderExitUsage) {
            EXPECT_TRUE(r.err.contains("--set")) << r.err.toStdString();
            continue;
        }
        const std::optional<QStringList> pages = pdfPages(pdf);
        if (!pages) GTEST_SKIP() << "pdftotext is not installed";
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.text)).match(pages->join("")).hasMatch())
            << pages->join("").toStdString();
    }
}

TEST_F(OrlindeRender, DialogHandlersSetGlobalsThatTheRunSees) {
    // Nobody answers the dialog: its controls hold their stored values or --set, it counts as
    // confirmed by its OK button, whose handler sets a global the texts and the code read.
    const QString code =
        "var Period: String;&#13;&#10;"
        "procedure OkOnClick(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;"
        "  Period := Edit1.Text + ' ' + IIF(CheckBox1.Checked, 'final', 'draft');&#13;&#10;"
        "end;&#13;&#10;"
        "procedure CancelOnClick(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;"
        "  Period := 'cancelled';&#13;&#10;end;&#13;&#10;"
        "procedure ReportTitle1OnBeforePrint(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;"
        "  Code.Text := 'code ' + Period;&#13;&#10;end;&#13;&#10;"
        "begin&#13;&#10;  Period := 'not asked';&#13;&#10;end.";
    // The script's main block sets 'not asked'. Any other text in the title shows that the
    // dialog's OK handler ran after it.
    QByteArray bytes = makeReport(
        {band("TfrxReportTitle", "ReportTitle1", 0, 24, "OnBeforePrint=\"ReportTitle1OnBeforePrint\"",
              {memo("Title", 0, 0, 300, 20, "<[Period]>"), memo("Code", 300, 0, 300, 20, "x")})},
        "ScriptLanguage=\"PascalScript\" ScriptText.Text=\"" + code + "\"");
    // The dialog page is added after the report's other pages, just before the closing tag.
    bytes.replace("</TfrxReport>",
                  "<TfrxDialogPage Name=\"DialogPage1\" Width=\"300\" Height=\"200\">"
                  "<TfrxEditControl Name=\"Edit1\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"21\" "
                  "Text=\"May\"/>"
                  "<TfrxCheckBoxControl Name=\"CheckBox1\" Left=\"8\" Top=\"40\" Width=\"100\" "
                  "Height=\"17\" Checked=\"True\"/>"
                  "<TfrxButtonControl Name=\"Cancel\" Left=\"8\" Top=\"100\" Width=\"80\" Height=\"25\" "
                  "ModalResult=\"2\" OnClick=\"CancelOnClick\"/>"
                  "<TfrxButtonControl Name=\"Ok\" Left=\"100\" Top=\"100\" Width=\"80\" Height=\"25\" "
                  "ModalResult=\"1\" OnClick=\"OkOnClick\"/>"
                  "</TfrxDialogPage></TfrxReport>");
    writeFile(reportPath, bytes);
    const QString pdf = dir.filePath("out.pdf");
    struct Case {
        QStringList options;
        const char* text; // the title's two texts
    } cases[] = {
        {{}, "<May final>code May final"},
        {{"--set", "Edit1=June", "--set", "CheckBox1=false"}, "<June draft>code June draft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        QFile::remove(pdf);
        const ToolRun r = runTool(c.options + QStringList{"-o", pdf, reportPath});
        // The one warning says that the dialog was not shown; the code ran without one.
        EXPECT_EQ(r.status, kRenderExitWarnings) << r.err.toStdString();
        EXPECT_EQ(r.err.count("warning:"), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("DialogPage1")) << r.err.toStdString();
        const std::optional<QStringList> pages = pdfPages(pdf);
        if (!pages) GTEST_SKIP() << "pdftotext is not installed";
        QString shown = pages->join("");
        // Whitespace is removed from both the extracted text and the expected text, so line breaks
        // that pdftotext adds do not matter.
        shown.remove(QRegularExpression("\\s"));
        EXPECT_EQ(shown, QString::fromUtf8(c.text).remove(u' ')) << pages->join("").toStdString();
    }
}

TEST_F(OrlindeRender, NumbersAndDatesFollowTheLocale) {
    writeFile(reportPath,
              makeReport({band("TfrxReportTitle", "ReportTitle1", 0, 24, {},
                               {memo("Title", 0, 0, 700, 20,
                                     "<[FormatDateTime('d mmmm yyyy, dddd', EncodeDate(2024, 5, 17))]|"
                                     "[FormatFloat('#,##0.00', 1234.5)]|[EncodeDate(2024, 5, 17)]|[2.5]>"),
                                // A display format that names its separator keeps it.
                                memo("Own", 0, 20, 300, 20, "[1234.5]",
                                     "DisplayFormat.FormatStr=\"%2.2n\" DisplayFormat.Kind=\"fkNumeric\" "
                                     "DisplayFormat.DecimalSeparator=\".\"")})}));
    const QString pdf = dir.filePath("out.pdf");
    struct Case {
        // Without --locale the environment's locale applies, and the tests fix that at C, so the
        // first two cases must match.
        const char* locale; // nullptr: the environment's, which the tests fix at C
        const char* title;
    } cases[] = {
        {nullptr, "<17 May 2024, Friday|1,234.50|17.05.2024|2.5>"},
        {"C", "<17 May 2024, Friday|1,234.50|17.05.2024|2.5>"},
        {"ru_RU", "<17 мая 2024, пятница|1 234,50|17.05.2024|2,5>"},
        {"de_DE", "<17 Mai 2024, Freitag|1.234,50|17.05.24|2,5>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale ? c.locale : "environment");
        QStringList args{"-o", pdf, reportPath};
        if (c.locale) args.prepend(QStringLiteral("--locale=%1").arg(c.locale));
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.status, kRenderExitClean) << r.err.toStdString();
        const std::optional<QStringList> pages = pdfPages(pdf);
        if (!pages) GTEST_SKIP() << "pdftotext is not installed";
        QString text = pages->join("");
        // The ru_RU and de_DE locales can group digits with no-break or narrow no-break spaces;
        // both become plain spaces before comparing.
        text.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << text.toStdString();
        // Own names '.' as its separator, so it keeps it in every locale while grouping still
        // follows the locale: ru_RU gives "1 234.50", and the other cases each contain "234.50".
        EXPECT_TRUE(text.contains(c.locale && QByteArray(c.locale) == "ru_RU" ? "1 234.50" : "234.50"))
            << text.toStdString();
    }
    // An unknown locale is a usage error, not a silent fall back to C.
    EXPECT_EQ(runTool({"--locale", "xx_NOWHERE", "-o", pdf, reportPath}).status, kRenderExitUsage);
}

TEST_F(OrlindeRender, OutputIsReplacedOnlyByAFinishedReport) {
    const QString pdf = dir.filePath("out.pdf");
    // A file already at the output path: the failed runs below must leave these bytes in place.
    writeFile(pdf, "old content");
    // A report that cannot be read leaves the old file alone.
    writeFile(dir.filePath("broken.fr3"), "<?xml version=\"1.0\"?><TfrxReport><unclosed");
    // Each of these three runs fails before any page exists: the report cannot be parsed, the
    // report is missing, or the data file is missing.
    EXPECT_EQ(runTool({"-o", pdf, dir.filePath("broken.fr3")}).status, kRenderExitNothing);
    EXPECT_EQ(readFile(pdf), "old content");
    EXPECT_EQ(runTool({"-o", pdf, dir.filePath("missing.fr3")}).status, kRenderExitNothing);
    EXPECT_EQ(readFile(pdf), "old content");
    EXPECT_EQ(runTool({"--data", dir.filePath("nothing-here"), "-o", pdf, reportPath}).status,
              kRenderExitNothing);
    EXPECT_EQ(readFile(pdf), "old content");
    // A finished one replaces it, keeps what the file was (its mode), and no temporary file
    // stays behind.
    const QFileDevice::Permissions mode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(pdf, mode));
    EXPECT_EQ(runTool({"-o", pdf, reportPath}).status, kRenderExitClean);
    EXPECT_TRUE(readFile(pdf).startsWith("%PDF"));
    // The mask keeps the owner, group and other bits and drops Qt's user bits, which depend on who
    // runs the test.
    const auto ownerGroupOther = QFileDevice::Permissions::fromInt(0x7077);
    EXPECT_EQ(QFile::permissions(pdf) & ownerGroupOther, mode);
    // Three files: invoices.fr3, broken.fr3 and out.pdf. missing.fr3 and nothing-here never
    // existed, so any extra entry is a leftover temporary file, hidden ones included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(OrlindeRender, PngPerPageAtTheChosenResolution) {
    const QString png = dir.filePath("page.png");
    // One page: the name as given.
    EXPECT_EQ(runTool({"--sample-rows", "1", "--dpi", "48", "-o", png, reportPath}).status, kRenderExitClean);
    const QImage one(png);
    ASSERT_FALSE(one.isNull());
    EXPECT_NEAR(one.width(), 210 / 25.4 * 48, 1);
    EXPECT_NEAR(one.height(), 297 / 25.4 * 48, 1);
    // Several pages: numbered.
    writeFile(reportPath, makeReport({band("TfrxMasterData", "MasterData1", 0, 20, "RowCount=\"70\"",
                                           {memo("N", 0, 0, 100, 18, "[Line#]")})}));
    // Seventy rows take two pages here. The pages are named page-1 and page-2, and page-3 must not
    // exist.
    const ToolRun several = runTool({"--dpi", "30", "-o", png, reportPath});
    EXPECT_EQ(several.status, kRenderExitClean) << several.err.toStdString();
    EXPECT_FALSE(QImage(dir.filePath("page-1.png")).isNull());
    EXPECT_FALSE(QImage(dir.filePath("page-2.png")).isNull());
    EXPECT_FALSE(QFile::exists(dir.filePath("page-3.png")));
}

TEST_F(OrlindeRender, NothingTheRunReadsIsItsOutput) {
    const QByteArray original = readFile(reportPath);
    writeFile(dir.filePath("data.json"), R"({"connections": []})");
    // A symbolic link, and then a hard link through ::link, since QFile::link makes only symbolic
    // ones. A hard link shares the report's file, so a check on the path text alone would miss it.
    ASSERT_TRUE(QFile::link(reportPath, dir.filePath("link.fr3")));
    ASSERT_EQ(::link(QFile::encodeName(reportPath).constData(),
                     QFile::encodeName(dir.filePath("hard.fr3")).constData()),
              0);
    struct Case {
        const char* name;
        QStringList args;
        const char* said;
    } cases[] = {
        {"the report itself", {"-o", reportPath, reportPath}, "is the report itself"},
        {"a link to it",
         {"--format", "png", "-o", dir.filePath("link.fr3"), reportPath},
         "is the report itself"},
        {"a hard link to it", {"-o", dir.filePath("hard.fr3"), reportPath}, "is the report itself"},
        {"the data",
         {"--data", dir.filePath("data.json"), "-o", dir.filePath("data.json"), reportPath},
         "is the data file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.status, kRenderExitUsage);
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        EXPECT_EQ(readFile(reportPath), original);
    }
    EXPECT_EQ(readFile(dir.filePath("data.json")), R"({"connections": []})");
}

TEST_F(OrlindeRender, DataThatIsNotARegularFileIsRefusedWithoutWaiting) {
    // Opening a FIFO for reading waits for a writer that never comes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    const ToolRun direct = runTool({"--data", dir.filePath("pipe"), "-o", dir.filePath("a.pdf"), reportPath});
    EXPECT_EQ(direct.status, kRenderExitNothing);
    EXPECT_TRUE(direct.err.contains("FIFO")) << direct.err.toStdString();
    // A configuration that names a FIFO as a table's CSV file: the table cannot be read, the
    // rest renders.
    QDir(dir.path()).mkdir("csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("csv/feed")).constData(), 0600), 0);
    writeFile(dir.filePath("data.json"),
              R"({"connections": [{"name": "files", "driver": "csv", "folder": "csv"}],
        "tables": [{"name": "Invoices", "connection": "files", "source": "feed"}]})");
    const ToolRun csv =
        runTool({"--data", dir.filePath("data.json"), "-o", dir.filePath("b.pdf"), reportPath});
    EXPECT_EQ(csv.status, kRenderExitWarnings);
    EXPECT_TRUE(csv.err.contains("FIFO")) << csv.err.toStdString();
}

TEST_F(OrlindeRender, PngPagesWaitWhereNoInterruptCanLeaveThem) {
    writeFile(reportPath, makeReport({band("TfrxMasterData", "MasterData1", 0, 20, "RowCount=\"120\"",
                                           {memo("N", 0, 0, 100, 18, "[Line#]")})}));
    // Lists the tool's temporary names in the folder, hidden and system entries included.
    auto ours = [&] {
        return QDir(dir.path()).entryList({".orlinde-render-*"}, QDir::Files | QDir::Hidden | QDir::System);
    };
    // Left by a killed run long ago, and by one that may still be running.
    const QString stale = dir.filePath(".orlinde-render-abc123.png");
    const QString fresh = dir.filePath(".orlinde-render-xyz789.png");
    writeFile(stale, "old page");
    writeFile(fresh, "new page");
    QFile staleFile(stale);
    ASSERT_TRUE(staleFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(staleFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                      QFileDevice::FileModificationTime));
    staleFile.close();
    // Whenever the run could be killed, nothing of it has a name in the folder.
    QStringList seen;
    rendertool::RenderToolIo io;
    io.out = [](const QByteArray&) {};
    io.err = [](const QByteArray&) {};
    // Called as pages are produced. At each of these points the only temporary name in the folder
    // may be the fresh one, which shows the run's own pages have no visible name while it can
    // still be stopped.
    io.progress = [&](int page, int) {
        if (page > 0) seen << ours();
    };
    EXPECT_EQ(runOrlindeRender({"--dpi", "20", "-o", dir.filePath("p.png"), reportPath}, io),
              kRenderExitClean);
    EXPECT_FALSE(seen.isEmpty());
    for (const QString& name : seen)
        EXPECT_EQ(name, ".orlinde-render-xyz789.png");
    // After the run the stale file is gone and the fresh one remains. A third page shows that 120
    // rows really went through several pages.
    EXPECT_EQ(ours(), QStringList{".orlinde-render-xyz789.png"});
    EXPECT_FALSE(QImage(dir.filePath("p-3.png")).isNull());
}

TEST_F(OrlindeRender, LimitsAndFailuresSayTheirCause) {
    writeFile(reportPath, makeReport({band("TfrxMasterData", "MasterData1", 0, 20, "RowCount=\"100000\"",
                                           {memo("N", 0, 0, 100, 18, "[Line#]")})}));
    // With 100000 rows the run cannot finish in one second. It must name the limit and write no
    // output.
    const ToolRun slow = runTool({"--time-limit", "1", "-o", dir.filePath("slow.pdf"), reportPath});
    EXPECT_EQ(slow.status, kRenderExitNothing);
    EXPECT_TRUE(slow.err.contains("longer than the time limit of 1 s")) << slow.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("slow.pdf")));
    EXPECT_EQ(runTool({"--time-limit", "soon", "-o", dir.filePath("x.pdf"), reportPath}).status,
              kRenderExitUsage);
    EXPECT_EQ(runTool({"--memory-limit", "-5", "-o", dir.filePath("x.pdf"), reportPath}).status,
              kRenderExitUsage);

    // A full disk under the PNG pages says so, and leaves nothing behind.
    const QString small = dir.filePath("small");
    QDir(dir.path()).mkdir("small");
    // Mounting needs privileges. Without them the full-disk part is skipped by printing and
    // returning, so the limit checks above still count.
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0) {
        std::printf("[  SKIPPED ] a full disk needs a small tmpfs, and mounting one is not permitted here\n");
        return;
    }
    // Detaches the mount on every way out of the test, failed assertions included, so the
    // temporary folder can still be removed.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(small)};
    // At 150 dpi the pages are far larger than the 64 KB mount. The write must fail with the
    // system's message, and no partial or temporary file may remain in the folder.
    const ToolRun full = runTool({"--dpi", "150", "-o", small + "/p.png", reportPath});
    EXPECT_EQ(full.status, kRenderExitNothing);
    EXPECT_TRUE(full.err.contains("No space left on device")) << full.err.toStdString();
    EXPECT_TRUE(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
