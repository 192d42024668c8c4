#include "ReportEngineImpl.h"

#include "BandSplitter.h"

namespace render {

bool ReportEngine::Impl::printBand(const TemplateBand& band, double extraX, bool advance) {
    // The child chain is walked, not recursed into: a chain may be long.
    std::vector<int> keeps;
    bool printed = false;
    for (const TemplateBand* b = &band; b;) {
        if (m_script) m_script->beforeBand(*b);
        if (!isVisible(*b)) {
            if (b->printChildIfInvisible) {
                b = b->child;
                continue;
            }
            break;
        }
        const double top = printOneBand(*b, extraX, advance);
        printed = true;
        if (b->child && b->keepChild)
            keeps.push_back(pushKeep(
                KeepMark{m_builder.itemCount(), m_builder.bandCount(), top, m_pageNumber, m_column, 0}));
        b = b->child;
    }
    for (auto it = keeps.rbegin(); it != keeps.rend(); ++it)
        popKeep(*it);
    return printed;
}

double ReportEngine::Impl::printOneBand(const TemplateBand& band, double extraX, bool advance) {
    checkBudget();
    const TemplateBand* const outerBand = m_currentBand;
    m_currentBand = &band;
    struct Restore {
        const TemplateBand*& current;
        const TemplateBand* outer;
        ~Restore() { current = outer; }
    } restore{m_currentBand, outerBand};
    const bool startNewPage = m_script ? m_script->bandStartsNewPage(band) : band.startNewPage;
    // Only after something other than headers has printed on the page: a record already at
    // the top of a fresh page, or an inner group right under the outer one that broke, stays.
    if (startNewPage && !m_inPageBreak && m_bodyPrinted && m_y > m_columnTop + 0.5) newPage();
    if (!m_inPageBreak && band.type != BandType::GroupHeader && band.type != BandType::Header)
        m_bodyPrinted = true;
    BandInstance inst = layoutBand(band);
    if (m_y + inst.height > bottomLimit() + 0.01 && !m_inPageBreak) {
        if (band.allowSplit && bottomLimit() - m_y > 1 && m_keeps.empty()) {
            inst = placeSplitParts(std::move(inst), extraX);
        } else if (!m_inTitle || m_y > m_columnTop + 0.5) {
            // A title at the top of its page stays there, cut off, rather than leave the page empty.
            if (!tryMoveKeepBlock()) newColumnOrPage();
            // Page numbers and the like are taken again on the new page.
            inst = layoutBand(band);
        }
    }
    const double limit = m_inPageBreak ? m_page->printable.bottom() : bottomLimit();
    if (m_y + inst.height > limit + 0.01)
        m_warnings.add(
            {WarningCause::Unsupported,
             band.name,
             {},
             QStringLiteral("the band is taller than the space a page has for it; it is cut off")});
    const double top = m_y;
    m_lastBandTop = top;
    std::vector<BandInstance::Subreport> subreports = std::move(inst.subreports);
    std::vector<BandInstance::CrossTab> crossTabs = std::move(inst.crossTabs);
    const double height = inst.height;

    // Subreports and cross-tabs grow: side by side each starts at its own top; one below
    // another starts as far below the end of the one above as the design has it. The band
    // ends below the longest.
    struct Growing {
        const BandInstance::Subreport* subreport;
        const BandInstance::CrossTab* crossTab;
        QRectF design;
    };
    std::vector<Growing> growing;
    for (const BandInstance::Subreport& s : subreports)
        growing.push_back({&s, nullptr, QRectF(s.offset, s.size)});
    for (const BandInstance::CrossTab& c : crossTabs) {
        // One that another names as its next prints beside that one, not in its own place.
        bool chained = false;
        for (const BandInstance::CrossTab& other : crossTabs)
            chained = chained || (other.object != c.object && other.object->crossTab->nextCross.compare(
                                                                  c.object->name, Qt::CaseInsensitive) == 0);
        if (!chained) growing.push_back({nullptr, &c, QRectF(c.offset, c.object->rect.size())});
    }
    // Objects below a growing one move down with its end, unless they are not to shift.
    struct Below {
        const TemplateObject* object;
        double top; // in the band, where the stretched layout put it
        std::vector<PreparedItem> items;
    };
    std::vector<Below> below;
    for (const TemplateObject& o : band.objects) {
        if (!o.visible || !o.shiftsDown || o.type == ObjectType::Subreport || o.type == ObjectType::CrossTab)
            continue;
        bool under = false;
        for (const Growing& g : growing)
            under = under || (g.design.bottom() <= o.rect.top() + 0.5 && g.design.left() < o.rect.right() &&
                              o.rect.left() < g.design.right());
        if (under) below.push_back({&o, o.rect.top(), {}});
    }
    for (auto it = inst.items.begin(); !below.empty() && it != inst.items.end();) {
        auto b = std::find_if(below.begin(), below.end(),
                              [&](const Below& x) { return x.object->name == it->objectName; });
        if (b == below.end()) {
            ++it;
            continue;
        }
        if (b->items.empty()) b->top = it->rect.top();
        b->items.push_back(std::move(*it));
        it = inst.items.erase(it);
    }
    m_builder.place(std::move(inst), QPointF(contentLeft() + extraX, top), limit);
    if (advance) m_y += height;
    m_aggregates.resetShownIn(band);
    if (m_script) m_script->afterBand(band);
    std::stable_sort(growing.begin(), growing.end(),
                     [](const Growing& x, const Growing& y) { return x.design.top() < y.design.top(); });
    struct Printed {
        QRectF design;
        double end;
        int page;
    };
    std::vector<Printed> printed;
    const int bandPage = m_pagesMade;
    int endPage = bandPage;
    double end = m_y;
    for (const Growing& g : growing) {
        if (g.subreport && m_subreportDepth >= kMaxSubreportDepth) {
            m_warnings.add(
                {WarningCause::Unsupported, band.name, g.subreport->page->name,
                 QStringLiteral("subreports nest more than %1 levels deep here; the inner ones are "
                                "not printed")
                     .arg(kMaxSubreportDepth)});
            continue;
        }
        const QRectF& design = g.design;
        // Once an earlier one has gone on to another page, the rest follow it there.
        double start = m_pagesMade == bandPage ? top + design.top() : end;
        for (const Printed& p : printed)
            if (p.page == m_pagesMade && p.design.bottom() <= design.top() + 0.5 &&
                p.design.left() < design.right() && design.left() < p.design.right())
                start = std::max(start, p.end + design.top() - p.design.bottom());
        m_y = start;
        if (g.subreport) {
            const double savedX = m_x;
            ++m_subreportDepth;
            m_x += extraX + band.left + design.left();
            const TemplatePage& page = *g.subreport->page;
            if (page.title) printBand(*page.title);
            runBody(page);
            if (page.summary) printBand(*page.summary);
            --m_subreportDepth;
            m_x = savedX;
        } else {
            printCrossTabs(*g.crossTab->object, crossTabs, contentLeft() + extraX + band.left + design.left(),
                           start);
        }
        printed.push_back({design, m_y, m_pagesMade});
        end = m_pagesMade > endPage ? m_y : std::max(end, m_y);
        endPage = m_pagesMade;
        m_y = end;
    }
    // As far below the end of what grew above them as the design has them below its box.
    for (Below& b : below) {
        const QRectF& r = b.object->rect;
        double y = m_pagesMade == bandPage ? top + r.top() : end;
        for (const Printed& p : printed)
            if (p.page == m_pagesMade && p.design.bottom() <= r.top() + 0.5 && p.design.left() < r.right() &&
                r.left() < p.design.right())
                y = std::max(y, p.end + r.top() - p.design.bottom());
        BandInstance moved;
        moved.height = r.height();
        moved.items = std::move(b.items);
        // No band of its own: the items keep their place in the band, moved by the band's left.
        m_builder.place(std::move(moved), QPointF(contentLeft() + extraX + band.left, y - b.top), limit);
        // The band's space under it moves down with it.
        end = std::max(end, y + std::max(r.height(), height - r.top()));
    }
    if (!below.empty()) m_y = end;
    return top;
}

// A band that may be split: what fits goes on this page, the rest on the next ones. Returns
// the last part, for the caller to place.
BandInstance ReportEngine::Impl::placeSplitParts(BandInstance&& inst, double extraX) {
    while (m_y + inst.height > bottomLimit() + 0.01) {
        const double pageSpace = bottomLimit() - m_columnTop;
        SplitBand parts = splitBandInstance(std::move(inst), bottomLimit() - m_y, pageSpace);
        if (parts.top.height <= 0.01 && m_y <= m_columnTop + 0.5) {
            // Nothing can go on even an empty page: the rest is cut off where it ends.
            inst = std::move(parts.rest);
            break;
        }
        m_lastBandTop = m_y;
        m_builder.place(std::move(parts.top), QPointF(contentLeft() + extraX, m_y), bottomLimit());
        newColumnOrPage();
        inst = std::move(parts.rest);
    }
    return inst;
}

void ReportEngine::Impl::reprintHeaders() {
    for (DataRun* run : m_runs) {
        if (run->headerShown && run->band->header && run->band->header->reprintOnNewPage)
            printBand(*run->band->header);
        for (size_t g = 0; g < run->groupsOpen; ++g)
            if (run->band->groups[g]->reprintOnNewPage) printBand(*run->band->groups[g]);
    }
}

} // namespace render
