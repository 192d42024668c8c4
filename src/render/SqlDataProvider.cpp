#include "SqlDataProvider.h"
#include "RegularFile.h"
#include "SqlOrder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <sqlite3.h>

namespace render {

namespace {

class SqlCursor : public DataCursor {
public:
    // hidden: columns at the end that are the reading's own, not the table's.
    explicit SqlCursor(QSqlQuery query, int hidden = 0) : m_query(std::move(query)) {
        const QSqlRecord rec = m_query.record();
        for (int i = 0; i < rec.count() - hidden; ++i)
            m_fields << rec.fieldName(i);
    }
    QStringList fieldNames() const override { return m_fields; }
    bool next() override { return m_query.next(); }
    QVariant value(int index) const override {
        const QVariant v = m_query.value(index);
        return v.isNull() ? QVariant() : v;
    }
    QString errorString() const override {
        return m_query.lastError().type() == QSqlError::NoError ? QString() : m_query.lastError().text();
    }

private:
    mutable QSqlQuery m_query;
    QStringList m_fields;
};

// Lets a statement read and nothing else: a report's query must not write a file (VACUUM INTO,
// ATTACH), change the database, or load code.
int readOnlyAuthorizer(void*, int action, const char* arg1, const char* arg2, const char*, const char*) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        return arg2 && sqlite3_stricmp(arg2, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_PRAGMA: {
        // The pragmas that describe tables (the driver asks them for field lists); none that set.
        static const char* const describing[] = {"table_info",    "table_xinfo", "index_list",
                                                 "index_info",    "index_xinfo", "foreign_key_list",
                                                 "collation_list"};
        for (const char* name : describing)
            if (arg1 && sqlite3_stricmp(arg1, name) == 0) return SQLITE_OK;
        return SQLITE_DENY;
    }
    default:
        return SQLITE_DENY;
    }
}

// Reads the header: nothing when the file looks whole, else why it is not a usable database.
std::optional<QString> sqliteHeaderProblem(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return f.errorString();
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("not an SQLite database");
    auto be = [&](int at, int bytes) {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | static_cast<quint8>(header.at(at + i));
        return v;
    };
    quint64 pageSize = be(16, 2);
    if (pageSize == 1) pageSize = 65536;
    const quint64 pages = be(28, 4);
    // The page count is only kept up to date when the two change counters agree.
    if (pages > 0 && be(24, 4) == be(92, 4) && static_cast<quint64>(f.size()) < pages * pageSize)
        return QStringLiteral("the file is damaged: it holds %1 of the %2 bytes its header counts")
            .arg(f.size())
            .arg(pages * pageSize);
    return std::nullopt;
}

// Copies one file whole into dir; false with *error set.
bool copyInto(const QString& path, const QString& dir, QString* error) {
    QFile in;
    if (!RegularFile::open(in, path, error)) return false;
    QFile out(QDir(dir).filePath(QFileInfo(path).fileName()));
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot copy %1: %2").arg(path, out.errorString());
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            *error = QStringLiteral("cannot read %1: %2").arg(path, in.errorString());
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            *error = QStringLiteral("cannot copy %1: %2").arg(path, out.errorString());
            return false;
        }
    }
    if (!out.flush()) {
        *error = QStringLiteral("cannot copy %1: %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

// The files beside a database that hold commits not yet in it: a write-ahead log, or the
// journal of a transaction a writer left unfinished. Immutable reading ignores both.
QStringList pendingSidecars(const QString& file) {
    QStringList found;
    for (const char* suffix : {"-wal", "-journal"}) {
        const QFileInfo info(file + QLatin1String(suffix));
        if (info.size() > 0 || info.isSymLink()) found << info.filePath();
    }
    return found;
}

// What a copy depends on: sizes and change times of the database and its sidecars.
QString fileStamps(const QStringList& files) {
    QString stamp;
    for (const QString& f : files) {
        const QFileInfo info(f);
        stamp +=
            QStringLiteral("%1:%2:%3;").arg(f).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    return stamp;
}

// Copies the database and its sidecars into a private folder, again while a writer changes them
// under the copy. The copy, not the user's file, then takes SQLite's recovery.
std::unique_ptr<QTemporaryDir> snapshot(const QString& file, const QStringList& sidecars, QString* error) {
    for (const QString& s : sidecars)
        if (QFileInfo(s).isSymLink()) {
            *error = QStringLiteral("%1 is a link; the database is not read through it").arg(s);
            return nullptr;
        }
    const QStringList files = QStringList{file} + sidecars;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid()) {
            *error = QStringLiteral("cannot make a private copy of %1: %2").arg(file, dir->errorString());
            return nullptr;
        }
        const QString before = fileStamps(files);
        for (const QString& f : files)
            if (!copyInto(f, dir->path(), error)) return nullptr;
        if (fileStamps(files) == before) return dir;
    }
    *error = QStringLiteral("%1 kept changing while it was copied to be read").arg(file);
    return nullptr;
}

} // namespace

