/*
 * Tests the command-line scan tool runOrlindeScan and its JSON helpers. runScan calls the tool
 * in-process with ScanToolIo callbacks that collect standard output and error and answer terminal
 * password questions, then parses every non-empty output line as one JSON object. Tool tests write
 * reports into a temporary directory and check one line per file in argument order, the three exit
 * statuses, passwords, --save-as writing only after a clean load and refusing unsuitable targets,
 * and file names kept byte for byte. One test runs the built program as a separate process under
 * an allocation limit; scanEachAndSaveTheCleanOnes applies the save round trip to fixture and
 * corpus files.
 */
#include "../scan/Fr3Fixture.h"
#include "../support/TestFiles.h"
#include "app/OrlindeScanJson.h"
#include "app/OrlindeScanTool.h"
#include "report/NativePath.h"
#include "report/Report.h"
#include "report/ReportStorage.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(OrlindeScanJson, EscapesWhatJsonRequires) {
    struct Case {
        QString text;
        QByteArray json;
    } cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\"b\\c/", "\"a\\\"b\\\\c/\""},
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F), "\"\\u0001\\u001f\x7F\""},
        {QString::fromUtf8("Čvor €"), "\"\xC4\x8Cvor \xE2\x82\xAC\""},
        {QString::fromUcs4(U"\U0001F600"), "\"\xF0\x9F\x98\x80\""},
        {QString(QChar(0xD800)) + "x" + QChar(0xDC00), "\"\xEF\xBF\xBDx\xEF\xBF\xBD\""},
        {QString(QChar(0x2028)), "\"\xE2\x80\xA8\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonString(c.text), c.json) << c.text.toStdString();
    // The line keeps key order file, tables, errors, with a space after each colon and comma, and
    // an empty field list is written as [].
    EXPECT_EQ(
        scanResultLine("f", {{"T", {"a", "b"}}, {"U", {}}}, {"e"}),
        QByteArray(
            R"({"file": "f", "tables": [{"name": "T", "fields": ["a", "b"]}, {"name": "U", "fields": []}], "errors": ["e"]})"));
}

struct ToolRun {
    int status = -1;
    QList<QJsonObject> lines;
    QByteArray out, err;
};

// The password is captured by value, so the callback does not depend on the caller's variable;
// nullopt means the terminal gives no answer.
ToolRun runScan(const QStringList& args, std::optional<QString> terminalPassword = std::nullopt) {
    ToolRun r;
    app::ScanToolIo io;
    io.out = [&](const QByteArray& b) { r.out += b; };
    io.err = [&](const QByteArray& b) { r.err += b; };
    io.askPassword = [=](const QString&) { return terminalPassword; };
    r.status = runOrlindeScan(args, io);
    // Usage text is not JSON, so it is returned unparsed.
    if (r.out.startsWith("Usage")) return r;
    for (const QByteArray& line : r.out.split('\n')) {
        // The trailing newline leaves an empty last piece, which is skipped.
        if (line.isEmpty()) continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        r.lines << doc.object();
    }
    return r;
}

// Tables and fields of one output line, for comparing two scans.
QString tablesOf(const QJsonObject& line) {
    // QJsonObject keeps keys sorted, so the compact text lists fields before name whatever the
    // tool wrote.
    return QString::fromUtf8(QJsonDocument(line.value("tables").toArray()).toJson(QJsonDocument::Compact));
}

