/*
 * Reads report tables from a PostgreSQL server through Qt SQL's QPSQL driver.
 * openPostgresConnection takes a password remembered for this session, decides from the trust
 * settings whether the client's own stored credentials may be used, and calls connect, which
 * checks the connection options, opens a first pooled connection and lists the database's tables
 * and views. openTable takes a free pooled connection, opening another when all are busy, starts a
 * read-only transaction with a statement timeout, builds the statement from the table's query or
 * its name plus master-detail conditions, may wrap it in an order, and hands the result to a
 * Cursor. The Cursor frees the connection when its result was read to the end and drops it
 * otherwise.
 */
#include "PostgresDataProvider.h"

#include "SqlDataProvider.h"
#include "SqlOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace render {

namespace {

QMutex& passwordMutex() {
    static QMutex m;
    return m;
}

// Passwords typed in during this process, shared by every provider and guarded by passwordMutex();
// they stay until forgetPostgresPasswords().
QHash<QString, QString>& sessionPasswords() {
    static QHash<QString, QString> passwords;
    return passwords;
}

QString passwordKey(const DataConnectionConfig& c) {
    // User "reader", host "db", port 5432 and database "sales" give "reader@db:5432/sales".
    return QStringLiteral("%1@%2:%3/%4").arg(c.user, c.host).arg(c.port).arg(c.database);
}

// The server wants a password, or refused the one given.
bool isPasswordProblem(const QSqlError& e) {
    // Recognised by the error code or by the server's message text.
    const QString text = e.databaseText();
    return e.nativeErrorCode() == u"28P01" || text.contains(u"no password supplied") ||
           text.contains(u"password authentication failed");
}

QString serverMessage(const QSqlError& e) {
    const QString text = e.databaseText().trimmed();
    // The server's own text when there is one, otherwise Qt's general error text.
    return text.isEmpty() ? e.text() : text;
}

// The keys of libpq connection options ("key=value", separated by blanks or ';', values
// possibly in single quotes); nothing when the text cannot be read as such.
std::optional<QStringList> optionKeys(const QString& options) {
    // Keys are lower-cased for the checks below. "sslmode=require; application_name='a b'" gives
    // sslmode and application_name; "sslmode" without '=' or a quote left open gives nothing, and
    // an empty text gives an empty list.
    QStringList keys;
    qsizetype i = 0;
    const qsizetype n = options.size();
    auto blank = [&](qsizetype at) { return options.at(at).isSpace() || options.at(at) == u';'; };
    while (true) {
        while (i < n && blank(i))
            ++i;
        if (i >= n) return keys;
        const qsizetype start = i;
        while (i < n && options.at(i) != u'=' && !blank(i))
            ++i;
        keys << options.mid(start, i - start).toLower();
        while (i < n && options.at(i).isSpace())
            ++i;
        if (i >= n || options.at(i) != u'=') return std::nullopt;
        ++i;
        while (i < n && options.at(i).isSpace())
            ++i;
        if (i < n && options.at(i) == u'\'') {
            // Inside quotes a backslash makes the next character literal, so \' does not end the
            // value.
            for (++i; i < n && options.at(i) != u'\''; ++i)
                if (options.at(i) == u'\\') ++i;
            if (i >= n) return std::nullopt;
            ++i;
        } else {
            while (i < n && !blank(i))
                ++i;
        }
    }
}

// Options that would send the connection, or the user's credentials, elsewhere than the
// configuration's own fields say, or read a file the user did not choose.
bool isForbiddenOption(const QString& key) {
    static const QStringList forbidden{"host",     "hostaddr",    "port",      "dbname",      "user",
                                       "password", "passfile",    "service",   "sslkey",      "sslcert",
                                       "sslcrl",   "sslrootcert", "sslcrldir", "sslpassword", "krbsrvname"};
    // Keys arrive lower-cased from optionKeys, so "Host" is caught as well.
    return forbidden.contains(key);
}

// Skips blanks and comments (nested, as the server reads them) from i.
qsizetype skipBlanks(const QString& q, qsizetype i) {
    while (i < q.size()) {
        if (q.at(i).isSpace()) {
            ++i;
        } else if (q.mid(i, 2) == u"--") {
            const qsizetype end = q.indexOf(u'\n', i);
            i = end < 0 ? q.size() : end + 1;
        } else if (q.mid(i, 2) == u"/*") {
            int depth = 0;
            while (i < q.size()) {
                if (q.mid(i, 2) == u"/*") {
                    ++depth;
                    i += 2;
                } else if (q.mid(i, 2) == u"*/") {
                    i += 2;
                    if (--depth == 0) break;
                } else {
                    ++i;
                }
            }
        } else {
            break;
        }
    }
    return i;
}

} // namespace

