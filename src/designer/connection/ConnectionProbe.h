#pragma once

#include "render/DataConfig.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Looks into configured data the way the render engine will read it: the first rows of a
// table, the tables and fields a connection offers.
namespace ConnectionProbe {

struct Rows {
    bool ok = false;
    QString error; // the database's own message
    QStringList fields;
    QList<QVariantList> rows;
};

// The first rows of Table as Config serves it; a detail table for its master's first record.
Rows firstRows(const render::DataConfig& config, const QString& table, int maxRows);

struct Table {
    QString name;
    QStringList fields;
};

// The tables (and their fields) of one connection of Config.
QList<Table> tables(const render::DataConfig& config, const QString& connection, QString* error);

} // namespace ConnectionProbe
