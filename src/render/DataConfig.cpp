/*
 * Reads, checks and writes the JSON data configuration, and builds from it the provider a report
 * reads its tables through. A registry maps lower-case driver names to factories.
 * createDataProvider calls the matching factory once per connection, passing the tables routed to
 * that connection. It then wraps the results in a RoutingDataProvider: a configured table goes to
 * its own connection, any other table goes to the first connection that lists it, and the rest
 * come from sample rows. A configured relation filters a detail table row by row through
 * RelationCursor, comparing each row with the current master record.
 */
#include "DataConfig.h"

#include "CsvDataProvider.h"
#include "PostgresDataProvider.h"
#include "RegularFile.h"
#include "ReportParameters.h"
#include "SampleDataProvider.h"
#include "SqlDataProvider.h"
#include "Value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <map>

namespace render {

namespace {

// The registry is a function-local static, so it is built on the first call under the language's
// thread-safe initialisation and holds the sqlite, csv and postgresql factories before any
// registration can add to it or replace them.
std::map<QString, ConnectionFactory>& drivers() {
    static std::map<QString, ConnectionFactory> d = [] {
        std::map<QString, ConnectionFactory> m;
        m[QStringLiteral("sqlite")] = [](const DataConnectionConfig& c, const QList<DataTableConfig>& tables,
                                         const DataConfig& config,
                                         QString* error) -> std::unique_ptr<DataProvider> {
            // The database path is resolved against the configuration's folder under the user's
            // trust settings; a path that may not be used returns null and leaves confine's
            // message in *error.
            const std::optional<QString> file = config.trust.confine(c.database, config.baseDir, error);
            if (!file) return nullptr;
            return SqlDataProvider::openSqlite(*file, tables, error);
        };
        m[QStringLiteral("csv")] = [](const DataConnectionConfig& c, const QList<DataTableConfig>& tables,
                                      const DataConfig& config,
                                      QString* error) -> std::unique_ptr<DataProvider> {
            // An empty folder means the configuration's own folder, given as ".".
            const std::optional<QString> folder = config.trust.confine(
                c.folder.isEmpty() ? QStringLiteral(".") : c.folder, config.baseDir, error);
            if (!folder) return nullptr;
            // A missing folder fails when the configuration is applied, not later when a table is
            // first opened.
            if (!QFileInfo(*folder).isDir()) {
                *error = QStringLiteral("no folder %1").arg(*folder);
                return nullptr;
            }
            // Only tables with a source get an entry; the others use their own name as the file
            // name.
            QHash<QString, QString> files;
            for (const DataTableConfig& t : tables)
                if (!t.source.isEmpty()) files.insert(t.name, t.source);
            // Each file is checked again when it is opened: a source or a link in the folder
            // may lead out of it.
            const DataTrust trust = config.trust;
            const QString root = config.baseDir;
            return std::make_unique<CsvDataProvider>(
                *folder, files,
                [trust, root](const QString& path, QString* why) { return trust.confine(path, root, why); });
        };
        m[QStringLiteral("postgresql")] = [](const DataConnectionConfig& c,
                                             const QList<DataTableConfig>& tables, const DataConfig& config,
                                             QString* error) -> std::unique_ptr<DataProvider> {
            // The prompts pointer is handed on, so the object it points to must outlive the
            // provider this makes.
            return openPostgresConnection(c, tables, config.trust, config.prompts, error);
        };
        return m;
    }();
    return d;
}

// Keeps the detail rows whose fields equal the master record's.
class RelationCursor : public DataCursor {
public:
    // wanted pairs an index into the inner cursor's fields with the master value that field must
    // equal.
    RelationCursor(std::unique_ptr<DataCursor> inner, QList<QPair<int, QVariant>> wanted)
        : m_inner(std::move(inner)), m_wanted(std::move(wanted)) {}
    QStringList fieldNames() const override { return m_inner->fieldNames(); }
    // A row is kept only when every wanted field compares equal. An empty list keeps every row.
    // For example, wanted {(2, 17)} reads on until value(2) equals 17.
    bool next() override {
        while (m_inner->next()) {
            bool match = true;
            for (const auto& [index, value] : m_wanted)
                match = match && compareValues(m_inner->value(index), value) == 0;
            if (match) return true;
            // Without this, a skipped row's warnings would be reported with the next row that is
            // kept.
            m_inner->takeWarnings(); // about a record that is not shown
        }
        return false;
    }
    QVariant value(int index) const override { return m_inner->value(index); }
    QString errorString() const override { return m_inner->errorString(); }
    QList<RenderWarning> takeWarnings() override { return m_inner->takeWarnings(); }

private:
    std::unique_ptr<DataCursor> m_inner;
    QList<QPair<int, QVariant>> m_wanted;
};

// Each table from the connection that serves it, the rest from sample rows.
class RoutingDataProvider : public DataProvider {
public:
    // tables and tableConnection are parallel: tableConnection[i] serves tables[i] and points into
    // connections, which owns the providers.
    std::vector<std::unique_ptr<DataProvider>> connections; // in configuration order
    std::vector<DataTableConfig> tables;
    std::vector<DataProvider*> tableConnection; // per table
    std::unique_ptr<SampleDataProvider> sample;

