#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TDesignerTables;
class TComponent;

namespace scan {

// Gets or creates the table and adds the field when the table lacks it; naming errors throw.
using AddFieldProc = std::function<void(const QString& TableName, const QString& FieldName)>;

} // namespace scan

// Reads the declarations of a definition memo, one a line:
//     Orders.ExtraFields = Paid;Discount   # comment
// and adds each declared field. A naming error stops it; earlier lines stay applied.
void ScanForExtraFields(const QStringList& MemoLines, const scan::AddFieldProc& AddField);

// The scanner's field-adding step: GetfrxUserDataSetByName(TableName, AOwner), then the field
// into both halves of the table unless its designer dataset already has it.
scan::AddFieldProc MakeScannerAddField(TDesignerTables& Tables, TComponent* AOwner);