// Reads one query's rows for the report and owns its pooled connection's busy state until
// destroyed.
class PostgresDataProvider::Cursor : public DataCursor {
public:
    // hidden: columns at the end that are the reading's own, not the table's.
    Cursor(PostgresDataProvider* owner, Pooled* connection, QSqlQuery query, int hidden)
        : m_owner(owner), m_connection(connection), m_query(std::move(query)) {
        const QSqlRecord rec = m_query.record();
        // With hidden 1 the last column is left out of fieldNames, though value() can still read
        // it by index.
        for (int i = 0; i < rec.count() - hidden; ++i)
            m_fields << rec.fieldName(i);
    }
    ~Cursor() override {
        if (m_atEnd) {
            // The query's transaction ends with it, and whatever it changed with it.
            QSqlQuery(QSqlDatabase::database(m_connection->name, false)).exec(QStringLiteral("ROLLBACK"));
            m_query = QSqlQuery();
            // Only after the query is cleared is the connection handed out again.
            m_connection->busy = false;
        } else {
            // Reading the rest of a long result would take as long as the report itself.
            m_owner->dropConnection(m_connection);
        }
    }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    QStringList fieldNames() const override { return m_fields; }
    bool next() override {
        if (m_atEnd) return false;
        if (m_query.next()) return true;
        m_atEnd = true;
        return false;
    }
    QVariant value(int index) const override {
        const QVariant v = m_query.value(index);
        // A SQL NULL comes back as an invalid QVariant, not as a null value typed by its column.
        return v.isNull() ? QVariant() : v;
    }
    QString errorString() const override {
        // Empty while the query has no error.
        return m_query.lastError().type() == QSqlError::NoError ? QString()
                                                                : serverMessage(m_query.lastError());
    }

private:
    PostgresDataProvider* m_owner;
    Pooled* m_connection;
    mutable QSqlQuery m_query;
    QStringList m_fields;
    bool m_atEnd = false;
};

PostgresDataProvider::PostgresDataProvider(DataConnectionConfig connection, QList<DataTableConfig> tables,
                                           QString password, PostgresSession session)
    : m_connection(std::move(connection)), m_tables(std::move(tables)), m_password(std::move(password)),
      m_session(session) {}

// Returns empty when the text may run, or the reason it may not.
QString PostgresDataProvider::queryProblem(const QString& query) {
    // A second statement needs a ';' between: refusing every inner one is the only reading of the
    // text that cannot differ from the server's (quotes, dollar quotes and comments aside).
    QString text = query.trimmed();
    // Trailing semicolons, with blanks between, are dropped, so "select 1 ;  ;" passes.
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    // A ';' inside a string or comment is refused too: "select ';'" fails here.
    if (text.contains(u';')) return QStringLiteral("a query must be a single statement: ';' may only end it");
    qsizetype i = skipBlanks(text, 0);
    while (i < text.size() && text.at(i) == u'(')
        i = skipBlanks(text, i + 1);
    qsizetype end = i;
    while (end < text.size() && text.at(end).isLetter())
        ++end;
    static const QStringList reading{"select", "with", "values", "table"};
    // The word compares without case; "delete from t" is refused naming "delete".
    if (!reading.contains(text.mid(i, end - i).toLower()))
        return QStringLiteral("a report's queries are read-only: SELECT, WITH, VALUES or TABLE, not \"%1\"")
            .arg(text.mid(i, end - i).left(40));
    return {};
}

