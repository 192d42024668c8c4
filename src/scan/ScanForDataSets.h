#pragma once

#include <QIODevice>

class TDesignerTables;
class TComponent;
namespace report {
class LoadPrompts;
} // namespace report

// Makes sure the registry holds every table and field the report in Stream refers to: the
// report's data-set list, the definition memo on its data page, every DataSetName attribute
// and every Table."Field" reference in its saved text. Only adds. New user datasets are owned
// by AOwner. Reads Stream from position 0 whatever its position; leaves it at its end.
// A naming error stops the scan; what was added before it stays. The report object is read
// from a copy, which asks Prompts for a protected report's password; its load errors are
// left to the load the scan serves, which reports its own.
void ScanForDataSets(QIODevice& Stream, TDesignerTables& Tables, TComponent* AOwner,
                     report::LoadPrompts* Prompts = nullptr);