    // Names from connections come first, then sample tables. The first spelling of a name is kept
    // and later ones that differ only in case are dropped.
    QStringList tableNames() const override {
        QStringList names;
        auto addAll = [&](const QStringList& more) {
            for (const QString& n : more)
                if (!names.contains(n, Qt::CaseInsensitive)) names << n;
        };
        for (const auto& c : connections)
            addAll(c->tableNames());
        if (sample) addAll(sample->tableNames());
        return names;
    }

    std::unique_ptr<DataCursor> open(const QString& table, const MasterRecord* master,
                                     QString* error) override {
        return openTable(table, master, nullptr, error);
    }

    // An ordered opening may fail without an error, so its message is thrown away. The caller then
    // opens the table plainly, which reports the error.
    std::unique_ptr<DataCursor> openOrdered(const QString& table, const MasterRecord* master,
                                            const QStringList& fields) override {
        QString ignored; // the plain opening that follows tells
        return openTable(table, master, &fields, &ignored);
    }

private:
    // order: the fields to have the connection order the rows by; null for the plain reading.
    std::unique_ptr<DataCursor> openTable(const QString& table, const MasterRecord* master,
                                          const QStringList* order, QString* error) {
        // With an order the connection may return null when it cannot sort; without one, open sets
        // *error on failure.
        auto openFrom = [&](DataProvider& provider) {
            return order ? provider.openOrdered(table, master, *order) : provider.open(table, master, error);
        };
        // The first configured entry whose name matches without regard to case decides; a later
        // entry with the same name is never reached.
        for (size_t i = 0; i < tables.size(); ++i) {
            if (tables[i].name.compare(table, Qt::CaseInsensitive) != 0) continue;
            // Keeping a master's rows keeps their order.
            std::unique_ptr<DataCursor> cursor = openFrom(*tableConnection[i]);
            // Without a master or a relation the cursor is returned as is; the master has still
            // been passed to the connection, which may filter by it itself.
            if (!cursor || !master || tables[i].relation.isEmpty()) return cursor;
            QList<QPair<int, QVariant>> wanted;
            for (const DataRelation& r : tables[i].relation) {
                // Relation fields are turned into indexes once here, so each next() compares by
                // index. A field the table lacks fails the whole opening.
                const int index = cursor->indexOf(r.field);
                if (index < 0) {
                    *error =
                        QStringLiteral("the relation names a field %1 the table does not have").arg(r.field);
                    return nullptr;
                }
                // A master field found nowhere up the chain is compared as a null value.
                wanted.append({index, master->value(r.masterField).value_or(QVariant())});
            }
            return std::make_unique<RelationCursor>(std::move(cursor), wanted);
        }
        // A table the configuration does not name goes to the first connection, in configuration
        // order, whose tableNames() lists it. If none does, sample rows serve it.
        for (const auto& c : connections)
            if (c->hasTable(table)) return openFrom(*c);
        if (sample && sample->hasTable(table)) return openFrom(*sample);
        *error = QStringLiteral("no data source serves the table %1").arg(table);
        return nullptr;
    }
};

// A missing key or a value that is not a string gives an empty string.
QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

} // namespace

// Configured names are kept in order, even repeated ones. A database name is added only when no
// earlier name matches it without regard to case.
QStringList configuredAndDatabaseTables(const QList<DataTableConfig>& configured,
                                        const QStringList& database) {
    QStringList names;
    for (const DataTableConfig& t : configured)
        names << t.name;
    for (const QString& t : database)
        if (!names.contains(t, Qt::CaseInsensitive)) names << t;
    return names;
}

// The name is lower-cased here and when it is looked up, so registering an existing name, a
// built-in one included, replaces that factory.
void registerConnectionDriver(const QString& driver, ConnectionFactory factory) {
    drivers()[driver.toLower()] = std::move(factory);
}

// error may be null. The first problem found ends the parse, and its message is the only one
// reported.
std::optional<DataConfig> DataConfig::fromJson(const QByteArray& json, const QString& baseDir,
                                               QString* error) {
    auto fail = [&](const QString& message) -> std::optional<DataConfig> {
        if (error) *error = message;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(
            QStringLiteral("not valid JSON: %1 at %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!doc.isObject()) return fail(QStringLiteral("the configuration must be a JSON object"));
    const QJsonObject root = doc.object();
    DataConfig c;
    c.baseDir = baseDir;
    // Unknown top-level keys are rejected, so a misspelt setting fails instead of being ignored.
    for (const QString& key : root.keys())
        if (key != u"connections" && key != u"tables" && key != u"sampleRows" && key != u"seed" &&
            key != u"variables" && key != u"sortByGroups")
            return fail(QStringLiteral("unknown setting \"%1\"").arg(key));
    // A missing or non-array "connections" reads as empty. An entry that is not an object reads as
    // an empty object and then fails for having no name.
    const QJsonArray connections = root.value(u"connections").toArray();
    for (qsizetype i = 0; i < connections.size(); ++i) {
        const QJsonObject o = connections.at(i).toObject();
        DataConnectionConfig k;
        k.name = str(o, "name");
        k.driver = str(o, "driver").toLower();
        k.database = str(o, "database");
        k.folder = str(o, "folder");
        k.host = str(o, "host");
        // A missing or non-integer port reads as 0, which toJson leaves out.
        k.port = o.value(u"port").toInt();
        k.user = str(o, "user");
        k.options = str(o, "options");
        // The key alone is rejected, even with an empty value.
        if (o.contains(u"password"))
            return fail(
                QStringLiteral("connections[%1]: passwords do not belong in the configuration; the database "
                               "client's own settings supply them")
                    .arg(i));
        if (k.name.isEmpty()) return fail(QStringLiteral("connections[%1] has no \"name\"").arg(i));
        if (k.driver.isEmpty()) return fail(QStringLiteral("connection %1 has no \"driver\"").arg(k.name));
        // Connection names must differ without regard to case, because tables and byName look them
        // up that way.
        for (const DataConnectionConfig& other : c.connections)
            if (other.name.compare(k.name, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("two connections are named %1").arg(k.name));
        c.connections.append(k);
    }
    const QJsonArray tables = root.value(u"tables").toArray();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QJsonObject o = tables.at(i).toObject();
        DataTableConfig t;
        t.name = str(o, "name");
        t.connection = str(o, "connection");
        t.source = str(o, "source");
        t.query = str(o, "query");
        t.master = str(o, "master");
        // Each relation entry is checked as it is read, before the table's name is checked.
        for (const QJsonValue& r : o.value(u"relation").toArray()) {
            const QJsonObject ro = r.toObject();
            t.relation.append({str(ro, "field"), str(ro, "masterField")});
            if (t.relation.back().field.isEmpty() || t.relation.back().masterField.isEmpty())
                return fail(
                    QStringLiteral("table %1: a relation needs \"field\" and \"masterField\"").arg(t.name));
        }
        if (t.name.isEmpty()) return fail(QStringLiteral("tables[%1] has no \"name\"").arg(i));
        // All connections are read before any table, so a table may name a connection that appears
        // later in the file. An empty connection name never matches, since every connection has a
        // name.
        bool known = false;
        for (const DataConnectionConfig& k : c.connections)
            known = known || k.name.compare(t.connection, Qt::CaseInsensitive) == 0;
        if (!known)
            return fail(
                QStringLiteral("table %1 names no known connection (\"%2\")").arg(t.name, t.connection));
        c.tables.append(t);
    }
    // A missing "variables" is allowed; one that is present but not an object is not.
    if (root.contains(u"variables") && !root.value(u"variables").isObject())
        return fail(QStringLiteral("\"variables\" must be an object of names and values"));
    const QJsonObject variables = root.value(u"variables").toObject();
    for (const QString& name : variables.keys()) {
        const QJsonValue value = variables.value(name);
        // Null, arrays and objects are rejected as values.
        if (!value.isString() && !value.isDouble() && !value.isBool())
            return fail(QStringLiteral("variable %1 must be text, a number or true/false").arg(name));
        c.variables.insert(name, value.toVariant());
    }
    if (root.contains(u"sampleRows"))
        c.sampleRows = std::clamp(root.value(u"sampleRows").toInt(10), 0, 1000000);
    // A non-number gives 1; any fraction is dropped in the conversion, so 7.9 becomes 7.
    if (root.contains(u"seed")) c.seed = static_cast<quint64>(root.value(u"seed").toDouble(1));
    c.sortByGroups = root.value(u"sortByGroups").toBool(false);
    return c;
}

// The base folder is the file's absolute folder, so relative paths follow the configuration file
// and not the working directory. Parse messages are prefixed with the path; RegularFile::open sets
// its own message.
std::optional<DataConfig> DataConfig::readFile(const QString& path, QString* error) {
    QFile f;
    if (!RegularFile::open(f, path, error)) return std::nullopt;
    QString why;
    std::optional<DataConfig> c = fromJson(f.readAll(), QFileInfo(path).absolutePath(), &why);
    if (!c && error) *error = QStringLiteral("%1: %2").arg(path, why);
    return c;
}

// name and driver are always written and the other fields only when set. baseDir, trust and
// prompts are never written. The seed goes out as a double because JSON numbers are doubles.
QByteArray DataConfig::toJson() const {
    QJsonArray connectionsJson;
    for (const DataConnectionConfig& k : connections) {
        QJsonObject o{{"name", k.name}, {"driver", k.driver}};
        if (!k.database.isEmpty()) o.insert(u"database", k.database);
        if (!k.folder.isEmpty()) o.insert(u"folder", k.folder);
        if (!k.host.isEmpty()) o.insert(u"host", k.host);
        if (k.port) o.insert(u"port", k.port);
        if (!k.user.isEmpty()) o.insert(u"user", k.user);
        if (!k.options.isEmpty()) o.insert(u"options", k.options);
        connectionsJson.append(o);
    }
    QJsonArray tablesJson;
    for (const DataTableConfig& t : tables) {
        QJsonObject o{{"name", t.name}, {"connection", t.connection}};
        if (!t.source.isEmpty()) o.insert(u"source", t.source);
        if (!t.query.isEmpty()) o.insert(u"query", t.query);
        if (!t.master.isEmpty()) o.insert(u"master", t.master);
        if (!t.relation.isEmpty()) {
            QJsonArray rel;
            for (const DataRelation& r : t.relation)
                rel.append(QJsonObject{{"field", r.field}, {"masterField", r.masterField}});
            o.insert(u"relation", rel);
        }
        tablesJson.append(o);
    }
    QJsonObject root{{"connections", connectionsJson},
                     {"tables", tablesJson},
                     {"sampleRows", sampleRows},
                     {"seed", static_cast<double>(seed)}};
    // sampleRows and seed are always written; variables only when there are some, and sortByGroups
    // only when it is true.
    if (!variables.isEmpty()) root.insert(u"variables", QJsonObject::fromVariantMap(variables));
    if (sortByGroups) root.insert(u"sortByGroups", true);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Text is typed by ReportParameters::valueFromText before the number check runs. A whole double it
// returns is turned into an integer too.
QVariantMap DataConfig::parameterValues() const {
    QVariantMap out;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        QVariant v = it.value();
        if (v.typeId() == QMetaType::QString) v = ReportParameters::valueFromText(v.toString());
        // JSON numbers arrive as doubles; whole ones count as integers.
        if (v.typeId() == QMetaType::Double && v.toDouble() == std::floor(v.toDouble()) &&
            std::abs(v.toDouble()) < 1e15)
            v = static_cast<qlonglong>(v.toDouble());
        out.insert(it.key(), v);
    }
    return out;
}

// completeBaseName drops only the last suffix: dir/a.b.fr3 gives dir/a.b.data.json.
QString DataConfig::pathForReport(const QString& reportFile) {
    const QFileInfo fi(reportFile);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".data.json"));
}

// error may be null. The first connection that fails ends the call, and the providers already made
// are freed with routing.
std::unique_ptr<DataProvider> createDataProvider(const DataConfig& config,
                                                 const QList<TableSchema>& sampleTables, QString* error) {
    auto routing = std::make_unique<RoutingDataProvider>();
    std::map<QString, DataProvider*> byName;
    for (const DataConnectionConfig& k : config.connections) {
        const auto it = drivers().find(k.driver.toLower());
        if (it == drivers().end()) {
            QStringList known;
            // std::map keeps its keys sorted, so the known drivers are listed in alphabetical
            // order.
            for (const auto& [name, f] : drivers())
                known << name;
            if (error)
                *error = QStringLiteral("connection %1: unknown driver \"%2\" (known: %3)")
                             .arg(k.name, k.driver, known.join(QStringLiteral(", ")));
            return nullptr;
        }
        // Tables are routed to a connection by name without regard to case, as fromJson checks
        // them.
        QList<DataTableConfig> served;
        for (const DataTableConfig& t : config.tables)
            if (t.connection.compare(k.name, Qt::CaseInsensitive) == 0) served.append(t);
        QString why;
        std::unique_ptr<DataProvider> p = it->second(k, served, config, &why);
        if (!p) {
            if (error) *error = QStringLiteral("connection %1: %2").arg(k.name, why);
            return nullptr;
        }
        byName[k.name.toCaseFolded()] = p.get();
        routing->connections.push_back(std::move(p));
    }
    for (const DataTableConfig& t : config.tables) {
        routing->tables.push_back(t);
        // at() relies on every table naming a declared connection, as fromJson ensures; a table
        // naming no connection in byName makes at() throw std::out_of_range.
        routing->tableConnection.push_back(byName.at(t.connection.toCaseFolded()));
    }
    // The sample provider is always made, even for zero rows, and serves only tables no connection
    // has.
    routing->sample = std::make_unique<SampleDataProvider>(sampleTables, config.sampleRows, config.seed);
    return routing;
}

} // namespace render