struct Tool : ::testing::Test {
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

TEST_F(Tool, OneLinePerFileInOrderWithTheContractsExitStatus) {
    Fr3Fixture good;
    good.dataSets = {"Customers"};
    good.reportPages = {Fr3Memo("M", {"[Customers.\"City\"] [Orders.\"Total\"]"})};
    Fr3Fixture bad;
    bad.dataSets = {"First", "aiTablice"};
    const QString a = write("a.fr3", good.bytes());
    // Quotes in the name make the file value need escaping.
    const QString b = write("b \"quoted\".fr3", bad.bytes());
    const QString missing = dir.filePath("missing.fr3");

    ToolRun clean = runScan({a});
    EXPECT_EQ(clean.status, kScanExitClean);
    ASSERT_EQ(clean.lines.size(), 1);
    EXPECT_EQ(clean.lines[0].value("file").toString(), a);
    EXPECT_EQ(tablesOf(clean.lines[0]),
              R"([{"fields":["City"],"name":"Customers"},{"fields":["Total"],"name":"Orders"}])");
    EXPECT_TRUE(clean.lines[0].value("errors").toArray().isEmpty());

    // A file with a naming error, a missing file and a clean file in one run: any error makes the
    // whole run kScanExitErrors.
    ToolRun mixed = runScan({b, missing, a});
    EXPECT_EQ(mixed.status, kScanExitErrors);
    ASSERT_EQ(mixed.lines.size(), 3);
    EXPECT_EQ(mixed.lines[0].value("file").toString(), b);
    // The naming error stops the hook's scan; the tables made before it stay.
    EXPECT_EQ(mixed.lines[0].value("errors").toArray(),
              QJsonArray({"A component named aiTablice already exists"}));
    EXPECT_EQ(tablesOf(mixed.lines[0]), R"([{"fields":[],"name":"First"}])");
    EXPECT_EQ(mixed.lines[1].value("file").toString(), missing);
    EXPECT_FALSE(mixed.lines[1].value("errors").toArray().isEmpty());
    EXPECT_EQ(tablesOf(mixed.lines[1]), "[]");
    // The clean file scans the same after the failures, so nothing carries from one file to the
    // next.
    EXPECT_EQ(tablesOf(mixed.lines[2]), tablesOf(clean.lines[0]));
}

// Bytes that are no report still go through the text passes: the load fails with its error,
// and the tables the patterns find in the bytes are kept. A data set that a report lists under
// a name with a space is a table of that name, and the report loads.
TEST_F(Tool, WhatTheTextPassesFindInAnyBytes) {
    QByteArray junk(300, '\0');
    // Every byte is a value from 0 to 250, and a reference is inserted at offset 100 for the text
    // pass to find.
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 131 + 7) % 251);
    junk.insert(100, " Kupci.\"Ime\" ");
    const ToolRun notReport = runScan({write("junk.bin", junk)});
    ASSERT_EQ(notReport.lines.size(), 1);
    EXPECT_EQ(tablesOf(notReport.lines[0]), R"([{"fields":["Ime"],"name":"Kupci"}])");
    // Said once: the scanner's copy of the same bytes fails alike, and is not the load the user asked for.
    EXPECT_EQ(notReport.lines[0].value("errors").toArray().size(), 1);
    for (const QJsonValue& e : notReport.lines[0].value("errors").toArray())
        EXPECT_TRUE(e.toString().startsWith("Invalid report file: not an XML report"))
            << e.toString().toStdString();
    EXPECT_EQ(notReport.status, kScanExitErrors);

    Fr3Fixture spaced;
    // Listed names that contain a space, one in a non-Latin script, come out as tables in the
    // listed order.
    spaced.dataSets = {QString::fromUtf8("چاپ رسيد"), "Order Lines"};
    const ToolRun listed = runScan({write("spaced.fr3", spaced.bytes())});
    EXPECT_EQ(listed.status, kScanExitClean);
    EXPECT_EQ(tablesOf(listed.lines.value(0)),
              QString::fromUtf8(R"([{"fields":[],"name":"چاپ رسيد"},{"fields":[],"name":"Order Lines"}])"));
}

