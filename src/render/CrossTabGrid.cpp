/*
 * Builds the cell grid of a cross tab and cuts it into printable parts. readCrossTabRecords copies
 * row, column and cell field values out of a data cursor. CrossTabGrid::build adds every record to
 * an accumulator for each pair of row and column prefixes, orders the distinct paths with their
 * totals through entriesOf, and has GridBuilder lay out header rows, header columns and body cells
 * with their spans and sizes. design feeds the same builder a single path of field names, so the
 * layout shows without data. columnParts and part then split the finished grid across page widths,
 * repeating the header columns in every part.
 */
#include "CrossTabGrid.h"

#include "Value.h"

#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace render {

namespace {

// Used for a memo without a stored size, and for any row or column that no single-span cell sized.
constexpr double kDefaultWidth = 80, kDefaultHeight = 19;
// Columns grow to their texts up to this width; longer texts wrap.
constexpr double kMaxAutoWidth = 400;

// A row or column of the body: the values of its fields, of which `fixed` are set (all of
// them for an ordinary one, fewer for a total).
struct Entry {
    QVariantList path;
    int fixed = 0;
};

// A hash key made of the first fixed values. Each value carries its type id, so 1 and "1" differ,
// and a unit separator ends it. Paths ("North", 5) and ("North", 7) share keyOf(path, 1): both
// belong to one group. fixed is clipped to the path's length.
QString keyOf(const QVariantList& path, int fixed) {
    QString key;
    for (int i = 0; i < fixed && i < path.size(); ++i)
        key += QString::number(path.at(i).typeId()) + u':' + path.at(i).toString() + u'\x1f';
    return key;
}

// One cell field's figures for one row and column combination. count takes every non-null value;
// numbers, sum, min and max take only those that convert to double.
struct Accumulator {
    double sum = 0, min = std::numeric_limits<double>::max(), max = std::numeric_limits<double>::lowest();
    qint64 count = 0, numbers = 0;

    void add(const QVariant& v) {
        if (isNullValue(v)) return;
        ++count;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) return;
        ++numbers;
        sum += d;
        min = std::min(min, d);
        max = std::max(max, d);
    }
    // Numeric results are null when no value was a number, so such cells print nothing. None is
    // treated as Sum, and Count includes non-numeric values.
    QVariant result(CrossTabFunction f) const {
        switch (f) {
        case CrossTabFunction::None:
        case CrossTabFunction::Sum:
            return numbers ? QVariant(sum) : QVariant();
        case CrossTabFunction::Min:
            return numbers ? QVariant(min) : QVariant();
        case CrossTabFunction::Max:
            return numbers ? QVariant(max) : QVariant();
        case CrossTabFunction::Average:
            return numbers ? QVariant(sum / static_cast<double>(numbers)) : QVariant();
        case CrossTabFunction::Count:
            return QVariant(count);
        }
        return {};
    }
};

// The distinct paths in order, with a total after each group whose total is shown.
std::vector<Entry> entriesOf(std::vector<QVariantList> paths, int levels,
                             const std::vector<CrossTabSort>& sort,
                             const std::function<bool(int)>& totalShown) {
    // Compares level by level. A level sorted None is skipped, levels beyond the sort list sort
    // ascending, and ties keep input order because the sort is stable.
    auto less = [&](const QVariantList& a, const QVariantList& b) {
        for (int i = 0; i < levels; ++i) {
            const CrossTabSort s =
                static_cast<size_t>(i) < sort.size() ? sort[static_cast<size_t>(i)] : CrossTabSort::Ascending;
            if (s == CrossTabSort::None) continue;
            const int c = compareValues(a.at(i), b.at(i));
            if (c != 0) return s == CrossTabSort::Ascending ? c < 0 : c > 0;
        }
        return false;
    };
    std::stable_sort(paths.begin(), paths.end(), less);
    // Unsorted levels keep their first appearance; equal paths merge.
    std::vector<QVariantList> distinct;
    // Holds full-path keys, so equal paths merge wherever they stand and the first one is kept.
    QHash<QString, bool> seen;
    for (QVariantList& p : paths)
        if (!seen.contains(keyOf(p, levels))) {
            seen.insert(keyOf(p, levels), true);
            distinct.push_back(std::move(p));
        }
    std::vector<Entry> out;
    for (size_t i = 0; i < distinct.size(); ++i) {
        out.push_back({distinct[i], levels});
        // After each path, totals close from the deepest level outwards: a level-p group ends when
        // the next path differs in its first p values or there is none. Rows (A,x), (A,y), (B,x)
        // with totals shown give (A,x), (A,y), total A, (B,x), total B.
        for (int p = levels - 1; p >= 1; --p) {
            const bool closes =
                i + 1 == distinct.size() || keyOf(distinct[i], p) != keyOf(distinct[i + 1], p);
            if (closes && totalShown(p)) out.push_back({distinct[i].mid(0, p), p});
        }
    }
    // The grand total, at fixed 0, is added only when there is at least one path.
    if (totalShown(0) && !distinct.empty()) out.push_back({{}, 0});
    return out;
}

