/*
 * A QTableView over a GridDataController in which the controller's focused row decides the current
 * row. Key navigation, clicks, edits, sorting and filtering call the controller, and syncCurrent
 * then moves the view's current index and row selection to match. Controller calls run through
 * guarded, whose bool result decides whether the view follows a move or stays put. The open cell
 * editor is tracked in m_editor through the delegate's hook, so commitEditor can write pending
 * text before any action that moves rows. On top of this come an incremental search in the current
 * column, Insert, Delete and Escape handling, sort and filter menus on the header, an onExit
 * callback run when focus leaves the grid for another widget in the same window, and column widths
 * fitted to the viewport.
 */
#include "ui/GridTableView.h"

#include "ui/DefaultErrorDisplay.h"
#include "ui/GridDataController.h"
#include "ui/GridHeaderView.h"
#include "ui/GridItemDelegate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>

ui::GridTableView::GridTableView(ui::GridDataController* Controller, QWidget* Parent)
    : QTableView(Parent), m_controller(Controller) {
    setModel(m_controller);
    m_header = new ui::GridHeaderView(m_controller, this);
    setHorizontalHeader(m_header);
    m_delegate = new ui::GridItemDelegate(m_controller, this);
    // m_editor is set here when the delegate creates an editor and cleared below when the delegate
    // closes it. Without the clearing, commitEditor could act on an editor already closed.
    m_delegate->onEditorCreated = [this](QWidget* editor) { m_editor = editor; };
    setItemDelegate(m_delegate);
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        if (editor == m_editor) m_editor = nullptr;
    });

    verticalHeader()->hide();
    // One text line plus 6 pixels, which matches setWordWrap(false) below.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Single whole-row selection mirrors the controller's single focused row.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on the focused cell opens its editor at once (see mouseReleaseEvent): the item
    // view's own delayed editing would swallow keys typed right after the click.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Tab goes on to the next control, as in any dialog.
    setTabKeyNavigation(false);
    // fitColumns makes the visible columns fill the viewport width, so there is never anything to
    // scroll horizontally.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);

    // Each of these signals may move or drop the focused row, so each one re-syncs the current
    // index.
    connect(m_controller, &ui::GridDataController::focusedRowMoved, this, [this] { syncCurrent(); });
    connect(m_controller, &QAbstractItemModel::modelReset, this, [this] { syncCurrent(); });
    connect(m_controller, &QAbstractItemModel::layoutChanged, this, [this] { syncCurrent(); });
    connect(m_controller, &QAbstractItemModel::rowsRemoved, this, [this] { syncCurrent(); });
    connect(m_controller, &ui::GridDataController::stateChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionClicked, this, &ui::GridTableView::headerClicked);
    connect(m_header, &ui::GridHeaderView::filterButtonClicked, this, &ui::GridTableView::showFilterMenu);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, &ui::GridTableView::showHeaderMenu);
    // A user drag on one section refits the others around it. m_fitting skips the resizes that
    // fitColumns itself makes.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int Section) {
        if (!m_fitting) fitColumns(Section);
        updateGeometries();
    });
    // The connection handle is kept so the destructor can cut this application-wide signal
    // explicitly.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &ui::GridTableView::focusChanged);
    // Columns added later get their visible flag from the controller, just as the existing columns
    // did at construction.
    connect(m_controller, &QAbstractItemModel::columnsInserted, this, [this] { applyColumnVisibility(); });
    applyColumnVisibility();
}

ui::GridTableView::~GridTableView() {
    // The item view's own teardown moves the focus and the current index; none of that
    // may reach this half-destroyed grid.
    disconnect(m_focusConnection);
    if (m_controller) disconnect(m_controller, nullptr, this, nullptr);
    disconnect(m_header, nullptr, this, nullptr);
    // The delegate is a child of this view. Clearing the hook stops an editor created during
    // teardown from writing into m_editor.
    m_delegate->onEditorCreated = nullptr;
}

void ui::GridTableView::applyColumnVisibility() {
    for (int i = 0; i < m_controller->itemCount(); ++i)
        setColumnHidden(i, !m_controller->column(i).visible);
}

bool ui::GridTableView::guarded(const std::function<void()>& Body) {
    return RunGuarded(this, Body);
}