TEST_F(Tool, UsageErrors) {
    const QString a = write("a.fr3", Fr3Fixture{}.bytes());
    // Missing values, save-as with two inputs, a password given on the command line in either
    // form, an unknown option and an unreadable password file: each is a usage error with nothing
    // on standard output.
    const QStringList cases[] = {
        {},
        {"--save-as"},
        {"--save-as", "out.fr3", a, a},
        {"--password", "x", a},
        {"--password=x", a},
        {"--frobnicate", a},
        {"--password-file", dir.filePath("no-such-file"), a},
    };
    for (const QStringList& args : cases) {
        const ToolRun r = runScan(args);
        EXPECT_EQ(r.status, kScanExitUsage) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
    // Help is no error: it exits clean and documents the password file and exit statuses.
    const ToolRun help = runScan({"--help"});
    EXPECT_EQ(help.status, kScanExitClean);
    EXPECT_TRUE(help.out.contains("--password-file"));
    EXPECT_TRUE(help.out.contains("Exit status"));
}

TEST_F(Tool, SaveAsWritesOnlyAfterACleanLoad) {
    Fr3Fixture f;
    f.dataSets = {"Customers"};
    f.reportPages = {Fr3Memo("M", {"[Customers.\"City\"]"})};
    const QString in = write("in.fr3", f.bytes());
    const QString out = dir.filePath("out.fr3");
    EXPECT_EQ(runScan({"--save-as", out, in}).status, kScanExitClean);
    // The saved copy scans to the same tables and fields as its source.
    EXPECT_EQ(tablesOf(runScan({out}).lines.value(0)), tablesOf(runScan({in}).lines.value(0)));

    // Adding the reserved name makes the load fail, so the target must never be created.
    f.dataSets << "aiTablice";
    const QString bad = write("bad.fr3", f.bytes());
    const QString refused = dir.filePath("refused.fr3");
    const ToolRun r = runScan({"--save-as", refused, bad});
    EXPECT_EQ(r.status, kScanExitErrors);
    EXPECT_FALSE(QFile::exists(refused));
    EXPECT_TRUE(r.err.contains("not saving"));
}

TEST_F(Tool, PasswordsFromAFileOrTheTerminal) {
    Fr3Fixture f;
    f.reportPages = {Fr3Memo("M", {"[Orders.\"Total\"]"})};
    const QString plain = write("plain.fr3", f.bytes());
    const QString locked = dir.filePath("locked.fr3");
    {
        // Saving with a password produces the locked report from the plain one.
        TfrxReport report;
        ASSERT_TRUE(report.LoadFromFile(plain));
        report.SetPassword("geheim");
        report.SaveToFile(locked);
    }
    // The trailing newline in the file is not part of the password, as the clean result shows.
    const QString rightFile = write("right.txt", "geheim\n");
    const QString wrongFile = write("wrong.txt", "nope\n");
    const QString expected = R"([{"fields":["Total"],"name":"Orders"}])";

    ToolRun r = runScan({"--password-file", rightFile, locked});
    EXPECT_EQ(r.status, kScanExitClean) << r.out.toStdString();
    EXPECT_EQ(tablesOf(r.lines.value(0)), expected);

    r = runScan({locked}, QStringLiteral("geheim"));
    EXPECT_EQ(r.status, kScanExitClean) << r.out.toStdString();
    EXPECT_EQ(tablesOf(r.lines.value(0)), expected);

    // A wrong password, and none at all (no terminal, no file): each said as it is.
    const std::pair<ToolRun, const char*> failures[] = {
        {runScan({"--password-file", wrongFile, locked}), "Invalid password"},
        {runScan({locked}), "No password given"},
    };
    for (const auto& [failed, error] : failures) {
        EXPECT_EQ(failed.status, kScanExitErrors);
        EXPECT_EQ(failed.lines.value(0).value("errors").toArray(), QJsonArray({error}))
            << failed.out.toStdString();
    }
}

TEST_F(Tool, SaveAsKeepsEncryptionAndRefusesTargetsThatAreNotRegularFiles) {
    Fr3Fixture f;
    f.reportPages = {Fr3Memo("M", {"[Orders.\"Total\"]"})};
    const QByteArray plain = f.bytes();
    // Encrypted by another tool or an older version: the content holds no password of its own.
    const QString sealed = write("sealed.fr3", TfrxReportStorage::Encrypt(plain, "geheim"));
    const QString password = write("pw.txt", "geheim\n");
    const QString out = dir.filePath("out.fr3");
    ToolRun r = runScan({"--password-file", password, "--save-as", out, sealed});
    ASSERT_EQ(r.status, kScanExitClean) << r.err.toStdString();
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    ASSERT_TRUE(TfrxReportStorage::IsEncrypted(bytes));
    QByteArray decrypted;
    ASSERT_EQ(TfrxReportStorage::Decrypt(bytes, "geheim", decrypted), TfrxReportStorage::TUnlockResult::Ok);
    EXPECT_EQ(decrypted, plain);

    const QString in = write("in.fr3", plain);
    // The directory and the FIFO take names ending in .fr3, so only their kind, not their name,
    // can make the tool refuse them.
    QDir(dir.path()).mkdir("folder.fr3");
    ::mkfifo(QFile::encodeName(dir.filePath("pipe.fr3")).constData(), 0644);
    struct Case {
        const char* name;
        QString target;
        QString reason;
        // Checks afterwards that the target is still what it was: the FIFO still exists and is no
        // regular file, the directory is still a directory.
        std::function<bool()> intact;
    } cases[] = {
        {"FIFO", dir.filePath("pipe.fr3"), "it is a FIFO (named pipe), not a regular file",
         [&] {
             return QFileInfo(dir.filePath("pipe.fr3")).isFile() == false &&
                    QFileInfo::exists(dir.filePath("pipe.fr3"));
         }},
        {"directory", dir.filePath("folder.fr3"), "it is a directory",
         [&] { return QFileInfo(dir.filePath("folder.fr3")).isDir(); }},
        {"missing folder", dir.filePath("nowhere/out.fr3"),
         QStringLiteral("the folder %1 does not exist").arg(dir.filePath("nowhere")), [] { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each refusal goes to standard error as one exact line naming the target and the reason.
        r = runScan({"--save-as", c.target, in});
        EXPECT_EQ(r.status, kScanExitErrors);
        EXPECT_EQ(QString::fromUtf8(r.err),
                  QStringLiteral("orlinde-scan: Cannot save file %1: %2\n").arg(c.target, c.reason));
        EXPECT_TRUE(c.intact());
    }
}

TEST_F(Tool, FileNamesAreTakenByTheirBytes) {
    Fr3Fixture f;
    f.reportPages = {Fr3Memo("M", {"[Orders.\"Total\"]"})};
    const QByteArray raw = QFile::encodeName(dir.path()) + "/latin1_caf\xe9.fr3";
    {
        QFile file;
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        file.write(f.bytes());
    }
    const QString name = NativePath::decode(raw);
    const ToolRun r = runScan({name});
    EXPECT_EQ(r.status, kScanExitClean) << r.out.toStdString();
    EXPECT_TRUE(
        r.out.startsWith("{\"file\": \"" + QFile::encodeName(dir.path()) + "/latin1_caf\\udce9.fr3\""))
        << r.out.toStdString();
    EXPECT_EQ(tablesOf(r.lines.value(0)), R"([{"fields":["Total"],"name":"Orders"}])");
    ::unlink(raw.constData());
}

#if defined(__SANITIZE_ADDRESS__)
// Set under GCC's or Clang's way of announcing AddressSanitizer; without it the test skips.
#define ORLINDE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORLINDE_ASAN 1
#endif
#endif

// The real program, short of memory while it saves: no abort, a message, exit status 1, and
// the old target as it was. Memory is made short with the sanitizer allocator's size limit:
// the template fits under it, the saved copy (a little larger) does not.
TEST_F(Tool, AllocationFailureWhileSavingExitsOneAndLeavesTheTarget) {
#ifndef ORLINDE_ASAN
    GTEST_SKIP() << "needs the sanitizer allocator's size limit (the test preset builds with it)";
#else
    constexpr qsizetype limitMiB = 32;
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                            "<TfrxReport Version=\"6.2.1\">\n  <TfrxReportPage Name=\"Page1\">\n";
    const QByteArray tail = "  </TfrxReportPage>\n</TfrxReport>\n";
    // Pictures of a megabyte a line, filled up to just under the limit.
    QByteArray bytes = head;
    // 32 MiB less 1024 bytes, i.e. 33553408: the input stays below the limit, while the saved copy
    // goes over it.
    const qsizetype size = limitMiB * 1024 * 1024 - 1024;
    for (int i = 0; bytes.size() < size - tail.size(); ++i) {
        const QByteArray start =
            "    <TfrxPictureView Name=\"Picture" + QByteArray::number(i) + "\" Picture.PropData=\"";
        // Room left for picture data once the tail, this element's start and its 4 closing bytes
        // are counted, so the last element ends exactly on size.
        const qsizetype room = size - tail.size() - bytes.size() - start.size() - 4;
        bytes += start + QByteArray(std::min<qsizetype>(room, 1024 * 1024), 'A') + "\"/>\n";
    }
    bytes += tail;
    ASSERT_EQ(bytes.size(), size);
    const QString in = write("big.fr3", bytes);
    const QString target = write("target.fr3", "the old report");
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // allocator_may_return_null makes an allocation over max_allocation_size_mb return null
    // instead of aborting; leak checking is off so it cannot change the exit code.
    env.insert(
        "ASAN_OPTIONS",
        QStringLiteral("allocator_may_return_null=1:max_allocation_size_mb=%1:detect_leaks=0").arg(limitMiB));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(ORLINDE_SCAN_PROGRAM), {"--save-as", target, in});
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QByteArray err = tool.readAllStandardError();
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(tool.exitCode(), kScanExitErrors) << err.toStdString();
    // (The sanitizer warns of the failed allocation on its own line first.)
    EXPECT_TRUE(QString::fromUtf8(err).endsWith(
        QStringLiteral("\norlinde-scan: Cannot save file %1: not enough memory\n").arg(target)))
        << err.toStdString();
    // The load itself went through.
    EXPECT_TRUE(tool.readAllStandardOutput().contains("\"errors\": []"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the old report");
    // Only the input and the target remain, hidden files included, so no temporary file was left
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
#endif
}

// Every template: valid JSON lines, the contract's exit status, and a clean load saved with
// --save-as scans to the same tables and fields. Returns the files that had errors.
QStringList scanEachAndSaveTheCleanOnes(const QStringList& files, const QTemporaryDir& dir) {
    // All files go through one run, so the exit status covers them all together.
    const ToolRun all = runScan(files);
    EXPECT_EQ(all.lines.size(), files.size());
    QStringList withErrors;
    // Bounded by both sizes, so too few output lines give failures rather than an out-of-range
    // index.
    for (int i = 0; i < files.size() && i < all.lines.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const QJsonObject& line = all.lines[i];
        EXPECT_EQ(line.value("file").toString(), files[i]);
        if (!line.value("errors").toArray().isEmpty()) {
            withErrors << QFileInfo(files[i]).fileName();
            continue;
        }
        const QString out = dir.filePath(QStringLiteral("saved%1.fr3").arg(i));
        const ToolRun saved = runScan({"--save-as", out, files[i]});
        EXPECT_EQ(saved.status, kScanExitClean);
        const ToolRun again = runScan({out});
        EXPECT_EQ(again.status, kScanExitClean);
        EXPECT_EQ(tablesOf(again.lines.value(0)), tablesOf(line));
    }
    EXPECT_EQ(all.status, withErrors.isEmpty() ? kScanExitClean : kScanExitErrors);
    return withErrors;
}

TEST_F(Tool, Fixtures) {
    const QStringList files = testfiles::fixtureFiles();
    ASSERT_FALSE(files.isEmpty());
    // glued.fr3 is the only fixture expected to load with errors.
    EXPECT_EQ(scanEachAndSaveTheCleanOnes(files, dir), QStringList{QStringLiteral("glued.fr3")});
    // The data-set list of a file with the short declaration is in the file's code page.
    const ToolRun ansi = runScan({testfiles::fixture(QStringLiteral("ansi-declaration.fr3"))});
    QStringList names;
    for (const QJsonValue& table : ansi.lines.value(0).value("tables").toArray())
        names << table.toObject().value("name").toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Računi"))) << names.join(u',').toStdString();
}

TEST_F(Tool, Corpus) {
    ORLINDE_REQUIRE_CORPUS();
    const QStringList files = testfiles::corpusFiles();
    // At least one corpus file must load cleanly and survive the save round trip.
    EXPECT_LT(scanEachAndSaveTheCleanOnes(files, dir).size(), files.size());
}

} // namespace