// Turns row and column entries into a list of spanning cells, then into column widths and row
// heights. One builder makes one grid, since build moves m_grid out.
class GridBuilder {
public:
    GridBuilder(const CrossTabTemplate& t, const FormatSettings* settings) : m_t(t), m_settings(settings) {}

    CrossTabGrid build(const std::vector<Entry>& rows, const std::vector<Entry>& columns,
                       const std::function<QString(const Entry&, const Entry&, int)>& cellText);

    // Without settings, as in design mode, the value is shown as it is; a format that fails falls
    // back to plain conversion.
    QString headerText(const CrossTabMemo& memo, const QVariant& v) const {
        if (!m_settings) return v.toString();
        if (memo.format.kind != DisplayFormat::Kind::Text) {
            QString error;
            if (std::optional<QString> s = memo.format.format(v, *m_settings, &error)) return *s;
        }
        return toText(v, *m_settings);
    }

private:
    void add(int row, int column, int rowSpan, int columnSpan, const QString& text,
             const CrossTabMemo& memo) {
        // A span of zero, such as a title over no body columns, adds no cell.
        if (rowSpan <= 0 || columnSpan <= 0) return;
        m_grid.cells.push_back({row, column, rowSpan, columnSpan, text, &memo});
    }

    const CrossTabTemplate& m_t;
    const FormatSettings* m_settings;
    CrossTabGrid m_grid;
};

