#pragma once

#include <QPointer>
#include <QTableView>
#include <functional>

namespace ui {
class GridDataController;
class GridHeaderView;
class GridItemDelegate;

// A grid showing a ui::GridDataController: the keyboard and mouse work the way the data
// controller's editing rules expect. Moving to another row posts the row being left (a
// refusal shows in the default error display and keeps the focus where it is); Insert
// adds a row before the focused one; Delete asks before removing the focused row; Esc
// drops what was typed into the row; the headers sort and filter; the columns always
// fill the width.
class GridTableView : public QTableView {
    Q_OBJECT
public:
    explicit GridTableView(ui::GridDataController* Controller, QWidget* Parent = nullptr);
    ~GridTableView() override;

    ui::GridDataController* DataController() const { return FController; }
    ui::GridHeaderView* Header() const { return FHeader; }

    // Typing into a row that is not being edited searches the focused column.
    void SetIncSearch(bool Value) { FIncSearch = Value; }
    bool IncSearch() const { return FIncSearch; }
    QString SearchText() const { return FSearchText; }

    // The keyboard focus went from the grid to another control of the same window. It may
    // throw: the message goes to the default error display and the focus comes back.
    std::function<void()> OnExit;

    QWidget* Editor() const { return FEditor; }
    // Puts what the open cell editor holds into the row and closes the editor.
    void CommitEditor();
    // Asks the user to confirm deleting the focused row, then deletes it.
    void DeleteFocusedWithConfirmation();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    bool viewportEvent(QEvent* Event) override;
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
    void keyboardSearch(const QString& Search) override;
    void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;

private:
    // Moves the focus to another row the way the user does; false when the row being
    // left refused to post.
    bool FocusRow(int Row, int Column);
    bool Guarded(const std::function<void()>& Body);
    void SyncCurrent();
    int FirstVisibleColumn() const;
    void Search(const QString& Text);
    void ClearSearch();
    void HeaderClicked(int Section);
    void ShowFilterMenu(int Section);
    void ShowHeaderMenu(const QPoint& Position);
    void FocusChanged(QWidget* Old, QWidget* Now);
    // Column widths that fill the viewport: in proportion to the current widths, or with
    // Fixed kept as the user dragged it and the columns after it sharing the rest.
    void FitColumns(int Fixed = -1);
    void ApplyColumnVisibility();

    QPointer<ui::GridDataController> FController;
    ui::GridHeaderView* FHeader;
    ui::GridItemDelegate* FDelegate;
    QPointer<QWidget> FEditor;
    QMetaObject::Connection FFocusConnection;
    bool FIncSearch = false;
    QString FSearchText;
    bool FSyncing = false;
    bool FFitting = false;
    bool FInExit = false;
    bool FSized = false;
    bool FPressedOnCurrent = false;
};

} // namespace ui
