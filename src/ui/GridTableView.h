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

    ui::GridDataController* dataController() const { return m_controller; }
    ui::GridHeaderView* header() const { return m_header; }

    // Typing into a row that is not being edited searches the focused column.
    void setIncSearch(bool Value) { m_incSearch = Value; }
    bool incSearch() const { return m_incSearch; }
    QString searchText() const { return m_searchText; }

    // The keyboard focus went from the grid to another control of the same window. It may
    // throw: the message goes to the default error display and the focus comes back.
    std::function<void()> onExit;

    QWidget* editor() const { return m_editor; }
    // Puts what the open cell editor holds into the row and closes the editor.
    void commitEditor();
    // Asks the user to confirm deleting the focused row, then deletes it.
    void deleteFocusedWithConfirmation();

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
    void keyboardSearch(const QString& search) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint Hint) override;

private:
    // Moves the focus to another row the way the user does; false when the row being
    // left refused to post.
    bool focusRow(int Row, int Column);
    bool guarded(const std::function<void()>& Body);
    void syncCurrent();
    int firstVisibleColumn() const;
    void search(const QString& Text);
    void clearSearch();
    void headerClicked(int Section);
    void showFilterMenu(int Section);
    void showHeaderMenu(const QPoint& Position);
    void focusChanged(QWidget* Old, QWidget* Now);
    // Column widths that fill the viewport: in proportion to the current widths, or with
    // Fixed kept as the user dragged it and the columns after it sharing the rest.
    void fitColumns(int Fixed = -1);
    void applyColumnVisibility();

    QPointer<ui::GridDataController> m_controller;
    ui::GridHeaderView* m_header;
    ui::GridItemDelegate* m_delegate;
    QPointer<QWidget> m_editor;
    QMetaObject::Connection m_focusConnection;
    bool m_incSearch = false;
    QString m_searchText;
    bool m_syncing = false;
    bool m_fitting = false;
    bool m_inExit = false;
    bool m_sized = false;
    bool m_pressedOnCurrent = false;
};

} // namespace ui
