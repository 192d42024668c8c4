/*
 * Runs the batch render tool end to end, through runTool in-process and, when the program path is
 * built in, as real processes. Each test gets a temporary folder holding a statement report over a
 * SQLite shop of customers with two invoices each, and a data configuration that relates invoices
 * to customers. The tests cover job-file parsing with a result per line, exit status as the worst
 * outcome, one file per master record when splitting, cleaning of generated output names, sharding
 * of job lines and terminal progress output. Results are JSON objects keyed by job line and split
 * part, with part 0 for a job that is not split.
 */
#include "RenderFixture.h"
#include "RenderToolRun.h"
#include "render/tool/OrlindeRenderTool.h"
#include "render/tool/OutputNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace rendertest;
using namespace rendertool;

namespace {

// Files below a folder, relative, sorted.
QStringList filesBelow(const QString& folder) {
    QStringList out;
    // Hidden files and subfolders are included, so nothing written anywhere in the folder goes
    // unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // Sorted, because iteration order is not fixed and the comparisons below are against sorted
    // lists.
    out.sort();
    return out;
}

// Statements: a title naming the customer, the customer's invoices as details, page numbers.
QByteArray statementReport() {
    // The title uses the Year variable, the detail band lists each customer's invoices and the
    // page footer uses both page counters.
    QByteArray r = makeReport(
        {band("TfrxReportTitle", "ReportTitle1", 0, 24, {},
              {memo("Title", 0, 0, 400, 20, "Statement for [Customers.\"Name\"] [Year]")}) +
         band("TfrxMasterData", "MasterData1", 40, 20, "DataSetName=\"Customers\"",
              {memo("Customer", 0, 0, 300, 18, "Customer [Customers.\"Id\"]")}) +
         band("TfrxDetailData", "DetailData1", 70, 18, "DataSetName=\"Invoices\"",
              {memo("Invoice", 20, 0, 300, 16, "Invoice [Invoices.\"Id\"] of [Invoices.\"CustomerId\"]")}) +
         band("TfrxPageFooter", "PageFooter1", 140, 20, {},
              {memo("PageNo", 0, 0, 300, 18, "Page [Page#] of [TotalPages#]")})});
    // Declares Year with a default value before the data page; a job's "set" overrides it.
    return r.replace("<TfrxDataPage",
                     "<Variables><item Name=\"Year\" Value=\"2025\"/></Variables>\n<TfrxDataPage");
}

// A fresh temporary folder for each test, removed when the fixture is destroyed.
class BatchRender : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp stops the test before its body runs.
        ASSERT_TRUE(dir.isValid());
        reportPath = dir.filePath("statement.fr3");
        writeFile(reportPath, statementReport());
        writeShop({{1, "Ana"}, {2, "Boris"}, {3, "Cvita"}});
    }

    // Customers and two invoices each; the configuration beside the report relates them.
    void writeShop(const std::vector<std::pair<int, QString>>& customers) {
        const QString db = dir.filePath("shop.sqlite");
        // Tests call writeShop again after SetUp, so the old database must go first.
        QFile::remove(db);
        {
            // A named connection keeps the default one free. The inner scope destroys every handle
            // before removeDatabase, which Qt needs so the connection is not still in use.
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "make-batch-shop");
            c.setDatabaseName(db);
            ASSERT_TRUE(c.open());
            QSqlQuery q(c);
            ASSERT_TRUE(q.exec("CREATE TABLE customers (Id INTEGER, Name TEXT)"));
            ASSERT_TRUE(q.exec("CREATE TABLE invoices (Id INTEGER, CustomerId INTEGER)"));
            for (const auto& [id, name] : customers) {
                q.prepare("INSERT INTO customers VALUES (?, ?)");
                q.addBindValue(id);
                q.addBindValue(name);
                ASSERT_TRUE(q.exec());
                for (int n = 0; n < 2; ++n)
                    ASSERT_TRUE(q.exec(
                        QStringLiteral("INSERT INTO invoices VALUES (%1, %2)").arg(id * 100 + n).arg(id)));
            }
            c.close();
        }
        QSqlDatabase::removeDatabase("make-batch-shop");
        // Written beside the report and named after it; the database path inside is relative to
        // that folder.
        writeFile(dir.filePath("statement.data.json"),
                  R"({"connections": [{"name": "shop", "driver": "sqlite", "database": "shop.sqlite"}],
            "tables": [{"name": "Customers", "connection": "shop", "source": "customers"},
                       {"name": "Invoices", "connection": "shop", "source": "invoices", "master": "Customers",
                        "relation": [{"field": "CustomerId", "masterField": "Id"}]}]})");
    }

    QTemporaryDir dir;
    QString reportPath;
};

