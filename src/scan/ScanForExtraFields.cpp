/*
 * Parses definition-memo lines into table and field names and hands each pair to an AddFieldProc.
 * MakeScannerAddField builds the AddFieldProc that writes into the designer tables.
 */
#include "ScanForExtraFields.h"

#include "DelimitedText.h"
#include "ScanPatterns.h"
#include "data/DesignerTables.h"

namespace {
// Characters up to the space are cut from both ends, as Trim does.
QString trimControlsAndSpaces(const QString& s) {
    // Every character with a code of 32 or below counts as blank; an all-blank line becomes empty.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}
} // namespace

void ScanForExtraFields(const QStringList& MemoLines, const scan::AddFieldProc& AddField) {
    const scan::ScanPatterns& patterns = scan::ScanPatterns::instance();
    for (const QString& memoLine : MemoLines) {
        QString line = memoLine;
        // Everything from the first '#' on is dropped, even inside a field list.
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0) line.truncate(hash);
        line = trimControlsAndSpaces(line);
        QString table, fields;
        // Lines that do not match the declaration pattern are skipped without notice.
        if (!patterns.matchExtraFields(line, &table, &fields)) continue;
        // "Paid;Discount" gives Paid and Discount. Empty pieces are passed on as fields too.
        for (const QString& field : SplitDelimitedText(fields, QLatin1Char(';')))
            AddField(table, field);
    }
}

scan::AddFieldProc MakeScannerAddField(TDesignerTables& Tables, TComponent* AOwner) {
    // Tables is captured by reference, so the returned procedure must not outlive it.
    return [&Tables, AOwner](const QString& TableName, const QString& FieldName) {
        TfrxUserDataSet* table = Tables.GetfrxUserDataSetByName(TableName, AOwner);
        TDesignerTables::AddFieldIfMissing(table, Tables.Item(table), FieldName);
    };
}
