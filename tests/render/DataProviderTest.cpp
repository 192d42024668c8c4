/*
 * Tests the data providers a report reads from: generated sample rows, CSV files in a folder, and
 * SQLite databases with tables and parameterised queries. It also tests the JSON data
 * configuration that picks among them. Most checks go through readAll, which opens a cursor by
 * table name, optionally under a master record, and collects every row as a list of values in
 * field order. The SQLite tests build their files over separately named Qt connections. Each named
 * connection is removed only after its QSqlDatabase and QSqlQuery objects have gone out of scope.
 */
#include "render/CsvDataProvider.h"
#include "render/DataConfig.h"
#include "render/SampleDataProvider.h"
#include "render/SqlDataProvider.h"
#include "render/Value.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace render;

namespace {

// Drains a cursor into memory, reading as many values per row as fieldNames() lists at that
// moment. A failed open is recorded as a non-fatal failure carrying the provider's error text and
// yields an empty vector, so the caller's own size check fails instead of indexing into nothing.
std::vector<QVariantList> readAll(DataProvider& p, const QString& table,
                                  const MasterRecord* master = nullptr) {
    QString error;
    std::unique_ptr<DataCursor> c = p.open(table, master, &error);
    EXPECT_TRUE(c) << error.toStdString();
    std::vector<QVariantList> rows;
    if (!c) return rows;
    // value() is read only after next() has moved onto a row. readAll never looks at errorString,
    // so a read that stops early shows up only as too few rows.
    while (c->next()) {
        QVariantList row;
        for (int i = 0; i < c->fieldNames().size(); ++i)
            row << c->value(i);
        rows.push_back(row);
    }
    return rows;
}

// Providers a and b share seed 42, so their six rows must be identical; c uses seed 43 and must
// differ somewhere. Tables are looked up regardless of case: "racuni" finds the schema named
// "Racuni".
TEST(SampleData, ValuesSuitTheFieldNamesAndRepeatForASeed) {
    const TableSchema orders{
        "Racuni", {"ID", "DATUM", "IZNOS", "KOLICINA", "NAZIV_KUPCA", "NAPOMENA"}, {}, {}};
    SampleDataProvider a({orders}, 6, 42), b({orders}, 6, 42), c({orders}, 6, 43);
    const auto rows = readAll(a, "racuni");
    ASSERT_EQ(rows.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const QVariantList& r = rows[i];
        // Row i of the generated rows carries ID i + 1, so the six IDs run 1 to 6.
        EXPECT_EQ(r[0].toLongLong(), i + 1);
        // The value types follow the field names: DATUM gives a QDate, IZNOS a positive double,
        // KOLICINA a 64-bit integer, NAZIV_KUPCA text, and NAPOMENA non-empty text.
        EXPECT_EQ(r[1].typeId(), QMetaType::QDate);
        EXPECT_EQ(r[2].typeId(), QMetaType::Double);
        EXPECT_GT(r[2].toDouble(), 0);
        EXPECT_EQ(r[3].typeId(), QMetaType::LongLong);
        EXPECT_EQ(r[4].typeId(), QMetaType::QString);
        EXPECT_FALSE(r[5].toString().isEmpty());
    }
    EXPECT_EQ(readAll(b, "Racuni"), rows);
    EXPECT_NE(readAll(c, "Racuni"), rows);
    // What the report computes with decides over the name.
    TableSchema hinted{"T", {"NAPOMENA", "X"}, {"NAPOMENA"}, {"X"}};
    // In this schema the third list names a field the report uses as a number and the fourth a
    // field it uses as a date. So NAPOMENA, which gave text above, must now give something
    // toNumber accepts, and X must give a QDate.
    SampleDataProvider h({hinted}, 1, 1);
    const auto row = readAll(h, "T").at(0);
    EXPECT_TRUE(toNumber(row[0]).has_value());
    EXPECT_EQ(row[1].typeId(), QMetaType::QDate);
}

TEST(SampleData, DetailRowsCarryTheirMastersKeys) {
    // Two tables with four generated rows each and no seed argument. Stavke shares the field name
    // KUPAC_ID with Kupci, which is how its rows are tied to a master.
    SampleDataProvider p(
        {{"Kupci", {"KUPAC_ID", "NAZIV"}, {}, {}}, {"Stavke", {"ID", "KUPAC_ID", "IZNOS"}, {}, {}}}, 4);
    const auto masters = readAll(p, "Kupci");
    std::vector<std::vector<QVariantList>> details;
    for (const QVariantList& m : masters) {
        // The master record passes the master's table name, its field names and the current row's
        // values, so the provider can copy KUPAC_ID into the detail rows it generates.
        const MasterRecord record{"Kupci", {"KUPAC_ID", "NAZIV"}, m, nullptr};
        details.push_back(readAll(p, "Stavke", &record));
        for (size_t i = 0; i < details.back().size(); ++i) {
            EXPECT_EQ(details.back()[i][1], m[0]); // the key
            // Numbering of the detail's own ID restarts at 1 for every master instead of
            // continuing across masters.
            EXPECT_EQ(details.back()[i][0].toLongLong(),
                      static_cast<qint64>(i + 1)); // a bare ID stays the row's own
        }
    }
    // Each master has detail rows of its own.
    EXPECT_NE(details[0].at(0).at(2), details[1].at(0).at(2));
}

// The written file mixes CRLF and LF line ends, a quoted comma, a quoted CRLF inside a field, a
// doubled quote, an empty last field, a blank line between records and a final record with no line
// end. Exactly three records must come back. The three bytes ahead of the header must not reach
// the first field name.
TEST(CsvData, ReadsQuotedFieldsAsRfc4180HasThem) {
    QTemporaryDir dir;
    QFile f(dir.filePath("Kupci.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBFID,NAZIV,NAPOMENA\r\n"
            "1,\"Horvat, Ana\",\"two\r\nlines\"\r\n"
            "\r\n"
            "2,\"say \"\"hi\"\"\",\n"
            "3,Čvor,last");
    f.close();
    CsvDataProvider p(dir.path());
    // Table names come from the file names without the .csv suffix, in the case they have on disk.
    EXPECT_EQ(p.tableNames(), QStringList{"Kupci"});
    QString error;
    // Opening is case-insensitive: KUPCI finds Kupci.csv.
    auto c = p.open("KUPCI", nullptr, &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->fieldNames(), (QStringList{"ID", "NAZIV", "NAPOMENA"}));
    // All values come back as strings, including the ID column; the CSV provider does no type
    // conversion.
    const auto rows = readAll(p, "Kupci");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QVariantList{"1", "Horvat, Ana", "two\r\nlines"}));
    // The field after the last comma is expected as an empty string, and the doubled quotes
    // collapse to single ones.
    EXPECT_EQ(rows[1], (QVariantList{"2", "say \"hi\"", ""}));
    EXPECT_EQ(rows[2], (QVariantList{"3", QString::fromUtf8("Čvor"), "last"}));
    // An unknown table makes open fail, and the error text must name the table it was asked for.
    EXPECT_FALSE(p.open("Missing", nullptr, &error));
    EXPECT_TRUE(error.contains("Missing"));
}

