/*
 * Paints a page onto any QPainter in page pixels. paintSheet draws the background by page kind.
 * paintPage then walks the page's descendants and passes each report object's appearance and
 * absolute page box to the shared object painter. Outside design mode it leaves out objects that
 * are hidden themselves or through an ancestor. pageSize and objectCount forward to the layout and
 * catalog helpers.
 */
#include "PageRenderer.h"

#include "PageLayout.h"
#include "PictureDecoder.h"
#include "report/AttributeNames.h"
#include "report/Report.h"

#include <QPainter>

using namespace canvas;

QSizeF PageRenderer::pageSize(const TfrxComponent* page) {
    return pageGeometry(page).paper;
}

int PageRenderer::objectCount(const TfrxComponent* page) {
    return countReportObjects(page);
}

void PageRenderer::paintSheet(QPainter& p, const TfrxComponent* page, bool design) {
    const PageGeometry g = pageGeometry(page);
    const QRectF sheet(QPointF(0, 0), g.paper);
    // save and restore bracket the changes to pen, brush, font and render hint, so the caller's
    // painter state comes back unchanged.
    p.save();
    switch (g.kind) {
    case PageKind::Dialog: {
        p.fillRect(sheet, QColor(240, 240, 240));
        p.setPen(QPen(QColor(100, 100, 100), 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(sheet);
        // The title bar fills the strip above the client area. It is inset by one pixel on each
        // side, so the outline drawn just before stays visible.
        const QRectF bar(1, 1, g.paper.width() - 2, g.printable.top() - 2);
        p.fillRect(bar, QColor(255, 255, 255));
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(Qt::black);
        // The title keeps 60 pixels free on the right, so it does not run into the close mark,
        // which is drawn right-aligned 10 pixels in.
        p.drawText(bar.adjusted(8, 0, -60, 0), Qt::AlignVCenter | Qt::AlignLeft, g.title);
        p.drawText(bar.adjusted(0, 0, -10, 0), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("✕"));
        break;
    }
    case PageKind::Report: {
        p.fillRect(sheet, Qt::white);
        // A page may carry a form to print on (a scanned blank, a letterhead).
        if (page->HasProp(report::attr::BackPicturePropData)) {
            const DecodedPicture back = pictureOf(page, report::attr::BackPicturePropData, g.paper);
            // A back picture that fails to decode is skipped, and the sheet stays plain white.
            if (!back.image.isNull()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(sheet, back.image);
            }
        }
        if (design) {
            // A width of 0 together with the cosmetic flag keeps the margin line one device pixel
            // thick at any zoom.
            QPen margin(QColor(170, 190, 215), 0, Qt::DashLine);
            margin.setCosmetic(true);
            p.setPen(margin);
            p.setBrush(Qt::NoBrush);
            p.drawRect(g.printable);
        }
        break;
    }
    default:
        p.fillRect(sheet, design ? QColor(250, 250, 252) : QColor(Qt::white));
        break;
    }
    p.restore();
}

void PageRenderer::paintPage(QPainter& p, const TfrxComponent* page,
                             const canvas::PagePaintOptions& options) {
    if (!page) return;
    if (options.paperBackground) paintSheet(p, page, options.design);
    PaintOptions po;
    po.design = options.design;
    // Parents before children, in file order: what comes later lies on top.
    page->ForEachDescendant([&](TfrxComponent* o) {
        if (!isReportObject(o)) return true;
        // Hidden objects (and what they hold) do not print; the designer still shows them.
        if (!options.design)
            for (const TfrxComponent* a = o; a && a != page; a = a->Parent())
                if (!a->PropBool(report::attr::Visible, true)) return true;
        // pageRect gives absolute page coordinates, so the painter is never translated per parent.
        paintObject(p, ObjectAppearance::of(o), pageRect(o), po);
        return true;
    });
}