QString newSqlConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("orlinde-render-%1").arg(++counter);
}

SqlDataProvider::SqlDataProvider(QSqlDatabase database, QList<DataTableConfig> tables)
    : m_db(std::move(database)), m_connectionName(m_db.connectionName()), m_tables(std::move(tables)) {
    m_dbTables = m_db.tables(QSql::Tables) + m_db.tables(QSql::Views);
}

SqlDataProvider::~SqlDataProvider() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::unique_ptr<SqlDataProvider> SqlDataProvider::openSqlite(const QString& file,
                                                             QList<DataTableConfig> tables, QString* error) {
    if (!QFileInfo(file).isFile()) {
        if (error) *error = QStringLiteral("no database file %1").arg(file);
        return nullptr;
    }
    if (const std::optional<QString> problem = sqliteHeaderProblem(file)) {
        if (error) *error = QStringLiteral("%1: %2").arg(file, *problem);
        return nullptr;
    }
    // Commits still beside the database are read from a private copy of it and them: opening
    // the user's file other than immutably would create or change files beside it.
    std::unique_ptr<QTemporaryDir> copy;
    QString readFrom = file;
    if (const QStringList sidecars = pendingSidecars(file); !sidecars.isEmpty()) {
        QString why;
        copy = snapshot(file, sidecars, &why);
        if (!copy) {
            if (error) *error = QStringLiteral("%1: %2").arg(file, why);
            return nullptr;
        }
        readFrom = QDir(copy->path()).filePath(QFileInfo(file).fileName());
    }
    const QString name = newSqlConnectionName();
    auto fail = [&](const QString& message) -> std::unique_ptr<SqlDataProvider> {
        if (error) *error = QStringLiteral("%1: %2").arg(file, message);
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        return nullptr;
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!db.isValid()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            if (error) *error = QStringLiteral("the SQLite driver of Qt SQL is not installed");
            return nullptr;
        }
        if (copy) {
            // The copy is ours: SQLite may replay the log or roll back the journal into it.
            db.setDatabaseName(readFrom);
        } else {
            // Immutable: no journal, no lock file, nothing written beside the database.
            db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) +
                               QStringLiteral("?immutable=1"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        }
        if (!db.open()) {
            const QString why = db.lastError().text();
            db = QSqlDatabase();
            return fail(QStringLiteral("cannot open: %1").arg(why));
        }
        const QVariant handle = db.driver()->handle();
        sqlite3* connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                                  ? *static_cast<sqlite3* const*>(handle.constData())
                                  : nullptr;
        if (!connection) {
            db = QSqlDatabase();
            return fail(QStringLiteral("the SQLite driver gives no handle to restrict the connection with"));
        }
        sqlite3_set_authorizer(connection, readOnlyAuthorizer, nullptr);
        sqlite3_limit(connection, SQLITE_LIMIT_ATTACHED, 0);
        // A file that is not a database, or a damaged one, fails here rather than serving no tables.
        QSqlQuery schema(db);
        if (!schema.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString why = schema.lastError().databaseText();
            schema = QSqlQuery();
            db = QSqlDatabase();
            return fail(why.isEmpty() ? QStringLiteral("not an SQLite database") : why);
        }
        schema = QSqlQuery();
        auto provider = std::make_unique<SqlDataProvider>(db, std::move(tables));
        provider->m_copy = std::move(copy);
        return provider;
    }
}