// A field longer than a memo prints is kept up to the limit and the rest is read past, quoting
// and all, with one warning naming the table, record and field; the records after it are whole.
TEST(CsvData, AHugeFieldIsCutAsItStreamsByWithAWarning) {
    // The expected warning text spells this limit as 1000000 characters. The kept lengths below
    // are all measured against it. For "quoted", the doubled quote decodes to one character, so
    // the kept text is (cap − 2) + 1 + 1 = cap characters. The following million repeats of
    // newline, quote, comma must then be skipped without a newline inside quotes ending the
    // record.
    const qsizetype cap = CsvDataProvider::kMaxFieldLength;
    struct Case {
        const char* name;
        QByteArray body; // the BODY field as written in the file
        QString kept;
        bool cut;
    } cases[] = {
        // Separators, doubled quotes and line breaks on both sides of the cut.
        {"quoted", '"' + QByteArray(cap - 2, 'x') + "\"\"," + QByteArray("\n\"\",").repeated(1'000'000) + '"',
         QString(cap - 2, u'x') + "\",", true},
        {"plain", QByteArray(3 * cap, 'y'), QString(cap, u'y'), true},
        // Characters, not bytes, and UTF-8 sequences split across reads.
        {"two-byte characters", QByteArray("\xC4\x8C").repeated(cap + cap / 2), QString(cap, QChar(0x10C)),
         true},
        {"exactly the limit", '"' + QByteArray(cap, 'z') + '"', QString(cap, u'z'), false},
    };
    QTemporaryDir dir;
    QFile f(dir.filePath("Notes.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID,BODY,TAIL\n");
    int id = 0;
    for (const Case& c : cases) {
        const QByteArray n = QByteArray::number(++id);
        // Each record is ID, BODY, then "after <ID>" in TAIL. Checking TAIL later proves that the
        // parser found the right end of the cut field. Line ends alternate with the LF used
        // elsewhere.
        f.write(n + ',' + c.body + ",after " + n + "\r\n");
    }
    // Fields the header does not name are read past too.
    f.write("9,b,c," + QByteArray(3 * cap, 'w') + ",more\n10,last,end\n");
    f.close();

    CsvDataProvider p(dir.path());
    QString error;
    auto cursor = p.open("Notes", nullptr, &error);
    ASSERT_TRUE(cursor) << error.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // errorString explains a false from next(); SCOPED_TRACE attaches the case name to any
        // failure.
        ASSERT_TRUE(cursor->next()) << cursor->errorString().toStdString();
        const QString body = cursor->value(1).toString();
        EXPECT_EQ(body.size(), c.kept.size());
        EXPECT_TRUE(body == c.kept);
        EXPECT_EQ(cursor->value(2).toString(), QStringLiteral("after %1").arg(cursor->value(0).toInt()));
        // The test expects exactly one warning after each cut record and none after the record of
        // exactly cap characters, so the limit is inclusive.
        const QList<RenderWarning> warnings = cursor->takeWarnings();
        ASSERT_EQ(warnings.size(), c.cut ? 1 : 0);
        if (c.cut) {
            EXPECT_EQ(
                warnings.first().message,
                QStringLiteral("the table Notes, record %1, field BODY is longer than 1000000 characters; "
                               "the rest is left out")
                    .arg(cursor->value(0).toInt()));
        }
    }
    // Record 9 has five fields against a three-field header. fieldNames stays at three, and the
    // overlong fifth field must produce no warning.
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->fieldNames().size(), 3);
    EXPECT_EQ(cursor->value(2).toString(), "c");
    // Index 3 lies past the header, and reading it gives a null QVariant rather than the extra
    // field.
    EXPECT_TRUE(cursor->value(3).isNull());
    EXPECT_TRUE(cursor->takeWarnings().isEmpty());
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->value(1).toString(), "last");
    // After record 10 the data ends, and the end must come with an empty errorString so it cannot
    // be mistaken for a failure.
    EXPECT_FALSE(cursor->next());
    EXPECT_TRUE(cursor->errorString().isEmpty());
}

