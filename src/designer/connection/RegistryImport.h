#pragma once

#include "ConnectionProbe.h"

class QWidget;
class TComponent;
class TDesignerTables;

// Puts tables found in a data source into the designer's registry, so that authors can bind
// bands and texts to tables no template uses yet.
namespace RegistryImport {

struct Result {
    int tables = 0;      // added, or given new fields
    int fields = 0;      // added
    QStringList refused; // names the registry does not take, with the reason
    QStringList names;   // the tables the registry now holds for what was chosen
};

// Adds Found (asking which, when Parent is given) to Registry; new tables are owned by Owner.
Result add(const QList<ConnectionProbe::Table>& found, TDesignerTables& registry, TComponent* owner,
           QWidget* parent);
QString describe(const Result& result);

} // namespace RegistryImport
