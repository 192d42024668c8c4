#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace ui {
class GridDataController;

// Cell editors of a grid (a line edit, or a fixed drop-down list) and the painting of the
// incremental-search match.
class GridItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridItemDelegate(ui::GridDataController* Controller, QObject* Parent = nullptr);

    // Told of every editor the grid opens, so that the grid can commit it when the user moves on.
    std::function<void(QWidget* Editor)> onEditorCreated;

    // The cell whose first Length characters match the incremental search; Row -1 for none.
    void setSearchMatch(int Row, int Column, int Length);

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;

private:
    ui::GridDataController* m_controller;
    int m_searchRow = -1;
    int m_searchColumn = -1;
    int m_searchLength = 0;
};

} // namespace ui
