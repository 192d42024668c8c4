/*
 * Converts report objects into page-pixel geometry for the canvas. pageGeometry chooses the paper
 * size and printable area from the page kind. localRect gives an object's box in its parent's
 * coordinates. pageRect adds the local boxes of each ancestor up to the nearest page, and then
 * that page's printable top-left. bandCaptionFitsAbove compares a band's top with the lowest
 * bottom of the bands that start at or above it. These functions only read the objects and never
 * change them.
 */
#include "PageLayout.h"

#include "CanvasUnits.h"
#include "report/AttributeNames.h"
#include "report/PageFormat.h"
#include "report/Report.h"

namespace canvas {

bool isPageObject(const TfrxComponent* object) {
    return report::isPage(object);
}

// The walk starts at the parent, so a page passed in is not its own page. A null object also gives
// null.
const TfrxComponent* pageOf(const TfrxComponent* object) {
    for (const TfrxComponent* o = object ? object->Parent() : nullptr; o; o = o->Parent())
        if (isPageObject(o)) return o;
    return nullptr;
}

PageGeometry pageGeometry(const TfrxComponent* page) {
    PageGeometry g;
    g.kind = pageKindOf(page);
    // The kind decides which properties count: report pages go through PageFormat, dialogs through
    // their client size, and any other page through its plain Width and Height.
    switch (g.kind) {
    case PageKind::Report: {
        const report::PageFormat format = report::PageFormat::of(page);
        g.paper = format.paperPixels();
        g.printable = format.printablePixels();
        break;
    }
    case PageKind::Dialog: {
        // The client size wins when it is set; otherwise it is derived from the outer size. For
        // example, Width 300 gives cw 284 and a paper width of 284 + 2 * 4 = 292, and Height 200
        // gives ch 162 and a paper height of 162 + 26 + 4 = 192.
        const double cw =
            page->PropDouble(report::attr::ClientWidth, page->PropDouble(report::attr::Width, 300) - 16);
        const double ch =
            page->PropDouble(report::attr::ClientHeight, page->PropDouble(report::attr::Height, 200) - 38);
        const double border = 4, caption = 26;
        g.paper = QSizeF(cw + 2 * border, ch + caption + border);
        g.printable = QRectF(border, caption, cw, ch);
        g.title = page->Prop(report::attr::Caption, page->Name());
        break;
    }
    default: {
        const double w = page->PropDouble(report::attr::Width, 1000),
                     h = page->PropDouble(report::attr::Height, 1000);
        // Each axis of 100 or less is replaced by 1000 on its own. For example, Width 80 and
        // Height 500 give a 1000 x 500 sheet, and the printable area covers all of it.
        g.paper = QSizeF(w > 100 ? w : 1000, h > 100 ? h : 1000);
        g.printable = QRectF(QPointF(0, 0), g.paper);
        break;
    }
    }
    return g;
}

QRectF localRect(const TfrxComponent* object) {
    const TfrxComponent* parent = object->Parent();
    const bool onDataPage = parent && isPageObject(parent) && pageKindOf(parent) == PageKind::Data;
    // Only objects with neither a Width nor a Height get the synthetic slot; an object with either
    // one keeps its own box.
    if (onDataPage && !object->HasProp(report::attr::Width) && !object->HasProp(report::attr::Height)) {
        // Datasets and queries keep their designer position inside PropData; give them a row.
        int index = 0;
        // Only report objects before this one are counted, so other children leave no gaps. Six
        // slots fit in a row: index 7 lands in column 1, row 1, at x 166 and y 76, size 136 x 44.
        for (int i = 0; i < parent->ObjectCount() && parent->Objects(i) != object; ++i)
            if (isReportObject(parent->Objects(i))) ++index;
        return QRectF(16 + (index % 6) * 150, 16 + (index / 6) * 60, 136, 44);
    }
    QRectF r(object->Left(), object->Top(), object->Width(), object->Height());
    // Only bands directly on a page get this width, and a zero or negative width counts as unset.
    // The filled-in width is returned and is not written back to the band.
    if (kindOf(object) == ObjectKind::Band && parent && isPageObject(parent)) {
        // A band spans the printable width when it does not say otherwise.
        if (r.width() <= 0) r.setWidth(pageGeometry(parent).printable.width());
    }
    return r;
}

bool bandCaptionFitsAbove(const TfrxComponent* band) {
    const TfrxComponent* page = band->Parent();
    if (!page || !isPageObject(page)) return false;
    const PageGeometry g = pageGeometry(page);
    // Band tops are measured from the printable area, so minus the printable top is the paper's
    // edge in those coordinates.
    double above = -g.printable.top(); // the paper's edge
    const double top = band->Top();
    for (int i = 0; i < page->ObjectCount(); ++i) {
        const TfrxComponent* other = page->Objects(i);
        if (other == band || kindOf(other) != ObjectKind::Band) continue;
        // Only bands whose top is at or above this band's top count, and the lowest bottom among
        // them becomes the ceiling.
        if (other->Top() <= top) above = std::max(above, other->Top() + other->Height());
    }
    // For example, a band at top 40 below a band ending at 20 has 20 of room, which gives true.
    // With a printable top of 10, a first band at top 0 has only 10 of room, which gives false.
    return top - above >= 13.0;
}

QRectF pageRect(const TfrxComponent* object) {
    QRectF r = localRect(object);
    for (const TfrxComponent* p = object->Parent(); p; p = p->Parent()) {
        if (isPageObject(p)) {
            // The page's printable offset is added once and the walk stops there, so ancestors
            // above the page are ignored. An object with no page ancestor gets only the sum of its
            // ancestors' local boxes.
            r.translate(pageGeometry(p).printable.topLeft());
            break;
        }
        r.translate(localRect(p).topLeft());
    }
    return r;
}

} // namespace canvas
