/*
 * Moves the print position through pages and page columns. openPage starts a page and prints its
 * furniture: the title, the page header, the column header in every column, and the headers that
 * are reprinted. closePage places the footers, overlay, page objects and background picture, and
 * in the final pass hands the page to the sink. newPage and newColumnOrPage chain these two
 * together. Keep marks record the builder's counts and the position, so that tryMoveKeepBlock can
 * cut a block off one page and paste it onto the next. While furniture prints, m_inPageBreak is
 * set, and the page and column breaks that report code asks for are ignored.
 */
#include "ReportEngineImpl.h"

namespace render {

// Space is reserved for the visible page and column footers. For example, a printable bottom of
// 280 with a 15-high page footer and a 10-high column footer gives 255.
double ReportEngine::Impl::bottomLimit() const {
    double bottom = m_page->printable.bottom();
    if (m_page->pageFooter && isVisible(*m_page->pageFooter)) bottom -= heightOf(*m_page->pageFooter);
    if (m_page->columnFooter && isVisible(*m_page->columnFooter)) bottom -= heightOf(*m_page->columnFooter);
    return bottom;
}

// A column's offset comes from its explicit position when one exists, else from index × width:
// column 2 with width 90 adds 180.
double ReportEngine::Impl::contentLeft() const {
    double x = m_page->printable.left() + m_x;
    if (m_page->columns > 1) {
        if (static_cast<size_t>(m_column) < m_page->columnPositions.size())
            x += m_page->columnPositions[static_cast<size_t>(m_column)];
        else
            x += m_column * m_page->columnWidth;
    }
    return x;
}

void ReportEngine::Impl::openPage(bool firstOfTemplate) {
    // The limit is checked before anything is counted, so a stopped run never starts a page beyond
    // maxPages.
    if (m_pagesMade >= m_options.maxPages)
        throw StopRun{
            QStringLiteral("the report would make more than %1 pages; stopped").arg(m_options.maxPages)};
    ++m_pageNumber;
    ++m_pagesMade;
    const TemplatePage& p = *m_page;
    m_builder.start(m_pageNumber, p.paper, p.printable, p.landscape, p.name);
    m_y = p.printable.top();
    m_columnTop = m_y;
    m_column = 0;
    if (m_script) m_script->pageStarted(p);
    // Set while the furniture prints, so break requests made by the report's code during this time
    // do nothing.
    const bool wasInBreak = m_inPageBreak;
    m_inPageBreak = true;
    // A title that grows on to further pages has had them opened, headers and all.
    const int page = m_pagesMade;
    if (firstOfTemplate && p.title && p.titleBeforeHeader) printTitle(*p.title);
    // The title has already opened later pages with their own headers, so this page's furniture is
    // finished.
    if (m_pagesMade != page) {
        m_inPageBreak = wasInBreak;
        return;
    }
    // On a template's first page, the header prints only when it asks to.
    if (p.pageHeader && (!firstOfTemplate || p.pageHeader->printOnFirstPage)) printBand(*p.pageHeader);
    if (firstOfTemplate && p.title && !p.titleBeforeHeader) printTitle(*p.title);
    if (m_pagesMade != page) {
        m_inPageBreak = wasInBreak;
        return;
    }
    if (p.columnHeader) {
        // Over every page column, not the first alone.
        const double headerTop = m_y;
        double below = headerTop;
        // Each column's header starts at the same top, and m_y ends below the tallest one; max(1,
        // …) prints it once on a page that has no columns set.
        for (m_column = 0; m_column < std::max(1, p.columns); ++m_column) {
            m_y = headerTop;
            printBand(*p.columnHeader);
            below = std::max(below, m_y);
        }
        m_column = 0;
        m_y = below;
    }
    // Set again here so that a new column starts below the headers rather than above them.
    m_columnTop = m_y;
    m_bodyPrinted = false;
    if (!firstOfTemplate) reprintHeaders();
    m_inPageBreak = wasInBreak;
}

void ReportEngine::Impl::printTitle(const TemplateBand& title) {
    // Unlike the page's furniture it is part of the flow: what grows in it (a cross-tab, a
    // subreport) goes on to the next pages and pushes what follows down.
    m_columnTop = m_y;
    // Cleared so that breaks inside the title work. It is set back afterwards because openPage
    // still relies on it.
    m_inPageBreak = false;
    m_inTitle = true;
    const int page = m_pagesMade;
    printBand(title);
    m_inTitle = false;
    m_inPageBreak = true;
    // When the title spilled onto new pages, the body's columns start below where the title ended.
    if (m_pagesMade != page) m_columnTop = std::max(m_columnTop, m_y);
    m_bodyPrinted = false;
}

void ReportEngine::Impl::closePage(bool last) {
    // Does nothing when no page is open.
    if (!m_builder.isOpen()) return;
    const TemplatePage& p = *m_page;
    const bool wasInBreak = m_inPageBreak;
    m_inPageBreak = true;
    double footerTop = p.printable.bottom();
    const bool first = m_pageNumber == 1;
    // beforeBand is called even when the footer is skipped on this page.
    if (m_script && p.pageFooter) m_script->beforeBand(*p.pageFooter);
    if (p.pageFooter && isVisible(*p.pageFooter) && !(last && !p.pageFooter->printOnLastPage) &&
        !(first && !p.pageFooter->printOnFirstPage)) {
        BandInstance inst = layoutBand(*p.pageFooter);
        footerTop = p.printable.bottom() - inst.height;
        m_builder.place(std::move(inst), QPointF(p.printable.left(), footerTop), p.printable.bottom());
        m_aggregates.resetShownIn(*p.pageFooter);
        if (m_script) m_script->afterBand(*p.pageFooter);
    } else if (p.pageFooter && isVisible(*p.pageFooter)) {
        footerTop -= heightOf(*p.pageFooter);
    }
    if (p.columnFooter && isVisible(*p.columnFooter)) {
        const int column = m_column;
        for (m_column = 0; m_column < std::max(1, p.columns); ++m_column) {
            BandInstance inst = layoutBand(*p.columnFooter);
            const double y = footerTop - inst.height;
            // m_x is taken back out of contentLeft, so column footers ignore a subreport's shift
            // to the right.
            m_builder.place(std::move(inst), QPointF(contentLeft() - m_x, y), footerTop);
        }
        m_column = column;
        m_aggregates.resetShownIn(*p.columnFooter);
    }
    if (p.overlay && isVisible(*p.overlay)) placeFixed(*p.overlay, p.printable.top(), true);
    if (p.pageObjects) placeFixed(*p.pageObjects, p.printable.top(), true);
    if (m_script) m_script->pageFinished(p);
    if (!p.backPicture.isNull()) placeBackPicture(p);
    m_inPageBreak = wasInBreak;
    PreparedPage page = m_builder.finish();
    // The counting pass builds pages only to count them, and nothing reaches the sink. A progress
    // callback that returns false cancels the run; it is passed 0 as the total when the template
    // never uses total pages.
    if (!m_counting) {
        if (!m_sink->addPage(std::move(page))) throw StopRun{m_sink->errorString()};
        if (m_options.progress &&
            !m_options.progress(m_pagesMade, m_template->usesTotalPages ? m_totalPages : 0))
            throw StopRun{QStringLiteral("cancelled")};
    }
}

void ReportEngine::Impl::newPage() {
    closePage(false);
    openPage(false);
}

void ReportEngine::Impl::newColumnOrPage() {
    // The next column starts back at the columns' shared top; after the last column a new page is
    // opened.
    if (m_page->columns > 1 && m_column + 1 < m_page->columns) {
        ++m_column;
        m_y = m_columnTop;
        return;
    }
    newPage();
}

ReportEngine::Impl::KeepMark ReportEngine::Impl::mark() const {
    // The id stays 0 until pushKeep gives it one.
    return KeepMark{m_builder.itemCount(), m_builder.bandCount(), m_y, m_pageNumber, m_column, 0};
}

int ReportEngine::Impl::pushKeep(KeepMark at) {
    at.id = m_nextKeepId++;
    m_keeps.push_back(at);
    return at.id;
}

// An id that is no longer in the list is ignored.
void ReportEngine::Impl::popKeep(int id) {
    for (auto it = m_keeps.begin(); it != m_keeps.end(); ++it)
        if (it->id == id) {
            m_keeps.erase(it);
            return;
        }
}

// When a band does not fit and it belongs to a block that must stay together, the block's
// part on this page moves to the next one with it.
bool ReportEngine::Impl::tryMoveKeepBlock() {
    // A block that already starts at the column's top (within 0.5) would fit no better further on,
    // so it is skipped. Example: a keep at y 200 with m_y 260 has a height of 60. If the next
    // page's content starts at 40, the offset is −160 and m_y becomes 100. Marks from index i
    // onward are rebased onto the pasted items.
    for (size_t i = 0; i < m_keeps.size(); ++i) {
        KeepMark& k = m_keeps[i];
        if (k.page != m_pageNumber || k.column != m_column || k.y <= m_columnTop + 0.5) continue;
        PageBuilder::Block block = m_builder.cut(k.items, k.bands);
        const double height = m_y - k.y;
        const double oldLeft = contentLeft();
        newColumnOrPage();
        const QPointF offset(contentLeft() - oldLeft, m_y - k.y);
        const size_t itemsBase = m_builder.itemCount(), bandsBase = m_builder.bandCount();
        m_builder.paste(std::move(block), offset);
        for (size_t j = i; j < m_keeps.size(); ++j) {
            KeepMark& inner = m_keeps[j];
            inner.items = itemsBase + (inner.items - k.items);
            inner.bands = bandsBase + (inner.bands - k.bands);
            inner.y += offset.y();
            inner.page = m_pageNumber;
            inner.column = m_column;
        }
        m_y += height;
        return true;
    }
    return false;
}

void ReportEngine::Impl::placeFixed(const TemplateBand& band, double y, bool atBack) {
    BandInstance inst = layoutBand(band);
    m_builder.place(std::move(inst), QPointF(m_page->printable.left(), y), m_page->printable.bottom(),
                    atBack);
    m_aggregates.resetShownIn(band);
}

void ReportEngine::Impl::placeBackPicture(const TemplatePage& page) {
    BandInstance inst;
    PreparedItem item;
    item.objectName = page.name;
    // The picture covers the whole paper from its origin, not just the printable area, and is
    // placed behind everything else.
    item.rect = QRectF(QPointF(0, 0), page.paper);
    item.content = PictureItem{page.backPicture, true, false, false, std::make_shared<BoxStyle>()};
    inst.items.push_back(std::move(item));
    m_builder.place(std::move(inst), QPointF(0, 0), page.paper.height(), true);
}

} // namespace render