TEST_F(BatchRender, BadJobLinesAreReportedByNumberAndTheRestRender) {
    writeFile(dir.filePath("jobs.jsonl"),
              "\xEF\xBB\xBF{\"report\": \"statement.fr3\", \"output\": \"out/a.pdf\", \"set\": {\"Year\": "
              "2026}}\r\n"
              "\n"
              "not json at all\n"
              "{\"report\": \"missing.fr3\", \"output\": \"out/m.pdf\"}\n"
              "{\"report\": \"statement.fr3\"}\n"
              "{\"report\": \"statement.fr3\", \"output\": \"out/b.pdf\", \"colour\": \"red\"}\n"
              "{\"report\": \"statement.fr3\", \"output\": \"out/c.pdf\", \"set\": {\"Year\": [1]}}\n"
              "[\"statement.fr3\", \"out/d.pdf\"]\n"
              "{\"report\": \"statement.fr3\", \"output\": \"out/e.png\", \"data\": \"nowhere.sqlite\"}\n"
              "{\"report\": \"statement.fr3\", \"output\": \"out/f.png\"}\n");
    // A DPI of 20 keeps the PNG small and fast to write.
    const ToolRun r = runTool({"--jobs", dir.filePath("jobs.jsonl"), "--workers", "2", "--dpi", "20"});
    // The worst of the jobs: a report that cannot be read.
    EXPECT_EQ(r.status, kRenderExitNothing) << r.err.toStdString();
    const auto results = r.results();
    const std::map<int, QString> expected{{1, "ok"},      {3, "invalid"}, {4, "failed"},
                                          {5, "invalid"}, {6, "invalid"}, {7, "invalid"},
                                          {8, "invalid"}, {9, "failed"},  {10, "ok"}};
    // The blank line produces no result at all.
    ASSERT_EQ(results.size(), expected.size()) << r.out.toStdString();
    for (const auto& [line, status] : expected) {
        const QJsonObject o = results.at({line, 0});
        EXPECT_EQ(o.value("status").toString(), status) << line << ": " << r.out.toStdString();
        // The per-job exit codes are 0 for ok, 2 for invalid and 3 for failed.
        const int exit = status == "ok" ? 0 : status == "invalid" ? 2 : 3;
        EXPECT_EQ(o.value("exit").toInt(), exit) << line;
        if (status != "ok") {
            EXPECT_FALSE(o.value("error").toString().isEmpty()) << line;
            // Each failure is also reported on stderr, prefixed with its line number.
            EXPECT_TRUE(r.err.contains(QStringLiteral("job %1: ").arg(line).toUtf8())) << r.err.toStdString();
        }
    }
    EXPECT_EQ(results.at({1, 0}).value("pages").toInt(), 1);
    EXPECT_TRUE(results.at({1, 0}).value("seconds").isDouble());
    // Only the two successful jobs leave files; failed and invalid ones write nothing.
    EXPECT_EQ(filesBelow(dir.filePath("out")), (QStringList{"a.pdf", "f.png"}));
    const std::optional<QString> text = pdfText(dir.filePath("out/a.pdf"));
    // The remaining checks need PDF text extraction and are skipped without it.
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    // "set" gives the report's variable its value; all three customers in one report.
    EXPECT_TRUE(text->contains("Statement for Ana 2026")) << text->toStdString();
    // One master band per customer, three customers.
    EXPECT_EQ(text->count("Customer "), 3);
}

