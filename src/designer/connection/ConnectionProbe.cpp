/*
 * Reads configured data through the render engine's provider, so the designer sees the same rows
 * and fields the engine would. firstRows builds a provider from the whole configuration. When the
 * table names a master, it first opens that master and takes its first record. It then reads at
 * most maxRows rows, and sets ok only when the last cursor reports no error. tables cuts the
 * configuration down to one connection and that connection's tables before building the provider,
 * then opens each table the provider names to collect its fields.
 */
#include "ConnectionProbe.h"

#include <QCoreApplication>

namespace {

// The match ignores case and the first one wins. Null means no such table, which firstRows treats
// as a table without a master.
const render::DataTableConfig* tableConfig(const render::DataConfig& config, const QString& name) {
    for (const render::DataTableConfig& t : config.tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// Translations use the "ConnectionProbe" context, because a namespace has no QObject tr() of its
// own.
QString tr(const char* text) {
    return QCoreApplication::translate("ConnectionProbe", text);
}

} // namespace

ConnectionProbe::Rows ConnectionProbe::firstRows(const render::DataConfig& config, const QString& table,
                                                 int maxRows) {
    Rows out;
    std::unique_ptr<render::DataProvider> data = render::createDataProvider(config, {}, &out.error);
    // With no provider, ok stays false and out carries whatever createDataProvider wrote into
    // out.error.
    if (!data) return out;
    // A detail table's parameters take the values of its master's first record.
    std::optional<render::MasterRecord> master;
    std::unique_ptr<render::DataCursor> masterCursor;
    // Only a table whose configuration names a master opens that master; an unknown name or a
    // table without a master opens with no master record.
    if (const render::DataTableConfig* t = tableConfig(config, table); t && !t->master.isEmpty()) {
        masterCursor = data->open(t->master, nullptr, &out.error);
        if (!masterCursor) return out;
        // An empty master is not a failure: the detail table then opens without a master record.
        // Only a master cursor that stops with an error string ends the probe.
        if (masterCursor->next()) {
            master.emplace();
            master->table = t->master;
            master->fields = masterCursor->fieldNames();
            // Fields and values are filled in step, so value i belongs to field i.
            for (int i = 0; i < master->fields.size(); ++i)
                master->values << masterCursor->value(i);
        } else if (!masterCursor->errorString().isEmpty()) {
            out.error = masterCursor->errorString();
            return out;
        }
    }
    std::unique_ptr<render::DataCursor> cursor = data->open(table, master ? &*master : nullptr, &out.error);
    if (!cursor) return out;
    out.fields = cursor->fieldNames();
    // Stops at maxRows even when more rows follow; a maxRows of 0 or less reads none. For example,
    // maxRows 20 on a 5-row table gives 5 rows.
    while (out.rows.size() < maxRows && cursor->next()) {
        QVariantList row;
        for (int i = 0; i < out.fields.size(); ++i)
            row << cursor->value(i);
        out.rows << row;
    }
    // ok depends only on the final cursor's error string, so a table read to its end with zero
    // rows still counts as ok.
    out.error = cursor->errorString();
    out.ok = out.error.isEmpty();
    return out;
}

QList<ConnectionProbe::Table> ConnectionProbe::tables(const render::DataConfig& config,
                                                      const QString& connection, QString* error) {
    // The narrowed copy keeps baseDir, trust and prompts, so paths and the user's permissions
    // resolve as they do in the full configuration.
    render::DataConfig one;
    one.baseDir = config.baseDir;
    one.trust = config.trust;
    one.prompts = config.prompts;
    for (const render::DataConnectionConfig& c : config.connections)
        if (c.name.compare(connection, Qt::CaseInsensitive) == 0) one.connections << c;
    if (one.connections.isEmpty()) {
        if (error) *error = tr("There is no connection named %1").arg(connection);
        return {};
    }
    for (const render::DataTableConfig& t : config.tables)
        if (t.connection.compare(connection, Qt::CaseInsensitive) == 0) one.tables << t;
    std::unique_ptr<render::DataProvider> data = render::createDataProvider(one, {}, error);
    if (!data) return {};
    QList<Table> out;
    // A table that will not open is left out, and its reason in why is dropped. *error is set only
    // when no connection matches or the provider cannot be built.
    for (const QString& name : data->tableNames()) {
        QString why;
        std::unique_ptr<render::DataCursor> cursor = data->open(name, nullptr, &why);
        if (cursor) out.append({name, cursor->fieldNames()});
    }
    return out;
}
