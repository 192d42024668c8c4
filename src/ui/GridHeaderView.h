#pragma once

#include <QHeaderView>

namespace ui {
class GridDataController;

// Column headers of a grid: captions wrap onto more lines when a column is narrow, the
// sorted column shows its direction and every column has a filter button at its right.
class GridHeaderView : public QHeaderView {
    Q_OBJECT
public:
    GridHeaderView(ui::GridDataController* Controller, QWidget* Parent = nullptr);

    // Where the filter button of a column is, in header coordinates.
    QRect filterButtonRect(int LogicalIndex) const;
    QSize sizeHint() const override;

signals:
    void filterButtonClicked(int LogicalIndex);

protected:
    void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override;
    QSize sectionSizeFromContents(int LogicalIndex) const override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    QRect captionRect(const QRect& Section, int LogicalIndex) const;

    ui::GridDataController* m_controller;
};

} // namespace ui
