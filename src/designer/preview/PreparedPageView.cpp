/*
 * Draws one prepared page inside a grey border of kDesk pixels. Page coordinates are scaled by the
 * zoom and offset by the border. The widget resizes itself to the scaled paper plus both borders
 * whenever the page or the zoom changes. Search marks are kept as page rectangles and mapped the
 * same way when painting.
 */
#include "PreparedPageView.h"

#include "render/PagePainter.h"

#include <QPainter>
#include <QtMath>

PreparedPageView::PreparedPageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreviewPage"));
}

void PreparedPageView::setPage(std::optional<render::PreparedPage> page) {
    // A new page drops the old marks, which belonged to the previous page, so callers set marks
    // after the page.
    m_page = std::move(page);
    m_marks.clear();
    m_currentMark = -1;
    updateGeometry();
    resize(sizeHint());
    update();
}

void PreparedPageView::setZoom(double zoom) {
    // Zoom is held between 10% and 800%. The widget resizes itself because the scroll area does
    // not resize it.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

void PreparedPageView::setMarks(const QList<QRectF>& marks, int current) {
    m_marks = marks;
    m_currentMark = current;
    update();
}

QSizeF PreparedPageView::paperSize() const {
    return m_page ? m_page->paperSize : QSizeF();
}

QRect PreparedPageView::mapFromPage(const QRectF& rect) const {
    // Example: at zoom 2, a page rectangle at 10,20 sized 5 x 5 maps to 44,64 sized 10 x 10.
    return QRectF(kDesk + rect.x() * m_zoom, kDesk + rect.y() * m_zoom, rect.width() * m_zoom,
                  rect.height() * m_zoom)
        .toAlignedRect();
}

QSize PreparedPageView::sizeHint() const {
    const QSizeF paper = paperSize() * m_zoom;
    return QSize(qCeil(paper.width()) + 2 * kDesk, qCeil(paper.height()) + 2 * kDesk);
}

void PreparedPageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x8a, 0x91, 0x99));
    if (!m_page) return;
    const QSizeF paper = paperSize() * m_zoom;
    const QRectF sheet(kDesk, kDesk, paper.width(), paper.height());
    p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // save and restore keep the page's scale to the page drawing only, so the marks after it are
    // in widget pixels.
    p.save();
    p.translate(sheet.topLeft());
    p.scale(m_zoom, m_zoom);
    render::paintPreparedPage(p, *m_page);
    p.restore();
    for (int i = 0; i < m_marks.size(); ++i) {
        // Each mark grows by one pixel on every side.
        const QRect r = mapFromPage(m_marks.at(i)).adjusted(-1, -1, 1, 1);
        p.fillRect(r, i == m_currentMark ? QColor(255, 150, 0, 110) : QColor(255, 230, 0, 90));
        if (i == m_currentMark) p.setPen(QPen(QColor(220, 110, 0), 1.5)), p.drawRect(r);
    }
}
