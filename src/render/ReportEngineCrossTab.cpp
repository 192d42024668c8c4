#include "ReportEngineImpl.h"

#include <QSet>

namespace render {

std::optional<CrossTabGrid> ReportEngine::Impl::crossTabGrid(const TemplateObject& object) {
    const CrossTabTemplate& t = *object.crossTab;
    if (!t.boundToData) {
        // Filled by the report's code, which we do not run for it: the grid as designed.
        return CrossTabGrid::design(t);
    }
    // It reads its whole table: in a band over the same table once, with the records that
    // band has (a detail's for its master); elsewhere those of the current record's details.
    std::optional<MasterRecord> master;
    bool inItsOwnBand = false;
    for (auto it = m_runs.rbegin(); it != m_runs.rend() && !inItsOwnBand; ++it) {
        if ((*it)->band->dataSetName.compare(t.dataSetName, Qt::CaseInsensitive) != 0) continue;
        if ((*it)->table->line > 1) return std::nullopt;
        if ((*it)->master) master = *(*it)->master;
        inItsOwnBand = true;
    }
    if (!inItsOwnBand && !m_runs.empty()) master = m_runs.back()->table->masterRecord(m_runs.back()->master);
    QString error;
    std::unique_ptr<DataCursor> cursor = m_scope->knows(t.dataSetName)
                                             ? m_data.open(t.dataSetName, master ? &*master : nullptr, &error)
                                             : nullptr;
    if (!cursor) {
        m_warnings.add({WarningCause::DataError, object.name, t.dataSetName,
                        error.isEmpty()
                            ? QStringLiteral("no data source serves the table %1").arg(t.dataSetName)
                            : error});
        return std::nullopt;
    }
    QStringList missing;
    CrossTabGrid grid = CrossTabGrid::build(t, readCrossTabRecords(t, *cursor, &missing), m_options.format);
    if (!cursor->errorString().isEmpty())
        m_warnings.add({WarningCause::DataError, object.name, t.dataSetName, cursor->errorString()});
    for (const QString& field : missing)
        m_warnings.add({WarningCause::UnknownField, object.name, field,
                        QStringLiteral("the table %1 has no field %2").arg(t.dataSetName, field)});
    return grid;
}

void ReportEngine::Impl::printCrossTabs(const TemplateObject& first,
                                        const std::vector<BandInstance::CrossTab>& inBand, double x,
                                        double y) {
    auto named = [&](const QString& name) -> const TemplateObject* {
        for (const BandInstance::CrossTab& c : inBand)
            if (c.object->name.compare(name, Qt::CaseInsensitive) == 0) return c.object;
        return nullptr;
    };
    QSet<const TemplateObject*> printed;
    const double left = x;
    std::optional<CrossTabGrid> grid = crossTabGrid(first);
    for (const TemplateObject* object = &first; object;) {
        printed.insert(object);
        const int page = m_pagesMade;
        const double width = grid ? placeCrossTab(*grid, *object, x, y) : 0;
        const CrossTabTemplate& t = *object->crossTab;
        const TemplateObject* next = t.nextCross.isEmpty() ? nullptr : named(t.nextCross);
        if (!next || printed.contains(next) || !next->crossTab) break;
        const double gap = t.nextCrossGap;
        grid = crossTabGrid(*next);
        // Beside it while it ended on the page it began and the next one's row headers and
        // first column fit there; else below its end, at the left of the first.
        const double needs =
            grid ? grid->headerWidth() + (grid->columnCount() > grid->headerColumns
                                              ? grid->columnWidths[static_cast<size_t>(grid->headerColumns)]
                                              : 0.0)
                 : 0.0;
        if (width > 0 && m_pagesMade == page && x + width + gap + needs <= m_page->printable.right() + 0.01) {
            x += width + gap;
        } else {
            x = left;
            y = m_y + (width > 0 ? gap : 0);
        }
        object = next;
    }
}

double ReportEngine::Impl::placeCrossTab(const CrossTabGrid& grid, const TemplateObject& object, double x,
                                         double y) {
    const int rows = grid.rowCount();
    const auto parts = grid.columnParts(m_page->printable.right() - x);
    double widest = 0;
    for (const auto& [first, end] : parts) {
        double w = grid.headerWidth();
        for (int c = first; c < end; ++c)
            w += grid.columnWidths[static_cast<size_t>(c)];
        widest = std::max(widest, w);
    }
    // In a page header or footer there is no next page to go on to.
    const bool mayBreak = !m_inPageBreak;
    // The body rows from r on that fit below y; at least one on an empty page (cut off there).
    auto rowsFrom = [&](int r, double top, bool* newPageFirst) {
        *newPageFirst = false;
        int end = r;
        double h = grid.headerHeight();
        while (end < rows &&
               (!mayBreak || top + h + grid.rowHeights[static_cast<size_t>(end)] <= bottomLimit() + 0.01))
            h += grid.rowHeights[static_cast<size_t>(end++)];
        if (end == r && r < rows) {
            if (top > m_columnTop + 0.5) {
                *newPageFirst = true;
                return end;
            }
            ++end; // taller than a page: cut off
        }
        return end;
    };
    auto place = [&](int r, int end, size_t k, double top) {
        double h = grid.headerHeight();
        for (int i = r; i < end; ++i)
            h += grid.rowHeights[static_cast<size_t>(i)];
        BandInstance inst;
        inst.height = h;
        inst.items = grid.part(r, end, parts[k].first, parts[k].second, object.name);
        m_builder.place(std::move(inst), QPointF(x, top), m_page->printable.bottom());
        return top + h;
    };
    if (object.crossTab->downThenAcross || !mayBreak || parts.size() == 1) {
        // Each part of the columns with all its rows, then the next part.
        for (size_t k = 0; k < parts.size(); ++k) {
            if (k > 0 && mayBreak) {
                newPage();
                y = m_y;
            }
            int r = grid.headerRows;
            do {
                bool moveOn = false;
                const int end = rowsFrom(r, y, &moveOn);
                if (moveOn) {
                    newPage();
                    y = m_y;
                    continue;
                }
                y = place(r, end, k, y);
                r = end;
                if (r < rows) {
                    newPage();
                    y = m_y;
                }
            } while (r < rows);
        }
    } else {
        // The rows that fit on a page with every part of the columns, page after page, then
        // the next rows: the sheets of one stretch of rows lie side by side.
        int r = grid.headerRows;
        do {
            bool moveOn = false;
            const int end = rowsFrom(r, y, &moveOn);
            if (moveOn) {
                newPage();
                y = m_y;
                continue;
            }
            const double top = y;
            for (size_t k = 0; k < parts.size(); ++k) {
                if (k > 0) newPage();
                y = place(r, end, k, k > 0 ? m_y : top);
            }
            r = end;
            if (r < rows) {
                newPage();
                y = m_y;
            }
        } while (r < rows);
    }
    m_y = std::max(m_y, y);
    return widest;
}

} // namespace render