int ui::GridTableView::firstVisibleColumn() const {
    for (int i = 0; i < m_header->count(); ++i) {
        // Positions are visual and mapped to logical indexes, so a user-moved column order is
        // respected. When every column is hidden, the result is 0.
        const int logical = m_header->logicalIndex(i);
        if (!isColumnHidden(logical)) return logical;
    }
    return 0;
}

void ui::GridTableView::syncCurrent() {
    // setCurrentIndex triggers currentChanged and may go through moveCursor, and both check
    // m_syncing. The guard stops them from calling back into the controller or queuing another
    // sync.
    if (m_syncing) return;
    m_syncing = true;
    const int row = m_controller->focusedRowIndex();
    if (row < 0) {
        // A focused row of -1 means no current cell and no selection.
        if (currentIndex().isValid()) selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    } else {
        // Keeps the column the user is in and falls back to the first visible column when there is
        // none, or when that column has been hidden.
        int column = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
        if (isColumnHidden(column)) column = firstVisibleColumn();
        const QModelIndex index = model()->index(row, column);
        // The selection model is touched only when the cell or the row's selection differs, which
        // avoids extra currentChanged signals.
        if (index != currentIndex() || !selectionModel()->isRowSelected(row, QModelIndex()))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_syncing = false;
    viewport()->update();
}

bool ui::GridTableView::focusRow(int Row, int Column) {
    // The editor is committed first, so its text reaches the row that is being left before the
    // controller moves away.
    commitEditor();
    const bool moved = guarded([&] { m_controller->setFocusedRowIndex(Row); });
    const int row = m_controller->focusedRowIndex();
    // Only a successful move sets the requested column. m_syncing keeps currentChanged from
    // queuing a sync while this happens.
    if (moved && row >= 0 && Column >= 0 && !isColumnHidden(Column)) {
        m_syncing = true;
        selectionModel()->setCurrentIndex(model()->index(row, Column),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_syncing = false;
    }
    // Runs even when the move was refused, so the view snaps back to the row the controller kept.
    syncCurrent();
    return moved;
}

void ui::GridTableView::commitEditor() {
    QWidget* editor = m_editor;
    if (!editor) return;
    // m_editor is cleared before committing, so the closeEditor override and the delegate's signal
    // find nothing to clear, and a nested call returns early.
    m_editor = nullptr;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ui::GridTableView::deleteFocusedWithConfirmation() {
    if (m_controller->focusedRowIndex() < 0) return;
    // The search is cleared before the modal dialog, because the row under the search highlight is
    // about to change.
    clearSearch();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
    box.setDefaultButton(QMessageBox::Ok);
    if (box.exec() != QMessageBox::Ok) return;
    // Whether the delete succeeds or not, syncCurrent brings the view to the controller's focused
    // row.
    guarded([&] { m_controller->deleteFocused(); });
    syncCurrent();
}

// ---- keyboard ----------------------------------------------------------------------------

void ui::GridTableView::keyPressEvent(QKeyEvent* Event) {
    const int key = Event->key();
    // The keypad flag is stripped, so keypad Insert, Delete and Enter count as the plain keys.
    const Qt::KeyboardModifiers mods = Event->modifiers() & ~Qt::KeypadModifier;

    if (key == Qt::Key_Insert && mods == Qt::NoModifier) {
        clearSearch();
        commitEditor();
        guarded([&] { m_controller->insert(); });
        // After an insert, the cursor goes to the first visible column of whatever row the
        // controller now focuses.
        focusRow(m_controller->focusedRowIndex(), firstVisibleColumn());
        Event->accept();
        return;
    }
    if (key == Qt::Key_Delete && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        // While a cell editor is open, Delete never removes the record; the key is swallowed here.
        if (!m_editor) deleteFocusedWithConfirmation();
        Event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        // Escape works in layers: it first drops the search, then cancels an edit in progress, and
        // only then passes on to the window.
        if (!m_searchText.isEmpty()) {
            clearSearch();
        } else if (m_controller->isEditing()) {
            if (QWidget* editor = m_editor) {
                m_editor = nullptr;
                // RevertModelCache closes the editor without committing its text, so the
                // controller's cancel starts from the unchanged row.
                closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            }
            guarded([&] { m_controller->cancel(); });
            syncCurrent();
        } else {
            // Nothing to cancel: the key is the window's.
            Event->ignore();
            return;
        }
        Event->accept();
        return;
    }
    // Enter opens the current cell's editor, calling the base edit directly because the row is
    // already focused.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_editor && currentIndex().isValid()) {
        clearSearch();
        QTableView::edit(currentIndex());
        Event->accept();
        return;
    }
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // The search takes only keys without Ctrl, Alt or Meta, only when enabled, and only while
    // nothing is being edited. Otherwise a typed key falls through to AnyKeyPressed editing.
    if (m_incSearch && plain && !m_editor && !m_controller->isEditing()) {
        if (key == Qt::Key_Backspace) {
            if (!m_searchText.isEmpty()) {
                // Example: with "abc", the search is cleared and "ab" is searched again from the
                // focused row, which already matches. Backspace on one character just clears the
                // search.
                const QString shorter = m_searchText.chopped(1);
                clearSearch();
                if (!shorter.isEmpty()) search(shorter);
            }
            Event->accept();
            return;
        }
        const QString text = Event->text();
        // A printable character extends the search. Anything else, such as the arrow keys, gets
        // the table's normal handling.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            search(text);
            Event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(Event);
}

void ui::GridTableView::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) {
    if (Editor == m_editor) m_editor = nullptr;
    const bool tab =
        Hint == QAbstractItemDelegate::EditNextItem || Hint == QAbstractItemDelegate::EditPreviousItem;
    // Because tabKeyNavigation is off, an EditNextItem or EditPreviousItem hint would otherwise
    // move to a neighbouring cell.
    if (!tab || tabKeyNavigation()) {
        QTableView::closeEditor(Editor, Hint);
        return;
    }
    // Tab in a cell editor leaves the grid like Tab anywhere else in it.
    QTableView::closeEditor(Editor, QAbstractItemDelegate::NoHint);
    // The editor is closed first without moving the cell, and only then does focus go to the next
    // or previous widget.
    focusNextPrevChild(Hint == QAbstractItemDelegate::EditNextItem);
}

void ui::GridTableView::keyboardSearch(const QString&) {
    // Our own incremental search replaces the item view's.
}

QModelIndex ui::GridTableView::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) {
    const QModelIndex target = QTableView::moveCursor(Action, Modifiers);
    // Moves made by syncCurrent itself, and moves past the edge, keep the base result.
    if (m_syncing || !target.isValid()) return target;
    clearSearch();
    // A move within the focused row changes only the column and needs no controller call.
    if (target.row() == m_controller->focusedRowIndex()) return target;
    // If the controller refuses, the cursor stays where it is.
    if (!focusRow(target.row(), target.column())) return currentIndex();
    const int row = m_controller->focusedRowIndex();
    // The controller may focus a row other than the target, so the index is built from its row.
    return row < 0 ? QModelIndex() : model()->index(row, target.column());
}

bool ui::GridTableView::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) {
    if (!Index.isValid()) return false;
    // Editing a cell in another row first moves the focus there; if that is refused, no editor
    // opens.
    if (Index.row() != m_controller->focusedRowIndex() && !focusRow(Index.row(), Index.column()))
        return false;
    const QModelIndex index = model()->index(m_controller->focusedRowIndex(), Index.column());
    return QTableView::edit(index, Trigger, Event);
}