CrossTabGrid GridBuilder::build(const std::vector<Entry>& rows, const std::vector<Entry>& columns,
                                const std::function<QString(const Entry&, const Entry&, int)>& cellText) {
    const int nR = static_cast<int>(m_t.rowFields.size()), nC = static_cast<int>(m_t.columnFields.size());
    const int nCells = std::max(1, static_cast<int>(m_t.cellFields.size()));
    // With several cell fields, stacked puts them under one another in each body row, with an
    // extra header column naming them. Otherwise they sit side by side under an extra header row.
    // plainCells always gives side by side.
    const bool stacked = !m_t.plainCells && nCells > 1;
    const int across = stacked ? 1 : nCells, down = stacked ? nCells : 1;
    auto shown = [](const CrossTabMemo& m) { return m.visible && m.size.height() > 0; };
    // Corner memos 0 and 1 form a title row over the header columns and over the body. It appears
    // only when one of them is visible and has a height.
    const bool titleRow = !m_t.cornerMemos.empty() &&
                          (shown(m_t.memoAt(m_t.cornerMemos, 0)) || shown(m_t.memoAt(m_t.cornerMemos, 1)));
    const bool cellHeaderRow = !stacked && nCells > 1;
    const int columnHeaderTop = titleRow ? 1 : 0;
    // A title row, 2 column fields and 3 side-by-side cell fields give 1 + 2 + 1 = 4 header rows.
    m_grid.headerRows = columnHeaderTop + nC + (cellHeaderRow ? 1 : 0);
    m_grid.headerColumns = nR + (stacked ? 1 : 0);
    const int bodyColumns = static_cast<int>(columns.size()) * across;
    const int bodyRows = static_cast<int>(rows.size()) * down;
    m_grid.columnWidths.assign(static_cast<size_t>(m_grid.headerColumns + bodyColumns), 0);
    m_grid.rowHeights.assign(static_cast<size_t>(m_grid.headerRows + bodyRows), 0);

    // Header rows.
    if (titleRow) {
        add(0, 0, 1, m_grid.headerColumns, m_t.memoAt(m_t.cornerMemos, 0).text,
            m_t.memoAt(m_t.cornerMemos, 0));
        add(0, m_grid.headerColumns, 1, bodyColumns, m_t.memoAt(m_t.cornerMemos, 1).text,
            m_t.memoAt(m_t.cornerMemos, 1));
    }
    // Row field titles reach down through every column header level and the cell header row.
    const int titleSpan = nC + (cellHeaderRow ? 1 : 0);
    for (int i = 0; i < nR; ++i) {
        // Older files store no corner: the field's name, in the column headers' look.
        if (m_t.cornerMemos.empty()) {
            add(columnHeaderTop, i, titleSpan, 1, m_t.rowFields.at(i), m_t.memoAt(m_t.columnMemos, 0));
            continue;
        }
        // Corner memos from index 3 on are the row field titles; index 2 is the one over the
        // stacked cell names.
        const CrossTabMemo& m = m_t.memoAt(m_t.cornerMemos, 3 + i);
        add(columnHeaderTop, i, titleSpan, 1, m.text, m);
    }
    if (stacked) add(columnHeaderTop, nR, titleSpan, 1, {}, m_t.memoAt(m_t.cornerMemos, 2));
    // A column total's label starts at its own level and reaches down through the remaining column
    // levels. With 2 column fields, a level-1 total spans the single row at level 1.
    for (size_t c = 0; c < columns.size(); ++c) {
        const Entry& e = columns[c];
        if (e.fixed >= nC) continue;
        const CrossTabMemo& m = m_t.memoAt(m_t.columnTotalMemos, e.fixed);
        add(columnHeaderTop + e.fixed, m_grid.headerColumns + static_cast<int>(c) * across, nC - e.fixed,
            across, m.text, m);
    }
    // At each level, runs of adjacent columns that share their first level+1 values merge into one
    // header cell. Totals at or above that level end a run and get no header at that level.
    for (int level = 0; level < nC; ++level) {
        for (size_t c = 0; c < columns.size();) {
            if (columns[c].fixed <= level) {
                ++c;
                continue;
            }
            size_t end = c + 1;
            while (end < columns.size() && columns[end].fixed > level &&
                   keyOf(columns[end].path, level + 1) == keyOf(columns[c].path, level + 1))
                ++end;
            const CrossTabMemo& m = m_t.memoAt(m_t.columnMemos, level);
            add(columnHeaderTop + level, m_grid.headerColumns + static_cast<int>(c) * across, 1,
                static_cast<int>(end - c) * across, headerText(m, columns[c].path.at(level)), m);
            c = end;
        }
    }
    if (cellHeaderRow)
        for (size_t c = 0; c < columns.size(); ++c)
            for (int k = 0; k < nCells; ++k) {
                const CrossTabMemo& m =
                    m_t.memoAt(m_t.cellHeaderMemos, (m_t.columnLevels - columns[c].fixed) * nCells + k);
                const QString text =
                    m_t.cellHeaderMemos.empty() || m.text.isEmpty() ? m_t.cellFields.value(k) : m.text;
                add(m_grid.headerRows - 1, m_grid.headerColumns + static_cast<int>(c) * across + k, 1, 1,
                    text, m);
            }

    // Header columns.
    for (size_t r = 0; r < rows.size(); ++r) {
        const Entry& e = rows[r];
        const int y = m_grid.headerRows + static_cast<int>(r) * down;
        // A row total's label runs across the remaining row levels and down all of its stacked
        // lines.
        if (e.fixed < nR) {
            const CrossTabMemo& m = m_t.memoAt(m_t.rowTotalMemos, e.fixed);
            add(y, e.fixed, down, nR - e.fixed, m.text, m);
        }
        if (stacked)
            for (int k = 0; k < nCells; ++k) {
                const CrossTabMemo& m =
                    m_t.memoAt(m_t.cellHeaderMemos, (m_t.rowLevels - e.fixed) * nCells + k);
                add(y + k, nR, 1, 1, m.text.isEmpty() ? m_t.cellFields.value(k) : m.text, m);
            }
    }
    for (int level = 0; level < nR; ++level) {
        for (size_t r = 0; r < rows.size();) {
            if (rows[r].fixed <= level) {
                ++r;
                continue;
            }
            size_t end = r + 1;
            while (end < rows.size() && rows[end].fixed > level &&
                   keyOf(rows[end].path, level + 1) == keyOf(rows[r].path, level + 1))
                ++end;
            // A group's header reaches over its own total too.
            size_t span = end;
            // Only the entry right after the run counts: a total one level deeper with the same
            // prefix, which is the one closing this group.
            if (span < rows.size() && rows[span].fixed == level + 1 &&
                keyOf(rows[span].path, level + 1) == keyOf(rows[r].path, level + 1))
                ++span;
            const CrossTabMemo& m = m_t.memoAt(m_t.rowMemos, level);
            add(m_grid.headerRows + static_cast<int>(r) * down, level, static_cast<int>(span - r) * down, 1,
                headerText(m, rows[r].path.at(level)), m);
            r = end;
        }
    }

    // The body.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size(); ++c)
            for (int k = 0; k < nCells; ++k) {
                // Stacked cells step down within their row's band; side-by-side cells step across
                // within their column's band.
                const int y = m_grid.headerRows + static_cast<int>(r) * down + (stacked ? k : 0);
                const int x = m_grid.headerColumns + static_cast<int>(c) * across + (stacked ? 0 : k);
                add(y, x, 1, 1, cellText(rows[r], columns[c], k),
                    m_t.cellMemo(k, rows[r].fixed, columns[c].fixed));
            }

    // Sizes: what the stored memos say, wider where a text needs it.
    QHash<const TextStyle*, QFontMetricsF> metrics;
    for (const CrossTabGrid::Cell& cell : m_grid.cells) {
        const CrossTabMemo& m = *cell.memo;
        // Starts from the memo's stored size, or the defaults, and grows to the text. Width is the
        // widest line plus both gaps plus 2, capped at kMaxAutoWidth; height is the line count
        // times the font height plus both gaps.
        double w = m.size.width() > 0 ? m.size.width() : kDefaultWidth;
        double h = m.size.height() > 0 ? m.size.height() : kDefaultHeight;
        if (m.textStyle) {
            auto it = metrics.find(m.textStyle.get());
            if (it == metrics.end()) it = metrics.insert(m.textStyle.get(), QFontMetricsF(m.textStyle->font));
            const double gapX = m.textStyle->gapX, gapY = m.textStyle->gapY;
            double needed = 0;
            for (const QString& line : cell.text.split(u'\n'))
                needed = std::max(needed, it->horizontalAdvance(line));
            w = std::max(w, std::min(kMaxAutoWidth, needed + 2 * gapX + 2));
            h = std::max(h, it->height() * static_cast<double>(cell.text.count(u'\n') + 1) + 2 * gapY);
        }
        // Only single-span cells size rows and columns; a spanning cell never widens the lines it
        // covers.
        if (cell.columnSpan == 1) {
            double& cw = m_grid.columnWidths[static_cast<size_t>(cell.column)];
            cw = std::max(cw, w);
        }
        if (cell.rowSpan == 1) {
            double& rh = m_grid.rowHeights[static_cast<size_t>(cell.row)];
            rh = std::max(rh, h);
        }
    }
    // A line that no cell sized gets the default.
    for (double& w : m_grid.columnWidths)
        if (w <= 0) w = kDefaultWidth;
    for (double& h : m_grid.rowHeights)
        if (h <= 0) h = kDefaultHeight;
    return std::move(m_grid);
}

