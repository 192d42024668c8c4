#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// How a column's texts are ordered when the user sorts by it.
enum class GridSortCompare {
    Ordinal,             // code-point order, letter case significant: the grid's default
    LocaleCaseSensitive, // the user's locale collation, letter case significant
};

// What the cell editor of a column is.
enum class GridEditorKind {
    Text,
    FixedList, // a drop-down list the user can only pick from; the cell stores the item's text
};

// One column of a grid: caption, design width (columns share the grid's width in
// proportion to it) and how it edits and sorts.
struct GridColumn {
    QString caption;
    int width = 64;
    ui::GridEditorKind editor = ui::GridEditorKind::Text;
    QStringList items; // the fixed list's items
    ui::GridSortCompare compare = ui::GridSortCompare::Ordinal;
    bool visible = true;
};

} // namespace ui