TEST_F(BatchRender, ExitStatusTellsTheWorstOutcome) {
    writeFile(dir.filePath("warn.fr3"),
              makeReport({band("TfrxMasterData", "MasterData1", 0, 20, "RowCount=\"1\"",
                               {memo("Bad", 0, 0, 300, 18, "[Nonsense(1)]")})}));
    // Ends inside an element, so the XML cannot be parsed.
    writeFile(dir.filePath("broken.fr3"), "<?xml version=\"1.0\"?><TfrxReport><unclosed");
    writeFile(dir.filePath("clean.jsonl"), "{\"report\": \"statement.fr3\", \"output\": \"c1.pdf\"}\n"
                                           "{\"report\": \"statement.fr3\", \"output\": \"c2.pdf\"}\n");
    writeFile(dir.filePath("warn.jsonl"), "{\"report\": \"statement.fr3\", \"output\": \"w1.pdf\"}\n"
                                          "{\"report\": \"warn.fr3\", \"output\": \"w2.pdf\"}\n");
    writeFile(dir.filePath("bad.jsonl"), "{\"report\": \"statement.fr3\", \"output\": \"b1.pdf\"}\n"
                                         "{\"report\": \"statement.fr3\", \"out\": \"b2.pdf\"}\n");
    const QString out = dir.filePath("x.pdf");
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{"-o", out, reportPath}, kRenderExitClean},
        {{"-o", out, dir.filePath("warn.fr3")}, kRenderExitWarnings},
        {{"--shard", "0/2", "-o", out, reportPath}, kRenderExitUsage},
        {{"--name", "x.pdf", "-o", dir.path(), reportPath}, kRenderExitUsage},
        {{"--jobs", dir.filePath("clean.jsonl"), reportPath}, kRenderExitUsage},
        {{"--jobs", dir.filePath("clean.jsonl"), "--workers", "0"}, kRenderExitUsage},
        {{"--jobs", dir.filePath("clean.jsonl"), "--shard", "2/2"}, kRenderExitUsage},
        {{"--split-by", "<Customers.\"Id\"> +", "-o", dir.filePath("parts"), reportPath}, kRenderExitUsage},
        {{"--split-by", "<Invoices.\"Id\">", "-o", dir.filePath("parts"), reportPath}, kRenderExitUsage},
        {{"-o", out, dir.filePath("broken.fr3")}, kRenderExitNothing},
        {{"-o", out, dir.filePath("missing.fr3")}, kRenderExitNothing},
        {{"--data", dir.filePath("nothing-here"), "-o", out, reportPath}, kRenderExitNothing},
        {{"--jobs", dir.filePath("missing.jsonl")}, kRenderExitNothing},
        {{"--jobs", dir.filePath("clean.jsonl")}, kRenderExitClean},
        {{"--jobs", dir.filePath("warn.jsonl")}, kRenderExitWarnings},
        {{"--jobs", dir.filePath("bad.jsonl")}, kRenderExitUsage},
        // The output may not be the template it renders.
        {{"--jobs", dir.filePath("self.jsonl")}, kRenderExitUsage},
    };
    // The cases only name this file, so it can be written after the table as long as it exists
    // before the runs.
    writeFile(dir.filePath("self.jsonl"), "{\"report\": \"statement.fr3\", \"output\": \"statement.fr3\"}\n");
    // Single reports and job files are covered, including misuse of options such as a shard or
    // --name without their matching mode, a worker count of 0, shard index 2 of 2 and a split
    // expression the tool refuses.
    for (const auto& c : cases) {
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
    }
    // No case may have overwritten or altered the template, including the job that names it as its
    // own output.
    EXPECT_EQ(readFile(reportPath), statementReport());
}

TEST_F(BatchRender, SplitByMasterRecordWritesOneCompleteReportPerCustomer) {
    const QString parts = dir.filePath("parts");
    // --name is a template; the bracketed expression is filled in for each part.
    const ToolRun r =
        runTool({"--split-by", "<Customers.\"Id\">", "--name", "invoice-[<Customers.\"Id\">].pdf",
                 "--workers", "3", "-o", parts, reportPath});
    EXPECT_EQ(r.status, kRenderExitClean) << r.err.toStdString();
    EXPECT_EQ(filesBelow(parts), (QStringList{"invoice-1.pdf", "invoice-2.pdf", "invoice-3.pdf"}));
    const auto results = r.results();
    ASSERT_EQ(results.size(), 3u) << r.out.toStdString();
    for (int part = 1; part <= 3; ++part) {
        const QJsonObject o = results.at({1, part});
        EXPECT_EQ(o.value("status").toString(), "ok");
        EXPECT_EQ(o.value("output").toString(),
                  QDir(parts).filePath(QStringLiteral("invoice-%1.pdf").arg(part)));
        EXPECT_EQ(o.value("pages").toInt(), 1);
    }
    // Text extraction may be missing; only the file names and results are checked then.
    if (!pdfText(parts + "/invoice-1.pdf")) GTEST_SKIP() << "pdftotext is not installed";
    const QStringList names{"Ana", "Boris", "Cvita"};
    for (int id = 1; id <= 3; ++id) {
        const QString text = *pdfText(parts + QStringLiteral("/invoice-%1.pdf").arg(id));
        // Each a report of its own: its title, its customer and invoices, its page count.
        EXPECT_TRUE(text.contains(QStringLiteral("Statement for %1").arg(names.at(id - 1))))
            << text.toStdString();
        EXPECT_EQ(text.count("Customer "), 1) << text.toStdString();
        // The invoices in each file belong to that customer alone: two lines ending "of <id>".
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("Invoice \\d+ of %1\n").arg(id))), 2)
            << text.toStdString();
        EXPECT_EQ(text.count("Invoice "), 2);
        // Page numbering restarts in every part.
        EXPECT_TRUE(text.contains("Page 1 of 1"));
    }
}

