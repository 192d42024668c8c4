#pragma once

#include "render/PreparedPage.h"

#include <QWidget>
#include <optional>

// One finished page of the preview, drawn at a zoom on a grey desk with a drop shadow; found
// text is marked.
class PreparedPageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesk = 24; // grey border around the sheet, in widget pixels

    explicit PreparedPageView(QWidget* parent = nullptr);

    void setPage(std::optional<render::PreparedPage> page);
    const std::optional<render::PreparedPage>& page() const { return m_page; }
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Boxes to mark (page pixels); Current is drawn stronger.
    void setMarks(const QList<QRectF>& marks, int current = -1);
    // Where a rectangle of the page shows in this widget.
    QRect mapFromPage(const QRectF& rect) const;
    // Paper size in page pixels; empty without a page.
    QSizeF paperSize() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<render::PreparedPage> m_page;
    double m_zoom = 1.0;
    QList<QRectF> m_marks;
    int m_currentMark = -1;
};
