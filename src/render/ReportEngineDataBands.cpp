/*
 * Prints data bands record by record. runDataBand opens the band's table, or a plain row counter
 * when no data set is named, and pushes it onto the scope, the run stack and the group-value
 * stack. It then prints the header, the group headers and each record with its details, recursing
 * into runDataBand for every detail. Group headers and footers are printed where a condition
 * changes, and the footer comes last. Keep marks pushed around the header, each group, each record
 * and the footer are popped in reverse order, so the block they enclose can move to a new page as
 * one.
 */
#include "ReportEngineImpl.h"

#include "GroupSort.h"
#include "Value.h"

namespace render {

// A condition that fails to evaluate is reported once here and stored as an invalid value.
// groupsOpen rises after each header, so reprintHeaders repeats only groups already open.
void ReportEngine::Impl::printGroupHeaders(DataRun& run, size_t from) {
    const auto& groups = run.band->groups;
    std::vector<QVariant>& values = m_groupValues.back();
    for (size_t g = from; g < groups.size(); ++g) {
        const TemplateBand& gh = *groups[g];
        try {
            values[g] = gh.condition.isValid() ? evaluate(*gh.condition.root(), *this) : QVariant();
        } catch (const EvalError& e) {
            m_warnings.add({e.cause, gh.name, gh.conditionText, e.message});
            values[g] = QVariant();
        }
        run.groupKeeps.resize(groups.size(), 0);
        // The mark is popped in printGroupFooters after the group's footer, so header, records and
        // footer move together. 0 means no keep.
        run.groupKeeps[g] = gh.keepTogether ? pushKeep() : 0;
        printBand(gh);
        run.groupsOpen = g + 1;
    }
}

void ReportEngine::Impl::printGroupFooters(DataRun& run, size_t downTo) {
    const auto& groups = run.band->groups;
    // Closes from the innermost open group outward, down to and including downTo. For example,
    // groupsOpen 3 with downTo 1 prints the footers of groups 2 then 1 and leaves groupsOpen at 1.
    for (size_t g = run.groupsOpen; g-- > downTo;) {
        const TemplateBand& gh = *groups[g];
        if (gh.groupFooter) printBand(*gh.groupFooter);
        if (g < run.groupKeeps.size() && run.groupKeeps[g]) popKeep(run.groupKeeps[g]);
        run.groupsOpen = g;
    }
}

// A detail with no data set has rows when its RowCount is positive. Data sets the scope does not
// know are skipped. Otherwise one row is read for this master record, and open errors are ignored.
bool ReportEngine::Impl::detailsHaveRows(const TemplateBand& band, OpenTable& table,
                                         const MasterRecord* master) {
    const MasterRecord record = table.masterRecord(master);
    for (const TemplateBand* detail : band.details) {
        if (detail->dataSetName.isEmpty()) {
            if (detail->rowCount > 0) return true;
            continue;
        }
        if (!m_scope->knows(detail->dataSetName)) continue;
        QString error;
        std::unique_ptr<DataCursor> cursor = m_data.open(detail->dataSetName, &record, &error);
        if (cursor && cursor->next()) return true;
    }
    return false;
}

void ReportEngine::Impl::runDataBand(const TemplateBand& band, const MasterRecord* master) {
    std::unique_ptr<OpenTable> table;
    if (band.dataSetName.isEmpty()) {
        table = std::make_unique<OpenTable>(band.name, band.rowCount);
    } else {
        table = m_scope->open(band.dataSetName, band.name, master,
                              m_options.sortByGroups ? GroupSort::fieldsFor(band) : QStringList());
        if (!table) return;
    }
    // An empty table prints nothing at all, not even the header or footer.
    if (!table->fetch()) {
        if (!table->errorString().isEmpty())
            m_warnings.add({WarningCause::DataError, band.name, band.dataSetName, table->errorString()});
        return;
    }
    // fetch reads the next record ahead and advance makes it current. Between the two, the group
    // conditions can peek at the fetched record.
    table->advance();
    DataRun run;
    run.band = &band;
    run.table = table.get();
    run.master = master;
    m_scope->push(table.get());
    m_runs.push_back(&run);
    m_groupValues.emplace_back(band.groups.size());
    // Undoes the three pushes in reverse on every exit, including exceptions thrown from
    // checkBudget or evaluation.
    struct Pop {
        Impl& e;
        ~Pop() {
            e.m_groupValues.pop_back();
            e.m_runs.pop_back();
            e.m_scope->pop();
        }
    } pop{*this};

    // Popped after the first record's pass, so the header moves with that record rather than
    // staying alone at a page bottom.
    const int headerKeep = band.header && (band.header->keepHeader || band.keepHeader) ? pushKeep() : 0;
    if (band.header) printBand(*band.header);
    run.headerShown = true;
    printGroupHeaders(run, 0);

    const int columns = band.columns;
    // For example, width 600, 3 columns, no columnWidth and gap 10 give 210 between column lefts.
    const double columnStep =
        (band.columnWidth > 0 ? band.columnWidth : band.width / columns) + band.columnGap;
    double rowTop = m_y, rowBottom = m_y;
    KeepMark lastRecord = mark();
    int recordsInPlace = 0; // records in a row that took no space
    for (bool first = true;; first = false) {
        checkBudget();
        const double yBefore = m_y;
        const int pageBefore = m_pagesMade;
        // Counts from 1 and is reset to 0 when a group changes, so columns restart at column 0
        // after each group.
        ++table->line;
        const bool print =
            band.details.empty() || band.printIfDetailEmpty || detailsHaveRows(band, *table, master);
        if (print) {
            lastRecord = mark();
            m_aggregates.accumulate(band, *this, m_warnings);
            const int keep = band.keepTogether ? pushKeep() : 0;
            if (columns > 1) {
                // Records side by side: a row is as tall as its tallest record.
                const int col = (table->line - 1) % columns;
                if (col == 0)
                    rowTop = m_y = std::max(m_y, rowBottom);
                else
                    m_y = rowTop;
                const int page = m_pageNumber;
                printBand(band, col * columnStep, true);
                // The record went to a new page, so the row restarts where it was placed there.
                if (m_pageNumber != page) {
                    rowTop = m_lastBandTop;
                    rowBottom = m_y;
                }
                rowBottom = std::max(rowBottom, m_y);
            } else {
                printBand(band);
            }
            if (!band.details.empty()) {
                const MasterRecord record = table->masterRecord(master);
                for (const TemplateBand* detail : band.details)
                    runDataBand(*detail, &record);
            }
            if (band.footerAfterEach && band.footer) printBand(*band.footer);
            if (keep) popKeep(keep);
        }
        if (first && headerKeep) popKeep(headerKeep);
        // Only row-counter bands stop after kMaxEmptyRecords records in a row that moved neither
        // the position nor the page.
        recordsInPlace = m_y == yBefore && m_pagesMade == pageBefore ? recordsInPlace + 1 : 0;
        if (band.dataSetName.isEmpty() && recordsInPlace >= kMaxEmptyRecords) {
            m_warnings.add({WarningCause::Unsupported,
                            band.name,
                            {},
                            QStringLiteral("the band repeats without taking any space; it stopped after %1 "
                                           "records")
                                .arg(kMaxEmptyRecords)});
            break;
        }
        if (!table->fetch()) {
            if (!table->errorString().isEmpty())
                m_warnings.add({WarningCause::DataError, band.name, band.dataSetName, table->errorString()});
            break;
        }
        // The first group whose condition changes with the next record closes, with every
        // group inside it, while the last record of the group is still current.
        size_t changed = band.groups.size();
        {
            // Conditions read the fetched next record while this scope lives.
            OpenTable::PeekScope peek(*table);
            for (size_t g = 0; g < band.groups.size() && changed == band.groups.size(); ++g) {
                const TemplateBand& gh = *band.groups[g];
                if (!gh.condition.isValid()) continue;
                QVariant next;
                try {
                    next = evaluate(*gh.condition.root(), *this);
                } catch (const EvalError&) {
                    continue; // reported when the header printed
                }
                // Compared with the value stored when the group's header printed.
                if (compareValues(next, m_groupValues.back()[g]) != 0) changed = g;
            }
        }
        if (changed < band.groups.size()) {
            // In columns, the footers start below the tallest record of the row.
            if (columns > 1) m_y = std::max(m_y, rowBottom);
            printGroupFooters(run, changed);
            table->advance();
            table->line = 0;
            printGroupHeaders(run, changed);
            rowBottom = m_y;
        } else {
            table->advance();
        }
    }
    if (columns > 1) m_y = std::max(m_y, rowBottom);
    printGroupFooters(run, 0);
    if (band.footer && !band.footerAfterEach) {
        const bool keepFooter = band.footer->keepFooter || band.keepFooter;
        // The keep starts at the last printed record, so that record moves with the footer.
        const int keep = keepFooter ? pushKeep(lastRecord) : 0;
        printBand(*band.footer);
        if (keep) popKeep(keep);
    }
}

} // namespace render