void ui::GridTableView::search(const QString& Text) {
    int column = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
    const QString candidate = m_searchText + Text;
    // The search starts from the focused row, or from row 0 when there is none.
    const int start = std::max(m_controller->focusedRowIndex(), 0);
    const int row = m_controller->findRowByPrefix(column, candidate, start);
    // A character that matches nothing is not taken.
    if (row < 0) return;
    if (row != m_controller->focusedRowIndex()) {
        // The search text is saved and restored around focusRow, so nothing that the move triggers
        // can drop it.
        const QString kept = m_searchText;
        if (!focusRow(row, column)) return;
        m_searchText = kept;
    }
    m_searchText = candidate;
    // The highlight covers the whole candidate. Example: "ab" followed by "c" marks the first 3
    // characters of the found cell.
    m_delegate->setSearchMatch(m_controller->focusedRowIndex(), column, static_cast<int>(candidate.size()));
    viewport()->update();
}

void ui::GridTableView::clearSearch() {
    // Returns without repainting when there is no search, so the many callers can call it freely.
    if (m_searchText.isEmpty()) return;
    m_searchText.clear();
    m_delegate->setSearchMatch(-1, -1, 0);
    viewport()->update();
}

// ---- mouse and focus -------------------------------------------------------------------

void ui::GridTableView::mousePressEvent(QMouseEvent* Event) {
    // The click that brought the focus here was refused by the control it left.
    QWidget* focus = QApplication::focusWidget();
    // Focus that is still on another widget of this window means the press is swallowed. Focus in
    // another window does not block the press.
    if (focus && focus != this && !isAncestorOf(focus) && focus->window() == window()) {
        Event->accept();
        return;
    }
    clearSearch();
    const QModelIndex index = indexAt(Event->position().toPoint());
    if (!index.isValid()) {
        Event->accept();
        return;
    }
    // A press on another row only focuses that row. The base press never runs, so that click
    // cannot start an edit.
    if (index.row() != m_controller->focusedRowIndex()) {
        focusRow(index.row(), index.column());
        Event->accept();
        return;
    }
    // A left press on the current cell with no editor open is remembered, so the release can open
    // the editor.
    m_pressedOnCurrent = Event->button() == Qt::LeftButton && index == currentIndex() && !m_editor;
    QTableView::mousePressEvent(Event);
}