// The returned function refers to t and memos, so it must not outlive them. Level 0 shows only
// when grand is set and memo 0 is visible or there are no memos; deeper levels need a visible memo
// at that index.
std::function<bool(int)> totalsOf(const CrossTabTemplate& t, const std::vector<CrossTabMemo>& memos,
                                  bool grand) {
    return [&t, &memos, grand](int fixed) {
        if (fixed == 0) return grand && (memos.empty() || t.memoAt(memos, 0).visible);
        return static_cast<size_t>(fixed) < memos.size() && memos[static_cast<size_t>(fixed)].visible;
    };
}

} // namespace

// Field indexes are looked up once. A field the cursor lacks reads as null in every record, and
// its name is added to missing once. Reading runs the cursor to its end.
std::vector<CrossTabRecord> readCrossTabRecords(const CrossTabTemplate& t, DataCursor& cursor,
                                                QStringList* missing) {
    auto indexes = [&](const QStringList& fields) {
        std::vector<int> out;
        for (const QString& f : fields) {
            out.push_back(cursor.indexOf(f));
            if (out.back() < 0 && missing && !missing->contains(f)) *missing << f;
        }
        return out;
    };
    const std::vector<int> rows = indexes(t.rowFields), columns = indexes(t.columnFields),
                           cells = indexes(t.cellFields);
    auto values = [&](const std::vector<int>& at) {
        QVariantList out;
        for (int i : at)
            out << (i >= 0 ? cursor.value(i) : QVariant());
        return out;
    };
    std::vector<CrossTabRecord> records;
    while (cursor.next())
        records.push_back({values(rows), values(columns), values(cells)});
    return records;
}