TEST(SqlData, QueryParametersAreFoundOutsideStringsCommentsAndCasts) {
    EXPECT_EQ(SqlDataProvider::queryParameters(
                  "SELECT * FROM t WHERE a = :KUPAC_ID AND b = ':NOT' AND c::text = :Name -- :gone\n"
                  "AND d = /* :gone */ :KUPAC_ID AND e = \":quoted\" AND f = :1"),
              (QStringList{"KUPAC_ID", "Name"}));
}

TEST(SqlData, TablesAndQueriesWithBoundMasterValues) {
    QTemporaryDir dir;
    const QString path = dir.filePath("db.sqlite");
    {
        // The database is built over its own named connection inside a block. This ensures that db
        // and q are destroyed before removeDatabase runs, which Qt requires of a connection it
        // removes.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make-db");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE kupac (ID INTEGER, NAZIV TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO kupac VALUES (1, 'a'), (2, 'b')"));
        // The identifier is written with SQL quoting, where an embedded double quote is doubled.
        // The later read uses the plain name weird "name, so the provider must quote it itself.
        ASSERT_TRUE(q.exec("CREATE TABLE \"weird \"\"name\" (X INTEGER)"));
        ASSERT_TRUE(q.exec("INSERT INTO \"weird \"\"name\" VALUES (7)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("make-db");
    QString error;
    // Besides the file's own tables, the provider gets one query named Odabrani whose SQL has a
    // :KUPAC_ID parameter, to be filled from a master record.
    auto p = SqlDataProvider::openSqlite(
        path, {{"Odabrani", "db", {}, "SELECT NAZIV FROM kupac WHERE ID = :KUPAC_ID", {}, {}}}, &error);
    ASSERT_TRUE(p) << error.toStdString();
    // Table lookup is case-insensitive: the table was created as kupac.
    EXPECT_TRUE(p->hasTable("KUPAC"));
    EXPECT_EQ(readAll(*p, "kupac").size(), 2u);
    EXPECT_EQ(readAll(*p, "weird \"name").at(0).at(0).toInt(), 7);
    // The master's field KUPAC_ID matches the query parameter by name, so 2 is bound and the query
    // returns the single row with NAZIV "b".
    const MasterRecord master{"M", {"KUPAC_ID"}, {2}, nullptr};
    EXPECT_EQ(readAll(*p, "Odabrani", &master), (std::vector<QVariantList>{{"b"}}));
    // A hostile value is a value, not SQL.
    const MasterRecord hostile{"M", {"KUPAC_ID"}, {"1 OR 1=1"}, nullptr};
    // The text is bound as one parameter value, so no ID equals it and no rows come back; had it
    // been pasted into the SQL, both rows would have matched.
    EXPECT_TRUE(readAll(*p, "Odabrani", &hostile).empty());
    // Read-only: a report never writes to its data.
    auto writer = SqlDataProvider::openSqlite(path, {{"W", "db", {}, "DELETE FROM kupac", {}, {}}}, &error);
    // Creating a provider with a DELETE query succeeds; running that query is what must fail, and
    // the second count of kupac shows both rows remain.
    ASSERT_TRUE(writer);
    EXPECT_FALSE(writer->open("W", nullptr, &error));
    EXPECT_EQ(readAll(*p, "kupac").size(), 2u);
}

// How many rows of t a plain immutable read of the file sees, or -1 when it fails.
int immutableCount(const QString& path) {
    // immutable=1 tells SQLite the file cannot change, so it takes no locks and ignores any
    // write-ahead log or journal beside it. The count therefore reflects only what is in the main
    // file. The result stays -1 if opening, running the query or stepping to its row fails.
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "immutable-read");
        db.setDatabaseName("file:" + path + "?immutable=1");
        db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
        QSqlQuery q(db);
        if (db.open() && q.exec("SELECT count(*) FROM t") && q.next()) rows = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("immutable-read");
    return rows;
}

// Sizes and change times of the files in a folder.
QStringList folderState(const QString& folder) {
    // Each entry lists name, size and modification time in milliseconds, sorted by name and
    // including hidden files. Comparing two snapshots reveals any file the provider created, grew
    // or touched.
    QStringList out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        out << QStringLiteral("%1 %2 %3")
                   .arg(f.fileName())
                   .arg(f.size())
                   .arg(f.lastModified().toMSecsSinceEpoch());
    return out;
}

// Commits a writer has not yet moved into the database file (its write-ahead log, or the
// journal of a transaction it has not finished) are read as a reader of the database sees
// them, and nothing beside the database is created or changed.
TEST(SqlData, ReadsWhatAWriterCommittedAndWritesNothingBeside) {
    // Each case leaves the writer connection open with changes the main file alone does not show
    // correctly. "committed" is how many rows a proper reader must count. In the WAL case, three
    // rows with n ≤ 3 are copied as 2001 to 2003 and stay in the log because automatic checkpoints
    // are off. In the DELETE case, a cache of one page forces the uncommitted deletes and updates
    // out to the file.
    struct Case {
        const char* name;
        const char* journalMode;
        // Run by the writer, which stays open, after 2000 rows are committed to the file.
        QStringList pending;
        int committed;
    } cases[] = {
        {"rows only in the write-ahead log",
         "WAL",
         {"PRAGMA wal_autocheckpoint=0", "INSERT INTO t SELECT n + 2000, 'late' FROM t WHERE n <= 3"},
         2003},
        // The writer's changes reach the file before it commits; the journal undoes them.
        {"a transaction left open",
         "DELETE",
         {"PRAGMA cache_size=1", "BEGIN", "DELETE FROM t WHERE n > 10", "UPDATE t SET v = 'changed'"},
         2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("live.sqlite");
        QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", "live-writer");
        writer.setDatabaseName(path);
        ASSERT_TRUE(writer.open());
        {
            QSqlQuery q(writer);
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(c.journalMode)));
            ASSERT_TRUE(q.exec("CREATE TABLE t (n INTEGER, v TEXT)"));
            // The 2000 rows carry 200-character zero-padded text, so the table spans many pages.
            // This gives the one-page cache in the DELETE case something to spill.
            ASSERT_TRUE(
                q.exec("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 2000) "
                       "INSERT INTO t SELECT n, printf('%0200d', n) FROM g"));
            if (QByteArrayView(c.journalMode) == "WAL") {
                // The checkpoint moves the first 2000 rows into the main file and empties the log.
                // Only the pending statements then live outside the file.
                ASSERT_TRUE(q.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
            }
            for (const QString& statement : c.pending)
                ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
        }
        // What reading the file alone would show.
        ASSERT_NE(immutableCount(path), c.committed);
        const QStringList before = folderState(dir.path());

        QString error;
        auto p = SqlDataProvider::openSqlite(path, {}, &error);
        ASSERT_TRUE(p) << error.toStdString();
        const auto rows = readAll(*p, "t");
        EXPECT_EQ(static_cast<int>(rows.size()), c.committed);
        if (!rows.empty()) {
            // In the DELETE case the open transaction set every v to 'changed'; a correct read
            // must still show the committed text.
            EXPECT_NE(rows.back().at(1).toString(), "changed");
        }
        // The provider is destroyed before the second snapshot, so anything it does while closing
        // is also caught by the comparison.
        p.reset();
        EXPECT_EQ(folderState(dir.path()), before);

        {
            QSqlQuery q(writer);
            // Only the DELETE case has an open transaction; it is rolled back before the writer
            // closes so the next case starts clean.
            if (QByteArrayView(c.journalMode) == "DELETE") {
                EXPECT_TRUE(q.exec("ROLLBACK"));
            }
        }
        writer.close();
        // Replacing the handle with an empty one drops the last reference to the connection;
        // removeDatabase would otherwise find it still in use.
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase("live-writer");
    }
}

TEST(DataConfig, ReadsWritesAndRefusesWhatDoesNotBelong) {
    QString error;
    const QByteArray json =
        R"({"connections": [{"name": "shop", "driver": "sqlite", "database": "shop.sqlite"},
                                               {"name": "files", "driver": "csv", "folder": "csv"}],
        "tables": [{"name": "Lines", "connection": "files", "master": "Orders",
                    "relation": [{"field": "ORDER_ID", "masterField": "ID"}]}],
        "sampleRows": 3, "seed": 9})";
    // Relative paths such as shop.sqlite and the csv folder are read against the given base
    // directory.
    const std::optional<DataConfig> c = DataConfig::fromJson(json, "/base", &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->connections.size(), 2);
    EXPECT_EQ(c->tables.at(0).relation.at(0).masterField, "ID");
    EXPECT_EQ(c->sampleRows, 3);
    EXPECT_EQ(c->seed, 9u);
    // Written and read back: the same.
    const std::optional<DataConfig> again = DataConfig::fromJson(c->toJson(), "/base", &error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->toJson(), c->toJson());
    // The data settings sit beside the report, with its suffix replaced by .data.json.
    EXPECT_EQ(DataConfig::pathForReport("/x/report.fr3"), "/x/report.data.json");

    struct Bad {
        const char* json;
        const char* says;
    } bad[] = {
        {"[1]", "JSON object"},
        {"{", "not valid JSON"},
        {R"({"conections": []})", "unknown setting"},
        {R"({"connections": [{"name": "db", "driver": "postgresql", "password": "x"}]})", "passwords"},
        {R"({"connections": [{"driver": "csv"}]})", "no \"name\""},
        {R"({"tables": [{"name": "T", "connection": "none"}]})", "no known connection"},
        {R"({"connections": [{"name": "a", "driver": "csv"}, {"name": "A", "driver": "csv"}]})",
         "two connections"},
    };
    // Each bad input must be refused, with an error containing the phrase paired with it. Examples
    // are a misspelt key, a stored password, a nameless connection, a table pointing at no
    // connection, and names that differ only in case.
    for (const Bad& b : bad) {
        error.clear();
        EXPECT_FALSE(DataConfig::fromJson(b.json, "/", &error)) << b.json;
        EXPECT_TRUE(error.contains(QString::fromUtf8(b.says))) << error.toStdString();
    }
    // A driver nobody registered is named with the ones there are.
    const std::optional<DataConfig> pg =
        DataConfig::fromJson(R"({"connections": [{"name": "db", "driver": "nosuchdb"}]})", "/", &error);
    // An unknown driver name passes the parser; it is only createDataProvider that fails, and its
    // error lists drivers that exist, csv among them.
    ASSERT_TRUE(pg);
    EXPECT_FALSE(createDataProvider(*pg, {}, &error));
    EXPECT_TRUE(error.contains("csv")) << error.toStdString();
}

} // namespace
