#include "ReportEngineImpl.h"

#include "CrossTabGrid.h"

namespace render {

void ReportEngine::Impl::printCrossTab(const TemplateObject& object, double x, double y) {
    const CrossTabTemplate& t = *object.crossTab;
    CrossTabGrid grid;
    if (t.boundToData) {
        // It reads its whole table: in a band over the same table once, with the records that
        // band has (a detail's for its master); elsewhere those of the current record's details.
        std::optional<MasterRecord> master;
        bool inItsOwnBand = false;
        for (auto it = m_runs.rbegin(); it != m_runs.rend() && !inItsOwnBand; ++it) {
            if ((*it)->band->dataSetName.compare(t.dataSetName, Qt::CaseInsensitive) != 0) continue;
            if ((*it)->table->line > 1) return;
            if ((*it)->master) master = *(*it)->master;
            inItsOwnBand = true;
        }
        if (!inItsOwnBand && !m_runs.empty())
            master = m_runs.back()->table->masterRecord(m_runs.back()->master);
        QString error;
        std::unique_ptr<DataCursor> cursor =
            m_scope->knows(t.dataSetName) ? m_data.open(t.dataSetName, master ? &*master : nullptr, &error)
                                          : nullptr;
        if (!cursor) {
            m_warnings.add({WarningCause::DataError, object.name, t.dataSetName,
                            error.isEmpty()
                                ? QStringLiteral("no data source serves the table %1").arg(t.dataSetName)
                                : error});
            return;
        }
        QStringList missing;
        grid = CrossTabGrid::build(t, readCrossTabRecords(t, *cursor, &missing), m_options.format);
        if (!cursor->errorString().isEmpty())
            m_warnings.add({WarningCause::DataError, object.name, t.dataSetName, cursor->errorString()});
        for (const QString& field : missing)
            m_warnings.add({WarningCause::UnknownField, object.name, field,
                            QStringLiteral("the table %1 has no field %2").arg(t.dataSetName, field)});
    } else {
        // Filled by the report's code, which we do not run for it: the grid as designed.
        grid = CrossTabGrid::design(t);
    }
    const int rows = grid.rowCount();
    const auto parts = grid.columnParts(m_page->printable.right() - x);
    // In a page header or footer there is no next page to go on to.
    const bool mayBreak = !m_inPageBreak;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0 && mayBreak) {
            newPage();
            y = m_y;
        }
        int r = grid.headerRows;
        do {
            int end = r;
            double h = grid.headerHeight();
            while (end < rows &&
                   (!mayBreak || y + h + grid.rowHeights[static_cast<size_t>(end)] <= bottomLimit() + 0.01))
                h += grid.rowHeights[static_cast<size_t>(end++)];
            if (end == r && r < rows) {
                if (y > m_columnTop + 0.5) {
                    newPage();
                    y = m_y;
                    continue;
                }
                h += grid.rowHeights[static_cast<size_t>(end++)]; // taller than a page: cut off
            }
            BandInstance inst;
            inst.height = h;
            inst.items = grid.part(r, end, parts[k].first, parts[k].second, object.name);
            m_builder.place(std::move(inst), QPointF(x, y), m_page->printable.bottom());
            y += h;
            r = end;
            if (r < rows) {
                newPage();
                y = m_y;
            }
        } while (r < rows);
    }
    m_y = std::max(m_y, y);
}

} // namespace render