// The QSqlDatabase handle is gone before removeDatabase, which Qt wants when no handle to the
// connection remains.
PostgresDataProvider::~PostgresDataProvider() {
    for (const auto& p : m_pool) {
        {
            QSqlDatabase db = QSqlDatabase::database(p->name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(p->name);
    }
}

std::unique_ptr<PostgresDataProvider> PostgresDataProvider::connect(const DataConnectionConfig& connection,
                                                                    QList<DataTableConfig> tables,
                                                                    const QString& password, QString* error,
                                                                    bool* passwordRefused,
                                                                    PostgresSession session) {
    if (passwordRefused) *passwordRefused = false;
    // The options are checked before any connection is tried: unreadable text first, then a
    // password, then any other forbidden key.
    const std::optional<QStringList> keys = optionKeys(connection.options);
    if (!keys) {
        if (error) *error = QStringLiteral("the connection options are not key=value pairs");
        return nullptr;
    }
    if (keys->contains(QStringLiteral("password"))) {
        if (error)
            *error =
                QStringLiteral("a password does not belong in the connection options; use the PostgreSQL "
                               "password file or PGPASSWORD");
        return nullptr;
    }
    for (const QString& key : *keys)
        if (isForbiddenOption(key)) {
            if (error)
                *error =
                    QStringLiteral("the connection option %1 is not taken from a data configuration; the "
                                   "server is named by host, port, database and user")
                        .arg(key);
            return nullptr;
        }
    std::unique_ptr<PostgresDataProvider> p(
        new PostgresDataProvider(connection, std::move(tables), password, session));
    Pooled* first = p->openConnection(error, passwordRefused);
    if (!first) return nullptr;
    {
        QSqlDatabase db = QSqlDatabase::database(first->name, false);
        // Tables and views are listed once here and kept in m_dbTables for name lookups later.
        p->m_dbTables = db.tables(QSql::Tables) + db.tables(QSql::Views);
    }
    return p;
}

// Adds a new connection to the pool, or returns null with *error set and removes the half-made
// connection.
PostgresDataProvider::Pooled* PostgresDataProvider::openConnection(QString* error, bool* passwordRefused) {
    auto pooled = std::make_unique<Pooled>();
    pooled->name = newSqlConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), pooled->name);
        if (!db.isValid()) {
            if (error)
                *error = QStringLiteral("the PostgreSQL driver of Qt SQL is not installed (libqt6sql6-psql)");
        } else {
            db.setHostName(m_connection.host);
            // A port of zero or less leaves the driver's default.
            if (m_connection.port > 0) db.setPort(m_connection.port);
            db.setDatabaseName(m_connection.database);
            db.setUserName(m_connection.user);
            if (!m_password.isEmpty()) db.setPassword(m_password);
            // A server that does not answer ends the wait instead of hanging the caller.
            QString options = m_connection.options;
            // With options "sslmode=require" this gives "sslmode=require;connect_timeout=10"; a
            // timeout the user set is kept.
            if (!options.contains(QStringLiteral("connect_timeout"), Qt::CaseInsensitive))
                options =
                    (options.isEmpty() ? QString() : options + u';') + QStringLiteral("connect_timeout=10");
            // Last, so that nothing before overrides them: a server the user has not approved gets
            // no password of PGPASSWORD or the password file.
            if (!m_session.clientCredentials) {
                // An explicit empty password keeps an unset one from being filled from PGPASSWORD.
                if (m_password.isEmpty()) options += QStringLiteral(";password=''");
                options += QStringLiteral(";passfile=/dev/null/none");
            }
            db.setConnectOptions(options);
            if (!db.open()) {
                if (error) *error = serverMessage(db.lastError());
                // Only the open failure can mark a refused password; the read-only setup failing
                // never does.
                if (passwordRefused) *passwordRefused = isPasswordProblem(db.lastError());
            } else {
                QSqlQuery q(db);
                // A report only reads its data.
                ok = q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
                if (!ok && error) *error = serverMessage(q.lastError());
            }
        }
    }
    if (!ok) {
        // The db handle has left its scope by now, so the connection name can be removed.
        QSqlDatabase::removeDatabase(pooled->name);
        return nullptr;
    }
    m_pool.push_back(std::move(pooled));
    return m_pool.back().get();
}

// Marks the connection busy before returning it; the pool grows here only when every connection is
// busy.
PostgresDataProvider::Pooled* PostgresDataProvider::takeConnection(QString* error) {
    for (const auto& p : m_pool)
        if (!p->busy) {
            p->busy = true;
            return p.get();
        }
    Pooled* p = openConnection(error);
    if (p) p->busy = true;
    return p;
}

void PostgresDataProvider::dropConnection(Pooled* connection) {
    // Closing the connection is what stops the server at once (it cannot take a cancel while
    // it waits to send); with the driver gone the query's result no longer reads the rest.
    // The cursor holds no QSqlDatabase, so nothing else uses the connection.
    QSqlDatabase::removeDatabase(connection->name);
    // The pointer is dead after this; the Cursor that called it holds it only until its destructor
    // ends.
    std::erase_if(m_pool, [connection](const std::unique_ptr<Pooled>& p) { return p.get() == connection; });
}

