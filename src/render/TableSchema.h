#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDesignerTables;
class TfrxReport;

namespace render {

// A table's name and field names, as the designer knows them.
struct TableSchema {
    QString name;
    QStringList fields;
};

// The tables of the designer's registry, in its order.
QList<TableSchema> registryTables(const TDesignerTables& tables);

// The tables and fields a report refers to: what the designer's scan finds (data-set list,
// definition memo, DataSetName attributes, Table."Field" references in its text) plus the
// fields that objects bind with DataField. For rendering a report without the designer.
QList<TableSchema> reportTables(const TfrxReport& report);

} // namespace render