TEST_F(BatchRender, SplitNamesStayInTheFolderAndNeverCollide) {
    // Names that try to climb out of the folder or contain path separators, a colon, a newline or
    // nothing at all, and names that clash once cleaned or compared ignoring case.
    writeShop({{1, "../../escape"}, {2, "A/B"}, {3, "A:B"}, {4, "a_b"}, {5, ""}, {6, "x\ny"}, {7, "ok"}});
    const QString parts = dir.filePath("parts");
    // A snapshot of everything outside the parts folder, to prove no name escaped it.
    const QStringList before = filesBelow(dir.path());
    const ToolRun r = runTool({"--split-by", "<Customers.\"Id\">", "--name", "../[<Customers.\"Name\">].pdf",
                               "-o", parts, reportPath});
    // Renamed parts are rendered with a warning.
    EXPECT_EQ(r.status, kRenderExitWarnings) << r.err.toStdString();
    // The leading "../" becomes the folder "_". Slashes, the colon and the newline become "_", an
    // empty name becomes "_" and a leading dot gets "_" in front. A:B clashes with A/B and gets
    // -2, and a_b, equal to both ignoring case, gets -3.
    EXPECT_EQ(filesBelow(parts), (QStringList{"_/A_B-2.pdf", "_/A_B.pdf", "_/_.._.._escape.pdf", "_/_.pdf",
                                              "_/a_b-3.pdf", "_/ok.pdf", "_/x_y.pdf"}));
    // Every path not under parts/ must match the earlier snapshot.
    QStringList outside = filesBelow(dir.path()).filter(QRegularExpression("^(?!parts/)"));
    outside.sort();
    EXPECT_EQ(outside, before);
    const auto results = r.results();
    ASSERT_EQ(results.size(), 7u);
    // Part 3 (A:B) carries exactly one warning, saying its name was given before.
    EXPECT_EQ(results.at({1, 3}).value("warnings").toArray().size(), 1);
    EXPECT_TRUE(results.at({1, 3}).value("warnings")[0]["message"].toString().contains("given before"));
    EXPECT_EQ(results.at({1, 3}).value("status").toString(), "warnings");
}

TEST(OutputNames, LongNamesKeepTheirExtensionAndFitTheLimit) {
    rendertool::OutputNames names("/out");
    const QString long300 = QString(300, u'ž') + ".pdf";
    const QString placed = names.place(long300);
    EXPECT_TRUE(placed.endsWith(".pdf"));
    // mid(5) drops "/out/". Each ž is 2 bytes in UTF-8, so the 600-byte base must be cut while
    // keeping ".pdf".
    EXPECT_LE(placed.mid(5).toUtf8().size(), 200);
    // Empty segments are dropped and a "." segment becomes "_".
    EXPECT_EQ(names.place("a//b/./c.pdf"), "/out/a/b/_/c.pdf");
    EXPECT_EQ(names.place(".hidden"), "/out/_.hidden");
    // A name of only spaces becomes "_".
    EXPECT_EQ(names.place("   "), "/out/_");
}

TEST_F(BatchRender, ShardsTogetherAreTheWholeJobFileOnce) {
    QByteArray jobs;
    for (int line = 1; line <= 11; ++line) {
        if (line == 4)
            jobs += "\n"; // a blank line keeps its number
        else if (line == 6)
            jobs += "{broken\n";
        else
            jobs += QStringLiteral("{\"report\": \"statement.fr3\", \"output\": \"s/%1.pdf\", \"data\": "
                                   "\"nowhere\"}\n")
                        .arg(line)
                        .toUtf8();
    }
    writeFile(dir.filePath("jobs.jsonl"), jobs);
    // Twelve shards is more than the eleven lines, so some shards get nothing.
    for (int n : {1, 2, 3, 4, 12}) {
        std::map<int, int> seen; // job line -> shard
        for (int i = 0; i < n; ++i) {
            const ToolRun r = runTool(
                {"--jobs", dir.filePath("jobs.jsonl"), "--shard", QStringLiteral("%1/%2").arg(i).arg(n)});
            for (const auto& [key, o] : r.results()) {
                // A job line may appear in one shard only.
                EXPECT_EQ(seen.count(key.first), 0u) << "job " << key.first << " in two shards of " << n;
                seen[key.first] = i;
            }
        }
        QList<int> lines;
        for (const auto& [line, shard] : seen)
            lines << line;
        EXPECT_EQ(lines, (QList<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11})) << n;
    }
}