const DataTableConfig* PostgresDataProvider::configFor(const QString& table) const {
    for (const DataTableConfig& t : m_tables)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

QStringList PostgresDataProvider::tableNames() const {
    return configuredAndDatabaseTables(m_tables, m_dbTables);
}

std::unique_ptr<DataCursor> PostgresDataProvider::open(const QString& table, const MasterRecord* master,
                                                       QString* error) {
    return openTable(table, master, nullptr, error);
}

std::unique_ptr<DataCursor> PostgresDataProvider::openOrdered(const QString& table,
                                                              const MasterRecord* master,
                                                              const QStringList& fields) {
    QString ignored; // the plain opening that follows tells
    return openTable(table, master, &fields, &ignored);
}

// Returns a cursor holding a busy connection, or null with the connection released or never taken.
std::unique_ptr<DataCursor> PostgresDataProvider::openTable(const QString& table, const MasterRecord* master,
                                                            const QStringList* order, QString* error) {
    const DataTableConfig* config = configFor(table);
    // A query is checked before a connection is taken, so a refused one costs no connection.
    if (config && !config->query.trimmed().isEmpty()) {
        if (const QString problem = queryProblem(config->query); !problem.isEmpty()) {
            if (error) *error = QStringLiteral("table %1: %2").arg(table, problem);
            return nullptr;
        }
    }
    Pooled* connection = takeConnection(error);
    if (!connection) return nullptr;
    QSqlDatabase db = QSqlDatabase::database(connection->name, false);
    // Rolls back before freeing, so the next user of the connection finds no open transaction.
    auto release = [&] {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        connection->busy = false;
    };
    {
        // One read-only transaction per query, under the user's time limit.
        QSqlQuery begin(db);
        // A timeout of 30 seconds sets 30000 ms; a negative one becomes 0, which PostgreSQL takes
        // as no limit. SET LOCAL ends with the transaction.
        const bool begun =
            begin.exec(QStringLiteral("START TRANSACTION READ ONLY")) &&
            begin.exec(QStringLiteral("SET LOCAL statement_timeout = %1")
                           .arg(qint64(std::max(0, m_session.statementTimeoutSeconds)) * 1000));
        if (!begun) {
            if (error) *error = serverMessage(begin.lastError());
            begin = QSqlQuery();
            release();
            return nullptr;
        }
    }

    QString text;
    QList<QPair<QString, QVariant>> values;
    if (config && !config->query.trimmed().isEmpty()) {
        text = config->query;
        for (const QString& name : SqlDataProvider::queryParameters(text)) {
            // Each :name in the query is bound from the master record's field of that name;
            // without a master or that field it is bound as NULL.
            const std::optional<QVariant> v = master ? master->value(name) : std::nullopt;
            values.append({u':' + name, v ? *v : QVariant()});
        }
    } else {
        QString source = config && !config->source.isEmpty() ? config->source : table;
        for (const QString& t : m_dbTables)
            if (t.compare(source, Qt::CaseInsensitive) == 0) source = t;
        text = QStringLiteral("SELECT * FROM %1")
                   .arg(db.driver()->escapeIdentifier(source, QSqlDriver::TableName));
        // The detail rows of this master record, chosen by the database.
        if (master && config && !config->relation.isEmpty()) {
            // Unquoted names are folded to lower case by the server: use the column's own spelling.
            const QSqlRecord columns = db.record(source);
            QStringList conditions;
            for (qsizetype i = 0; i < config->relation.size(); ++i) {
                const DataRelation& r = config->relation.at(i);
                QString column = r.field;
                for (int c = 0; c < columns.count(); ++c)
                    if (columns.fieldName(c).compare(r.field, Qt::CaseInsensitive) == 0)
                        column = columns.fieldName(c);
                // One numbered parameter per relation field, joined with AND; a master field that
                // is missing binds NULL, which no row equals.
                const QString parameter = QStringLiteral(":orlinde_key%1").arg(i);
                conditions << db.driver()->escapeIdentifier(column, QSqlDriver::FieldName) +
                                  QStringLiteral(" = ") + parameter;
                values.append({parameter, master->value(r.masterField).value_or(QVariant())});
            }
            text += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        }
    }

    auto run = [&](QSqlQuery& query, const QString& statement) {
        // Forward-only so the driver does not keep rows already read.
        query.setForwardOnly(true);
        bool ok = query.prepare(statement);
        for (const auto& [name, value] : values)
            query.bindValue(name, value);
        return ok && query.exec();
    };
    int hidden = 0;
    // Returning null here sets no error; openOrdered ignores it anyway.
    if (order) {
        // Ordered by the server, in the same transaction: the statement's columns first, as only
        // they may be named in the order.
        QStringList columns;
        QSqlQuery probe(db);
        if (run(probe, SqlOrder::columnsProbe(text))) {
            const QSqlRecord rec = probe.record();
            for (int i = 0; i < rec.count(); ++i)
                columns << rec.fieldName(i);
        }
        probe = QSqlQuery();
        const QString ordered =
            columns.isEmpty() ? QString() : SqlOrder::ordered(text, *order, columns, *db.driver());
        if (ordered.isEmpty()) {
            release();
            return nullptr;
        }
        text = ordered;
        hidden = 1;
    }
    QSqlQuery query(db);
    if (!run(query, text)) {
        if (error) *error = serverMessage(query.lastError());
        // The transaction first: a failed one takes no more statements, not even freeing this one.
        release();
        query = QSqlQuery();
        return nullptr;
    }
    // From here the Cursor alone frees or drops the connection.
    return std::make_unique<Cursor>(this, connection, std::move(query), hidden);
}

void forgetPostgresPasswords() {
    const QMutexLocker lock(&passwordMutex());
    sessionPasswords().clear();
}

// Returns a provider, or null with *error set; asks for a password or for approval of the server
// only through prompts on the application's thread.
std::unique_ptr<DataProvider> openPostgresConnection(const DataConnectionConfig& connection,
                                                     const QList<DataTableConfig>& tables,
                                                     const DataTrust& trust, DatabasePrompts* prompts,
                                                     QString* error) {
    const QString key = passwordKey(connection);
    QString password;
    {
        const QMutexLocker lock(&passwordMutex());
        password = sessionPasswords().value(key);
    }
    PostgresSession session;
    // Stored client credentials are used only for a host and port the trust settings allow.
    session.clientCredentials = trust.allowsHost(connection.host, connection.port);
    session.statementTimeoutSeconds = trust.statementTimeoutSeconds;
    bool refused = false;
    std::unique_ptr<PostgresDataProvider> p =
        PostgresDataProvider::connect(connection, tables, password, error, &refused, session);
    // Asking needs the user, who is on the application's own thread.
    const bool canAsk = prompts && QCoreApplication::instance() &&
                        QThread::currentThread() == QCoreApplication::instance()->thread();
    // A refused login to an untrusted server without a remembered password may be failing only
    // because stored credentials were withheld.
    if (!p && refused && !session.clientCredentials && password.isEmpty()) {
        // The user's own passwords exist, but only the configuration names this server.
        const QString passfile = qEnvironmentVariableIsSet("PGPASSFILE")
                                     ? qEnvironmentVariable("PGPASSFILE")
                                     : QDir::home().filePath(QStringLiteral(".pgpass"));
        const bool saved = qEnvironmentVariableIsSet("PGPASSWORD") || QFile::exists(passfile);
        if (saved && canAsk && prompts->approveDatabaseServer(connection)) {
            // The approval is recorded before retrying, so later connections to this host and port
            // use stored credentials too.
            DataTrust::approveHost(connection.host, connection.port);
            session.clientCredentials = true;
            p = PostgresDataProvider::connect(connection, tables, password, error, &refused, session);
        } else if (saved && error) {
            *error +=
                QStringLiteral(" (the passwords of PGPASSWORD and ~/.pgpass go only to servers you approved; "
                               "orlinde-render --allow-host %1 approves this one)")
                    .arg(connection.host);
        }
    }
    // Each try sets refused again, so the loop ends on success, on a cancelled prompt, or on a
    // failure not about the password.
    while (!p && refused && canAsk) {
        const std::optional<QString> answer =
            prompts->databasePassword(connection, error ? *error : QString());
        if (!answer) break;
        p = PostgresDataProvider::connect(connection, tables, *answer, error, &refused, session);
        if (p) {
            const QMutexLocker lock(&passwordMutex());
            // Only a password that worked is remembered, under the same key that was looked up
            // above.
            sessionPasswords().insert(key, *answer);
        }
    }
    return p;
}

} // namespace render
