#pragma once

#include <QHash>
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
    // Fields the report computes with as numbers or dates, so that sample rows hold such
    // values there whatever the field is called.
    QStringList numericFields;
    QStringList dateFields;
    // Fields that bar codes show, with the libzint symbology, so that sample rows hold
    // values the symbology can encode.
    QHash<QString, int> barcodeFields = {};
    // Fields that picture objects show, so that sample rows hold pictures there.
    QStringList pictureFields = {};
};

// The tables of the designer's registry, in its order.
QList<TableSchema> registryTables(const TDesignerTables& tables);

// The tables and fields a report refers to: what the designer's scan finds (data-set list,
// definition memo, DataSetName attributes, Table."Field" references in its text) plus the
// fields that objects bind with DataField. For rendering a report without the designer.
QList<TableSchema> reportTables(const TfrxReport& report);

// Adds the tables and fields that the report's expressions name (Table."Field" in any
// letters, table names with spaces), which the designer's scan leaves to its own rules.
// reportTables() does this itself; for tables from the registry, call it.
void addExpressionFields(QList<TableSchema>& tables, const TfrxReport& report);

// Marks the fields the report sums, computes with, formats as numbers or as dates (see
// TableSchema). reportTables() does this itself; for tables from the registry, call it.
void addFieldHints(QList<TableSchema>& tables, const TfrxReport& report);

} // namespace render