QStringList SqlDataProvider::tableNames() const {
    return configuredAndDatabaseTables(m_tables, m_dbTables);
}

QStringList SqlDataProvider::queryParameters(const QString& q) {
    QStringList names;
    for (qsizetype i = 0; i < q.size(); ++i) {
        const QChar c = q.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = q.indexOf(c, i + 1);
            if (end < 0) break;
            i = end;
        } else if (c == u'-' && i + 1 < q.size() && q.at(i + 1) == u'-') {
            const qsizetype end = q.indexOf(u'\n', i);
            if (end < 0) break;
            i = end;
        } else if (c == u'/' && i + 1 < q.size() && q.at(i + 1) == u'*') {
            const qsizetype end = q.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0) break;
            i = end + 1;
        } else if (c == u':') {
            if (i + 1 < q.size() && q.at(i + 1) == u':') {
                ++i; // a cast
                continue;
            }
            qsizetype j = i + 1;
            while (j < q.size() && (q.at(j).isLetterOrNumber() || q.at(j) == u'_'))
                ++j;
            if (j > i + 1 && !q.at(i + 1).isDigit()) {
                const QString name = q.mid(i + 1, j - i - 1);
                if (!names.contains(name)) names << name;
            }
            i = j - 1;
        }
    }
    return names;
}

QString SqlDataProvider::statementFor(const QString& table) const {
    const DataTableConfig* config = nullptr;
    for (const DataTableConfig& t : m_tables)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0) config = &t;
    if (config && !config->query.trimmed().isEmpty()) return config->query;
    QString source = config && !config->source.isEmpty() ? config->source : table;
    for (const QString& t : m_dbTables)
        if (t.compare(source, Qt::CaseInsensitive) == 0) source = t;
    return QStringLiteral("SELECT * FROM %1")
        .arg(m_db.driver()->escapeIdentifier(source, QSqlDriver::TableName));
}

bool SqlDataProvider::run(QSqlQuery& query, const QString& text, const QString& parametersOf,
                          const MasterRecord* master) {
    query.setForwardOnly(true);
    if (!query.prepare(text)) return false;
    for (const QString& name : queryParameters(parametersOf)) {
        const std::optional<QVariant> v = master ? master->value(name) : std::nullopt;
        query.bindValue(u':' + name, v ? *v : QVariant());
    }
    return query.exec();
}

std::unique_ptr<DataCursor> SqlDataProvider::open(const QString& table, const MasterRecord* master,
                                                  QString* error) {
    const QString text = statementFor(table);
    QSqlQuery query(m_db);
    if (!run(query, text, text, master)) {
        if (error) *error = query.lastError().text();
        return nullptr;
    }
    return std::make_unique<SqlCursor>(std::move(query));
}

std::unique_ptr<DataCursor> SqlDataProvider::openOrdered(const QString& table, const MasterRecord* master,
                                                         const QStringList& fields) {
    // The statement's columns first: only they may be named in the order.
    const QString text = statementFor(table);
    QStringList columns;
    {
        QSqlQuery probe(m_db);
        if (!run(probe, SqlOrder::columnsProbe(text), text, master)) return nullptr;
        const QSqlRecord rec = probe.record();
        for (int i = 0; i < rec.count(); ++i)
            columns << rec.fieldName(i);
    }
    const QString ordered = SqlOrder::ordered(text, fields, columns, *m_db.driver());
    if (ordered.isEmpty()) return nullptr;
    QSqlQuery query(m_db);
    if (!run(query, ordered, text, master)) return nullptr;
    return std::make_unique<SqlCursor>(std::move(query), 1);
}

} // namespace render