#ifdef ORLINDE_RENDER_PROGRAM
// The program as a cluster runs it: four processes each take a shard of one job file.
TEST_F(BatchRender, FourShardProcessesMakeTheSameFilesAsOneProcess) {
    QByteArray jobs;
    for (int i = 1; i <= 6; ++i)
        jobs += QStringLiteral("{\"report\": \"statement.fr3\", \"output\": \"OUT/job-%1.png\", \"set\": "
                               "{\"Year\": %1}}\n")
                    .arg(i)
                    .toUtf8();
    // One job split per customer, with file names taken from customer names.
    jobs += "{\"report\": \"statement.fr3\", \"output\": \"OUT/burst\", \"split-by\": "
            "\"<Customers.\\\"Id\\\">\", "
            "\"name\": \"c-[<Customers.\\\"Name\\\">].png\"}\n";
    // The two files differ only in their output folder.
    writeFile(dir.filePath("one.jsonl"), QByteArray(jobs).replace("OUT", "one"));
    writeFile(dir.filePath("four.jsonl"), QByteArray(jobs).replace("OUT", "four"));
    // No display and no runtime folder, as on a build server: the program says nothing of it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("XDG_RUNTIME_DIR");
    env.remove("DISPLAY");
    auto start = [&](const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(ORLINDE_RENDER_PROGRAM, args);
        return p;
    };
    std::vector<std::unique_ptr<QProcess>> runs;
    runs.push_back(start({"--jobs", dir.filePath("one.jsonl"), "--workers", "2", "--dpi", "20"}));
    for (int i = 0; i < 4; ++i)
        runs.push_back(start({"--jobs", dir.filePath("four.jsonl"), "--shard", QStringLiteral("%1/4").arg(i),
                              "--workers", "1", "--dpi", "20"}));
    for (auto& p : runs) {
        // Waits up to five minutes per process.
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        EXPECT_EQ(p->readAllStandardError(), QByteArray());
    }
    const QStringList one = filesBelow(dir.filePath("one")), four = filesBelow(dir.filePath("four"));
    // Six PNG jobs plus three split parts.
    EXPECT_EQ(one.size(), 9);
    EXPECT_EQ(one, four);
    // Sharded and unsharded runs must produce byte-identical files.
    for (const QString& f : one)
        EXPECT_EQ(readFile(dir.filePath("one/" + f)), readFile(dir.filePath("four/" + f))) << f.toStdString();
}

// On a terminal the progress shows on stderr as a line rewritten in place, and a summary at
// the end; the results still go to stdout.
TEST_F(BatchRender, ProgressLineOnlyOnATerminal) {
    if (QStandardPaths::findExecutable("script").isEmpty()) GTEST_SKIP() << "script(1) is not installed";
    writeFile(dir.filePath("jobs.jsonl"), "{\"report\": \"statement.fr3\", \"output\": \"p1.pdf\"}\n"
                                          "{\"report\": \"statement.fr3\", \"output\": \"p2.pdf\"}\n");
    const QString command =
        QStringLiteral("'%1' --jobs '%2' --workers 1 >'%3'")
            .arg(ORLINDE_RENDER_PROGRAM, dir.filePath("jobs.jsonl"), dir.filePath("results"));
    QProcess p;
    // Runs the command under a pseudo-terminal. Whatever the tool writes to the terminal comes
    // back on script's stdout, while results go to the redirected file.
    p.start("script", {"-qec", command, "/dev/null"});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QByteArray terminal = p.readAllStandardOutput();
    // The carriage return shows the progress line being rewritten in place.
    EXPECT_TRUE(terminal.contains("\rRendered 1 of 2 reports")) << terminal.toStdString();
    EXPECT_TRUE(terminal.contains("orlinde-render: Rendered 2 reports, 0 with warnings, 0 failed"))
        << terminal.toStdString();
    // Both results still reach stdout as JSON lines.
    EXPECT_EQ(readFile(dir.filePath("results")).count("\"status\":\"ok\""), 2);
}
#endif

} // namespace
