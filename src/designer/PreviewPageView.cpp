/*
 * Draws one report page at the current zoom on a grey desk with an offset shadow. SetPage and
 * SetZoom both recompute the size hint and resize the widget, because the widget carries its own
 * size inside the scroll area.
 */
#include "designer/PreviewPageView.h"

#include "designer/canvas/PageRenderer.h"
#include "report/Page.h"

#include <QPainter>

TPreviewPageView::TPreviewPageView(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("PreviewPage"));
    setAutoFillBackground(false);
}

void TPreviewPageView::SetPage(const TfrxPage* Page) {
    FPage = Page;
    updateGeometry();
    // Resizes explicitly because the preview's scroll area does not resize its widget.
    resize(sizeHint());
    update();
}

void TPreviewPageView::SetZoom(double Zoom) {
    // Any zoom is held between 0.1 and 8.0.
    FZoom = std::clamp(Zoom, 0.1, 8.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

QSizeF TPreviewPageView::PaperSize() const {
    return FPage ? PageRenderer::pageSize(FPage) : QSizeF();
}

QSize TPreviewPageView::sizeHint() const {
    const QSizeF paper = PaperSize() * FZoom;
    // Rounds the paper size up and adds the desk on both sides. Example: paper 794 wide at zoom
    // 0.5 gives 397 + 48 = 445.
    return QSize(qCeil(paper.width()) + 2 * Desk, qCeil(paper.height()) + 2 * Desk);
}

void TPreviewPageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x8a, 0x91, 0x99));
    if (!FPage) return;
    const QSizeF paper = PaperSize() * FZoom;
    const QRectF sheet(Desk, Desk, paper.width(), paper.height());
    p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(sheet.topLeft());
    // The scale is applied after the move to the sheet corner, so page coordinates land inside the
    // sheet at the zoom.
    p.scale(FZoom, FZoom);
    PageRenderer::paintPage(p, FPage, RenderOptions{});
}
