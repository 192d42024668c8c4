#pragma once

#include "CrossTabTemplate.h"
#include "DataProvider.h"
#include "FormatSettings.h"

#include <QVariantList>
#include <utility>
#include <vector>

namespace render {

// One record a cross-tab sums: the values of its row, column and cell fields.
struct CrossTabRecord {
    QVariantList rows, columns, cells;
};

// The records of a cursor as a cross-tab reads them; the fields the cursor lacks are added to
// *missing (and read as null).
std::vector<CrossTabRecord> readCrossTabRecords(const CrossTabTemplate& crossTab, DataCursor& cursor,
                                                QStringList* missing);

// A cross-tab laid out as a grid: header rows on top (corner, column headers, cell
// headers), header columns at the left (row headers), the cells with their totals between.
// Cells may span several grid rows or columns. Pages take the header rows and columns again
// with each part of the body.
struct CrossTabGrid {
    struct Cell {
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
        QString text;
        const CrossTabMemo* memo = nullptr;
    };
    std::vector<double> columnWidths, rowHeights;
    int headerRows = 0, headerColumns = 0;
    std::vector<Cell> cells;

    // The grid over records: values sorted as the template says, cells aggregated with its
    // functions and formatted with its display formats.
    static CrossTabGrid build(const CrossTabTemplate& crossTab, const std::vector<CrossTabRecord>& records,
                              const FormatSettings& settings);
    // The grid as designed: field names in the headers, the stored cell texts.
    static CrossTabGrid design(const CrossTabTemplate& crossTab);

    int rowCount() const { return static_cast<int>(rowHeights.size()); }
    int columnCount() const { return static_cast<int>(columnWidths.size()); }
    double headerHeight() const;
    double headerWidth() const;
    double width() const;
    double height() const;
    // Body columns in parts, each as wide as fits beside the header columns in `width` (at
    // least one column each): [first, end) pairs.
    std::vector<std::pair<int, int>> columnParts(double width) const;
    // The header rows and columns with body rows [firstRow, endRow) and body columns
    // [firstColumn, endColumn), from (0, 0); spanning cells cut to what is shown.
    std::vector<PreparedItem> part(int firstRow, int endRow, int firstColumn, int endColumn,
                                   const QString& objectName) const;
};

} // namespace render
