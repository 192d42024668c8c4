#pragma once

#include "DisplayFormat.h"
#include "PreparedPage.h"

#include <QSizeF>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TfrxComponent;

namespace render {

// One of a cross-tab's stored memos: how a header, total or cell of its kind looks.
struct CrossTabMemo {
    std::shared_ptr<const TextStyle> textStyle;
    std::shared_ptr<const BoxStyle> box;
    DisplayFormat format;
    QString text; // a header's or total's caption; a cell's sample value
    QSizeF size;
    bool visible = true;
};

enum class CrossTabFunction { None, Sum, Min, Max, Average, Count };
enum class CrossTabSort { Ascending, Descending, None };

// A cross-tab object read once for printing: the fields it groups by and sums, and the
// memos its grid is made of, from the XML document its PropData holds.
struct CrossTabTemplate {
    QString name;
    QString dataSetName; // empty for a cross-tab that the report's code fills
    bool boundToData = false;
    QStringList rowFields, columnFields, cellFields;
    std::vector<CrossTabFunction> functions; // per cell field
    std::vector<CrossTabSort> rowSort, columnSort;
    bool showRowTotal = true, showColumnTotal = true;
    bool plainCells = false; // several cells side by side instead of one above the other
    // Too big for a page both ways: all rows of the first columns first (down, then across),
    // else all columns of the first rows (across, then down).
    bool downThenAcross = false;
    // The cross-tab that prints beside this one (below it when there is no room), this far away.
    QString nextCross;
    double nextCrossGap = 0;
    int rowLevels = 1, columnLevels = 1, cellLevels = 1;
    std::vector<CrossTabMemo> cellMemos, cellHeaderMemos, columnMemos, columnTotalMemos, cornerMemos,
        rowMemos, rowTotalMemos;

    // Nothing, with *problem set, when the object holds no readable grid.
    static std::optional<CrossTabTemplate> read(const TfrxComponent* view, QString* problem);

    // The memo of cell field `cell` in a row that totals over rowFixed of the row fields
    // (rowLevels: an ordinary row) and a column that totals over columnFixed.
    const CrossTabMemo& cellMemo(int cell, int rowFixed, int columnFixed) const;
    // Memos by index, with a plain look when the stored list is shorter.
    const CrossTabMemo& memoAt(const std::vector<CrossTabMemo>& list, int index) const;

private:
    CrossTabMemo m_fallback;
};

bool isCrossTabElement(const QByteArray& elementName);

} // namespace render