CrossTabGrid CrossTabGrid::build(const CrossTabTemplate& t, const std::vector<CrossTabRecord>& records,
                                 const FormatSettings& settings) {
    const int nR = static_cast<int>(t.rowFields.size()), nC = static_cast<int>(t.columnFields.size());
    const int nCells = std::max(1, static_cast<int>(t.cellFields.size()));
    QHash<QString, std::vector<Accumulator>> sums;
    std::vector<QVariantList> rowPaths, columnPaths;
    for (const CrossTabRecord& r : records) {
        rowPaths.push_back(r.rows);
        columnPaths.push_back(r.columns);
        // Each record is added under every pair of row prefix length p and column prefix length q,
        // so every total and the grand total has its accumulator ready. 2 row fields and 1 column
        // field give 3 × 2 = 6 keys per record; '\x1e' separates the row part from the column
        // part.
        for (int p = 0; p <= nR; ++p)
            for (int q = 0; q <= nC; ++q) {
                std::vector<Accumulator>& a = sums[keyOf(r.rows, p) + u'\x1e' + keyOf(r.columns, q)];
                a.resize(static_cast<size_t>(nCells));
                for (int k = 0; k < nCells; ++k)
                    a[static_cast<size_t>(k)].add(r.cells.value(k));
            }
    }
    const std::vector<Entry> rows =
        entriesOf(rowPaths, nR, t.rowSort, totalsOf(t, t.rowTotalMemos, t.showRowTotal));
    const std::vector<Entry> columns =
        entriesOf(columnPaths, nC, t.columnSort, totalsOf(t, t.columnTotalMemos, t.showColumnTotal));
    GridBuilder builder(t, &settings);
    // Each body cell looks up its row and column keys. A combination with no records, or a null
    // result, leaves the cell empty.
    return builder.build(rows, columns, [&](const Entry& row, const Entry& column, int k) {
        const auto it =
            sums.constFind(keyOf(row.path, row.fixed) + u'\x1e' + keyOf(column.path, column.fixed));
        if (it == sums.cend()) return QString();
        const QVariant v = (*it)[static_cast<size_t>(k)].result(
            t.functions.at(static_cast<size_t>(std::min<int>(k, static_cast<int>(t.functions.size()) - 1))));
        if (isNullValue(v)) return QString();
        const CrossTabMemo& memo = t.cellMemo(k, row.fixed, column.fixed);
        QString error;
        if (std::optional<QString> s = memo.format.format(v, settings, &error)) return *s;
        return toText(v, settings);
    });
}

// The single path is the field names themselves, so headers show the names and entriesOf adds each
// shown total once.
CrossTabGrid CrossTabGrid::design(const CrossTabTemplate& t) {
    auto one = [](const QStringList& fields, const std::function<bool(int)>& totalShown) {
        QVariantList names;
        for (const QString& f : fields)
            names << f;
        return entriesOf({names}, static_cast<int>(fields.size()), {}, totalShown);
    };
    GridBuilder builder(t, nullptr);
    return builder.build(one(t.rowFields, totalsOf(t, t.rowTotalMemos, t.showRowTotal)),
                         one(t.columnFields, totalsOf(t, t.columnTotalMemos, t.showColumnTotal)),
                         [&](const Entry& row, const Entry& column, int k) {
                             return t.cellMemo(k, row.fixed, column.fixed).text;
                         });
}