void ui::GridTableView::mouseReleaseEvent(QMouseEvent* Event) {
    const bool open = m_pressedOnCurrent && Event->button() == Qt::LeftButton &&
                      indexAt(Event->position().toPoint()) == currentIndex() && !m_editor;
    m_pressedOnCurrent = false;
    QTableView::mouseReleaseEvent(Event);
    // The base release runs first, and then the editor opens only if press and release both landed
    // on the current cell.
    if (open) QTableView::edit(currentIndex());
}

void ui::GridTableView::contextMenuEvent(QContextMenuEvent* Event) {
    // The keys, offered where a user looks for them.
    const QModelIndex index = indexAt(Event->pos());
    // A right-click on another row focuses it first; if that is refused, no menu is shown. A
    // keyboard-invoked menu acts on the row already focused.
    if (Event->reason() == QContextMenuEvent::Mouse && index.isValid() &&
        index.row() != m_controller->focusedRowIndex() && !focusRow(index.row(), index.column()))
        return;
    commitEditor();
    QMenu menu(this);
    QAction* insert = menu.addAction(QStringLiteral("Insert record"));
    // These shortcuts are shown in the menu as hints; keyPressEvent handles the keys themselves.
    insert->setShortcut(QKeySequence(Qt::Key_Insert));
    QAction* remove = menu.addAction(QStringLiteral("Delete record"));
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    remove->setEnabled(m_controller->focusedRowIndex() >= 0);
    QAction* chosen = menu.exec(Event->globalPos());
    if (chosen == insert) {
        clearSearch();
        guarded([&] { m_controller->insert(); });
        focusRow(m_controller->focusedRowIndex(), firstVisibleColumn());
    } else if (chosen == remove) {
        deleteFocusedWithConfirmation();
    }
}

void ui::GridTableView::mouseDoubleClickEvent(QMouseEvent* Event) {
    const QModelIndex index = indexAt(Event->position().toPoint());
    // A double click off the focused row is treated as a single press, so it focuses the row
    // without opening an editor.
    if (!index.isValid() || index.row() != m_controller->focusedRowIndex()) {
        mousePressEvent(Event);
        return;
    }
    QTableView::mouseDoubleClickEvent(Event);
}

void ui::GridTableView::focusInEvent(QFocusEvent* Event) {
    // Unlike a plain item view, getting the focus does not focus the first row: the
    // focused row is what the user picks.
    QWidget::focusInEvent(Event);
    // Repainted so the row's look can follow the change of focus.
    viewport()->update();
}

void ui::GridTableView::focusOutEvent(QFocusEvent* Event) {
    // Focus lost to a popup, such as one of this grid's menus, keeps the search.
    if (Event->reason() != Qt::PopupFocusReason) clearSearch();
    QTableView::focusOutEvent(Event);
}

