#pragma once

#include <QString>
#include <QStringList>

// How a column's texts are ordered when the user sorts by it.
enum class TGridSortCompare {
    Ordinal,             // code-point order, letter case significant: the grid's default
    LocaleCaseSensitive, // the user's locale collation, letter case significant
};

// What the cell editor of a column is.
enum class TGridEditorKind {
    Text,
    FixedList, // a drop-down list the user can only pick from; the cell stores the item's text
};

// One column of a grid: caption, design width (columns share the grid's width in
// proportion to it) and how it edits and sorts.
struct TGridColumn {
    QString Caption;
    int Width = 64;
    TGridEditorKind Editor = TGridEditorKind::Text;
    QStringList Items; // the fixed list's items
    TGridSortCompare Compare = TGridSortCompare::Ordinal;
    bool Visible = true;
};