double CrossTabGrid::headerHeight() const {
    double h = 0;
    // Bounded by rowCount, so a grid with fewer rows than headerRows sums only what it has.
    for (int r = 0; r < headerRows && r < rowCount(); ++r)
        h += rowHeights[static_cast<size_t>(r)];
    return h;
}

double CrossTabGrid::headerWidth() const {
    double w = 0;
    for (int c = 0; c < headerColumns && c < columnCount(); ++c)
        w += columnWidths[static_cast<size_t>(c)];
    return w;
}

double CrossTabGrid::width() const {
    double w = 0;
    for (double c : columnWidths)
        w += c;
    return w;
}

double CrossTabGrid::height() const {
    double h = 0;
    for (double r : rowHeights)
        h += r;
    return h;
}

std::vector<std::pair<int, int>> CrossTabGrid::columnParts(double width) const {
    std::vector<std::pair<int, int>> parts;
    // Packs body columns greedily into parts that fit beside the header columns. Each part takes
    // at least one column, even one too wide on its own, so the loop always advances. Room 200
    // with widths 80, 80, 80 gives parts of two columns and one.
    const double room = width - headerWidth();
    int first = headerColumns;
    while (first < columnCount()) {
        int end = first;
        double used = 0;
        while (end < columnCount() &&
               (end == first || used + columnWidths[static_cast<size_t>(end)] <= room + 0.01))
            used += columnWidths[static_cast<size_t>(end++)];
        parts.emplace_back(first, end);
        first = end;
    }
    // A grid without body columns still gives one empty part, so the header columns print.
    if (parts.empty()) parts.emplace_back(headerColumns, headerColumns);
    return parts;
}

std::vector<PreparedItem> CrossTabGrid::part(int firstRow, int endRow, int firstColumn, int endColumn,
                                             const QString& objectName) const {
    // Where each shown grid line lies in the part; hidden ones have none.
    auto positions = [](const std::vector<double>& sizes, int headers, int first, int end) {
        // Lines outside the headers and outside [first, end) keep -1 and take no room, so the
        // shown lines close up; the last entry is the part's total size.
        std::vector<double> at(sizes.size() + 1, -1);
        double pos = 0;
        for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
            if (i < headers || (i >= first && i < end)) {
                at[static_cast<size_t>(i)] = pos;
                pos += sizes[static_cast<size_t>(i)];
            }
        }
        at.back() = pos;
        return at;
    };
    const std::vector<double> xs = positions(columnWidths, headerColumns, firstColumn, endColumn);
    const std::vector<double> ys = positions(rowHeights, headerRows, firstRow, endRow);
    // The extent of a span over the shown lines: from its first shown one to past its last.
    auto extent = [](const std::vector<double>& at, const std::vector<double>& sizes, int from,
                     int span) -> std::pair<double, double> {
        // A span partly hidden gets the extent of its shown lines only: a header over columns 3 to
        // 6, printed in a part of columns 5 and 6, covers just those two.
        double lo = -1, hi = -1;
        for (int i = from; i < from + span && i < static_cast<int>(sizes.size()); ++i) {
            if (at[static_cast<size_t>(i)] < 0) continue;
            if (lo < 0) lo = at[static_cast<size_t>(i)];
            hi = at[static_cast<size_t>(i)] + sizes[static_cast<size_t>(i)];
        }
        return {lo, hi};
    };
    std::vector<PreparedItem> items;
    for (const Cell& cell : cells) {
        const auto [x0, x1] = extent(xs, columnWidths, cell.column, cell.columnSpan);
        const auto [y0, y1] = extent(ys, rowHeights, cell.row, cell.rowSpan);
        // Cells with nothing shown in this part are dropped.
        if (x0 < 0 || y0 < 0 || x1 - x0 <= 0 || y1 - y0 <= 0) continue;
        PreparedItem item;
        item.objectName = objectName;
        item.rect = QRectF(x0, y0, x1 - x0, y1 - y0);
        // Each cell becomes a text item with its memo's styles, placed from the part's top-left
        // corner.
        item.content = TextItem{cell.memo->textStyle, cell.memo->box, cell.text};
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace render