void ui::GridTableView::currentChanged(const QModelIndex& Current, const QModelIndex& Previous) {
    QTableView::currentChanged(Current, Previous);
    // The controller's focus is the truth; anything else that moved the current index
    // (the selection model following removed rows) is put back.
    if (!m_syncing && Current.row() != m_controller->focusedRowIndex())
        QMetaObject::invokeMethod(
            this, [this] { syncCurrent(); }, Qt::QueuedConnection);
}

void ui::GridTableView::focusChanged(QWidget* Old, QWidget* Now) {
    // m_inExit stops re-entry when onExit itself moves the focus.
    if (!onExit || m_inExit || !Old || !Now) return;
    const bool wasInside = Old == this || isAncestorOf(Old);
    const bool isInside = Now == this || isAncestorOf(Now);
    // onExit runs only when focus goes from inside the grid to a widget outside it in the same
    // window; switching windows does not trigger it.
    if (!wasInside || isInside || Now->window() != window()) return;
    clearSearch();
    m_inExit = true;
    const bool ok = guarded(onExit);
    m_inExit = false;
    // A failed onExit pulls the focus back into the grid.
    if (!ok) setFocus(Qt::OtherFocusReason);
}

// ---- headers -------------------------------------------------------------------------------

void ui::GridTableView::headerClicked(int Section) {
    clearSearch();
    commitEditor();
    // Ctrl+click clears the sort on the sorted column and does nothing on the others. A plain
    // click sorts ascending on a new column and toggles the order on the sorted one: unsorted to
    // ascending, ascending to descending, descending to ascending.
    const bool control = QApplication::keyboardModifiers() & Qt::ControlModifier;
    guarded([&] {
        if (control) {
            if (m_controller->sortItem() == Section) m_controller->clearSorting();
            return;
        }
        const bool ascending =
            m_controller->sortItem() != Section || m_controller->sortOrder() == Qt::DescendingOrder;
        m_controller->setSorting(Section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    syncCurrent();
}

void ui::GridTableView::showHeaderMenu(const QPoint& Position) {
    const int section = m_header->logicalIndexAt(Position);
    if (section < 0) return;
    clearSearch();
    commitEditor();
    QMenu menu(this);
    QAction* ascending = menu.addAction(QStringLiteral("Sort Ascending"));
    QAction* descending = menu.addAction(QStringLiteral("Sort Descending"));
    QAction* unsorted = menu.addAction(QStringLiteral("Clear Sorting"));
    // Clear Sorting is enabled only on the column that is sorted.
    unsorted->setEnabled(m_controller->sortItem() == section);
    menu.addSeparator();
    QAction* unfiltered = menu.addAction(QStringLiteral("Clear Filter"));
    unfiltered->setEnabled(m_controller->filter(section).active());
    QAction* chosen = menu.exec(m_header->mapToGlobal(Position));
    if (!chosen) return;
    guarded([&] {
        if (chosen == ascending)
            m_controller->setSorting(section, Qt::AscendingOrder);
        else if (chosen == descending)
            m_controller->setSorting(section, Qt::DescendingOrder);
        else if (chosen == unsorted)
            m_controller->clearSorting();
        else if (chosen == unfiltered)
            m_controller->setFilter(section, ui::GridFilter{});
    });
    syncCurrent();
}

void ui::GridTableView::showFilterMenu(int Section) {
    clearSearch();
    commitEditor();
    const ui::GridFilter& current = m_controller->filter(Section);
    QMenu menu(this);
    QAction* all = menu.addAction(QStringLiteral("(All)"));
    QAction* blanks = menu.addAction(QStringLiteral("(Blanks)"));
    QAction* nonBlanks = menu.addAction(QStringLiteral("(Non blanks)"));
    blanks->setCheckable(true);
    blanks->setChecked(current.kind == ui::GridFilter::FilterKind::Blanks);
    nonBlanks->setCheckable(true);
    nonBlanks->setChecked(current.kind == ui::GridFilter::FilterKind::NonBlanks);
    menu.addSeparator();
    for (const QString& text : m_controller->distinctTexts(Section)) {
        // Empty texts are left out, since (Blanks) stands for them.
        if (text.isEmpty()) continue;
        QString label = text;
        // Ampersands are doubled so that "R&D" shows as written instead of as a mnemonic. The
        // action's data keeps the original text.
        QAction* a = menu.addAction(label.replace(u'&', QStringLiteral("&&")));
        a->setData(text);
        a->setCheckable(true);
        a->setChecked(current.kind == ui::GridFilter::FilterKind::Values && current.values.contains(text));
    }
    const QRect button = m_header->filterButtonRect(Section);
    // The menu opens just below the funnel button.
    QAction* chosen = menu.exec(m_header->mapToGlobal(button.bottomLeft()));
    if (!chosen) return;
    // Each choice replaces the whole filter. A value gives a Values filter holding only that
    // value, and (All) gives kind None.
    ui::GridFilter filter;
    if (chosen == blanks)
        filter.kind = ui::GridFilter::FilterKind::Blanks;
    else if (chosen == nonBlanks)
        filter.kind = ui::GridFilter::FilterKind::NonBlanks;
    else if (chosen != all) {
        filter.kind = ui::GridFilter::FilterKind::Values;
        filter.values << chosen->data().toString();
    }
    guarded([&] { m_controller->setFilter(Section, filter); });
    syncCurrent();
}

// ---- column widths --------------------------------------------------------------------------

bool ui::GridTableView::viewportEvent(QEvent* Event) {
    const bool result = QTableView::viewportEvent(Event);
    // The refit runs after the base class has handled the resize, so viewport()->width() is
    // already the new width.
    if (Event->type() == QEvent::Resize) fitColumns();
    return result;
}

// Visible columns, in visual order, share the viewport width in proportion to their weights.
// Before the first fit the weights are the controller's column widths; after it they are the
// current section sizes. Example: weights of 100, 100 and 200 in a 300-pixel viewport give 75, 75
// and the remaining 150.
void ui::GridTableView::fitColumns(int Fixed) {
    if (m_fitting) return;
    const int available = viewport()->width();
    // A width of zero or less, as before the view is shown, skips fitting.
    if (available <= 0) return;
    std::vector<int> sections;
    for (int i = 0; i < m_header->count(); ++i) {
        const int logical = m_header->logicalIndex(i);
        if (!isColumnHidden(logical)) sections.push_back(logical);
    }
    if (sections.empty()) return;
    const int minimum = m_header->minimumSectionSize();
    auto base = [&](int logical) {
        return m_sized ? std::max(m_header->sectionSize(logical), 1)
                       : std::max(m_controller->column(logical).width, 1);
    };
    std::vector<int> sizes(sections.size());
    size_t from = 0;
    int room = available;
    const auto fixedAt = std::find(sections.begin(), sections.end(), Fixed);
    // When Fixed is a visible column and sizes already exist, that column and every column to its
    // left keep their sizes. Only the columns to its right share the remaining room.
    if (m_sized && fixedAt != sections.end()) {
        from = static_cast<size_t>(fixedAt - sections.begin()) + 1;
        for (size_t i = 0; i < from; ++i) {
            sizes[i] = m_header->sectionSize(sections[i]);
            room -= sizes[i];
        }
        if (from == sections.size()) {
            // The last column was dragged: it still ends at the right edge.
            sizes.back() = std::max(sizes.back() + room, minimum);
            from = sections.size();
            room = 0;
        }
    }
    long total = 0;
    for (size_t i = from; i < sections.size(); ++i)
        total += base(sections[i]);
    int used = 0;
    for (size_t i = from; i < sections.size(); ++i) {
        int w = i + 1 == sections.size()
                    ? room - used
                    : static_cast<int>(static_cast<long>(room) * base(sections[i]) / total);
        // The minimum can push the total past the room.
        w = std::max(w, minimum);
        sizes[i] = w;
        used += w;
    }
    // The m_fitting flag stops the sectionResized handler from refitting while these resizes are
    // applied.
    m_fitting = true;
    for (size_t i = 0; i < sections.size(); ++i)
        if (m_header->sectionSize(sections[i]) != sizes[i]) m_header->resizeSection(sections[i], sizes[i]);
    m_fitting = false;
    // From now on, the current section sizes serve as the weights.
    m_sized = true;
    updateGeometries();
}
