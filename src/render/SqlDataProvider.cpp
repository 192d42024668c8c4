#include "SqlDataProvider.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace render {

namespace {

class SqlCursor : public DataCursor {
public:
    explicit SqlCursor(QSqlQuery query) : m_query(std::move(query)) {
        const QSqlRecord rec = m_query.record();
        for (int i = 0; i < rec.count(); ++i)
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
    const QString name = newSqlConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!db.isValid()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            if (error) *error = QStringLiteral("the SQLite driver of Qt SQL is not installed");
            return nullptr;
        }
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            if (error) *error = QStringLiteral("cannot open %1: %2").arg(file, db.lastError().text());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return nullptr;
        }
        return std::make_unique<SqlDataProvider>(db, std::move(tables));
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

std::unique_ptr<DataCursor> SqlDataProvider::open(const QString& table, const MasterRecord* master,
                                                  QString* error) {
    const DataTableConfig* config = nullptr;
    for (const DataTableConfig& t : m_tables)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0) config = &t;
    QString text;
    if (config && !config->query.trimmed().isEmpty()) {
        text = config->query;
    } else {
        QString source = config && !config->source.isEmpty() ? config->source : table;
        for (const QString& t : m_dbTables)
            if (t.compare(source, Qt::CaseInsensitive) == 0) source = t;
        text = QStringLiteral("SELECT * FROM %1")
                   .arg(m_db.driver()->escapeIdentifier(source, QSqlDriver::TableName));
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(text)) {
        if (error) *error = query.lastError().text();
        return nullptr;
    }
    for (const QString& name : queryParameters(text)) {
        const std::optional<QVariant> v = master ? master->value(name) : std::nullopt;
        query.bindValue(u':' + name, v ? *v : QVariant());
    }
    if (!query.exec()) {
        if (error) *error = query.lastError().text();
        return nullptr;
    }
    return std::make_unique<SqlCursor>(std::move(query));
}

} // namespace render
