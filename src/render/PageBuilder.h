#pragma once

#include "BandLayout.h"
#include "PreparedPage.h"
#include "RenderWarning.h"

namespace render {

// The page being filled: band instances placed at page positions, objects where the
// template puts them (margins included), cut only at the paper's edge. Blocks that must stay together can be
// cut from the end of the page and pasted onto the next.
class PageBuilder {
public:
    explicit PageBuilder(RenderWarnings& warnings) : m_warnings(warnings) {}

    void start(int number, const QSizeF& paper, const QRectF& printable, bool landscape,
               const QString& templatePage);
    bool isOpen() const { return m_open; }
    PreparedPage finish();
    const QRectF& printable() const { return m_page.printable; }

    // Places a band instance with its top-left corner at pos; with atBack its items go
    // beneath what the page already has (an overlay). Items are cut to the paper and, when it
    // lies above the printable area's bottom, to clipBottom.
    void place(BandInstance&& instance, const QPointF& pos, double clipBottom, bool atBack = false);

    struct Block {
        std::vector<PreparedItem> items;
        std::vector<PreparedBand> bands;
    };
    size_t itemCount() const { return m_page.items.size(); }
    size_t bandCount() const { return m_page.bands.size(); }
    // Takes everything placed since the given counts off the page.
    Block cut(size_t items, size_t bands);
    // Puts a cut block back, moved by offset.
    void paste(Block&& block, const QPointF& offset);

private:
    void add(PreparedItem&& item, double clipBottom);

    RenderWarnings& m_warnings;
    PreparedPage m_page;
    bool m_open = false;
};

} // namespace render
