#include "TableSchema.h"

#include "data/DesignerTables.h"
#include "report/Report.h"
#include "scan/ScanForDataSets.h"

#include <QBuffer>

namespace render {

QList<TableSchema> registryTables(const TDesignerTables& tables) {
    QList<TableSchema> out;
    for (const auto& e : tables.Entries())
        out.append({e.Key->UserName(), e.Key->Fields()});
    return out;
}

QList<TableSchema> reportTables(const TfrxReport& report) {
    // The designer's own scan, into a registry of our own.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const_cast<TfrxReport&>(report).SavePlainToStream(buffer);
    TComponent owner;
    TDesignerTables tables;
    try {
        ScanForDataSets(buffer, tables, &owner);
    } catch (...) {
        // A name the registry refuses ends the scan; what it found so far still helps.
    }
    QList<TableSchema> out = registryTables(tables);
    // Objects bound with DataField name a field the text may not mention.
    report.Root()->ForEachDescendant([&](TfrxComponent* c) {
        const QString field = c->Prop(u"DataField");
        const QString table = c->DataSetName();
        if (field.isEmpty() || table.isEmpty()) return true;
        for (TableSchema& t : out) {
            if (t.name.compare(table, Qt::CaseInsensitive) == 0) {
                if (!t.fields.contains(field)) t.fields << field;
                return true;
            }
        }
        out.append({table, {field}});
        return true;
    });
    return out;
}

} // namespace render
