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
    : QTableView(Parent), FController(Controller) {
    setModel(FController);
    FHeader = new ui::GridHeaderView(FController, this);
    setHorizontalHeader(FHeader);
    FDelegate = new ui::GridItemDelegate(FController, this);
    FDelegate->OnEditorCreated = [this](QWidget* Editor) { FEditor = Editor; };
    setItemDelegate(FDelegate);
    connect(FDelegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* Editor) {
        if (Editor == FEditor) FEditor = nullptr;
    });

    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on the focused cell opens its editor at once (see mouseReleaseEvent): the item
    // view's own delayed editing would swallow keys typed right after the click.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Tab goes on to the next control, as in any dialog.
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);

    connect(FController, &ui::GridDataController::FocusedRowMoved, this, [this] { SyncCurrent(); });
    connect(FController, &QAbstractItemModel::modelReset, this, [this] { SyncCurrent(); });
    connect(FController, &QAbstractItemModel::layoutChanged, this, [this] { SyncCurrent(); });
    connect(FController, &QAbstractItemModel::rowsRemoved, this, [this] { SyncCurrent(); });
    connect(FController, &ui::GridDataController::StateChanged, viewport(), qOverload<>(&QWidget::update));
    connect(FHeader, &QHeaderView::sectionClicked, this, &ui::GridTableView::HeaderClicked);
    connect(FHeader, &ui::GridHeaderView::FilterButtonClicked, this, &ui::GridTableView::ShowFilterMenu);
    FHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FHeader, &QWidget::customContextMenuRequested, this, &ui::GridTableView::ShowHeaderMenu);
    connect(FHeader, &QHeaderView::sectionResized, this, [this](int Section) {
        if (!FFitting) FitColumns(Section);
        updateGeometries();
    });
    FFocusConnection = connect(qApp, &QApplication::focusChanged, this, &ui::GridTableView::FocusChanged);
    connect(FController, &QAbstractItemModel::columnsInserted, this, [this] { ApplyColumnVisibility(); });
    ApplyColumnVisibility();
}

ui::GridTableView::~GridTableView() {
    // The item view's own teardown moves the focus and the current index; none of that
    // may reach this half-destroyed grid.
    disconnect(FFocusConnection);
    if (FController) disconnect(FController, nullptr, this, nullptr);
    disconnect(FHeader, nullptr, this, nullptr);
    FDelegate->OnEditorCreated = nullptr;
}

void ui::GridTableView::ApplyColumnVisibility() {
    for (int i = 0; i < FController->ItemCount(); ++i)
        setColumnHidden(i, !FController->Column(i).Visible);
}

bool ui::GridTableView::Guarded(const std::function<void()>& Body) {
    return RunGuarded(this, Body);
}

int ui::GridTableView::FirstVisibleColumn() const {
    for (int i = 0; i < FHeader->count(); ++i) {
        const int logical = FHeader->logicalIndex(i);
        if (!isColumnHidden(logical)) return logical;
    }
    return 0;
}

void ui::GridTableView::SyncCurrent() {
    if (FSyncing) return;
    FSyncing = true;
    const int row = FController->FocusedRowIndex();
    if (row < 0) {
        if (currentIndex().isValid()) selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    } else {
        int column = currentIndex().isValid() ? currentIndex().column() : FirstVisibleColumn();
        if (isColumnHidden(column)) column = FirstVisibleColumn();
        const QModelIndex index = model()->index(row, column);
        if (index != currentIndex() || !selectionModel()->isRowSelected(row, QModelIndex()))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
        scrollTo(index);
    }
    FSyncing = false;
    viewport()->update();
}

bool ui::GridTableView::FocusRow(int Row, int Column) {
    CommitEditor();
    const bool moved = Guarded([&] { FController->SetFocusedRowIndex(Row); });
    const int row = FController->FocusedRowIndex();
    if (moved && row >= 0 && Column >= 0 && !isColumnHidden(Column)) {
        FSyncing = true;
        selectionModel()->setCurrentIndex(model()->index(row, Column),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        FSyncing = false;
    }
    SyncCurrent();
    return moved;
}

void ui::GridTableView::CommitEditor() {
    QWidget* editor = FEditor;
    if (!editor) return;
    FEditor = nullptr;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ui::GridTableView::DeleteFocusedWithConfirmation() {
    if (FController->FocusedRowIndex() < 0) return;
    ClearSearch();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
    box.setDefaultButton(QMessageBox::Ok);
    if (box.exec() != QMessageBox::Ok) return;
    Guarded([&] { FController->DeleteFocused(); });
    SyncCurrent();
}

// ---- keyboard ----------------------------------------------------------------------------

void ui::GridTableView::keyPressEvent(QKeyEvent* Event) {
    const int key = Event->key();
    const Qt::KeyboardModifiers mods = Event->modifiers() & ~Qt::KeypadModifier;

    if (key == Qt::Key_Insert && mods == Qt::NoModifier) {
        ClearSearch();
        CommitEditor();
        Guarded([&] { FController->Insert(); });
        FocusRow(FController->FocusedRowIndex(), FirstVisibleColumn());
        Event->accept();
        return;
    }
    if (key == Qt::Key_Delete && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        if (!FEditor) DeleteFocusedWithConfirmation();
        Event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        if (!FSearchText.isEmpty()) {
            ClearSearch();
        } else if (FController->IsEditing()) {
            if (QWidget* editor = FEditor) {
                FEditor = nullptr;
                closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            }
            Guarded([&] { FController->Cancel(); });
            SyncCurrent();
        } else {
            // Nothing to cancel: the key is the window's.
            Event->ignore();
            return;
        }
        Event->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !FEditor && currentIndex().isValid()) {
        ClearSearch();
        QTableView::edit(currentIndex());
        Event->accept();
        return;
    }
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (FIncSearch && plain && !FEditor && !FController->IsEditing()) {
        if (key == Qt::Key_Backspace) {
            if (!FSearchText.isEmpty()) {
                const QString shorter = FSearchText.chopped(1);
                ClearSearch();
                if (!shorter.isEmpty()) Search(shorter);
            }
            Event->accept();
            return;
        }
        const QString text = Event->text();
        if (!text.isEmpty() && text.at(0).isPrint()) {
            Search(text);
            Event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(Event);
}

void ui::GridTableView::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) {
    if (Editor == FEditor) FEditor = nullptr;
    const bool tab =
        Hint == QAbstractItemDelegate::EditNextItem || Hint == QAbstractItemDelegate::EditPreviousItem;
    if (!tab || tabKeyNavigation()) {
        QTableView::closeEditor(Editor, Hint);
        return;
    }
    // Tab in a cell editor leaves the grid like Tab anywhere else in it.
    QTableView::closeEditor(Editor, QAbstractItemDelegate::NoHint);
    focusNextPrevChild(Hint == QAbstractItemDelegate::EditNextItem);
}

void ui::GridTableView::keyboardSearch(const QString&) {
    // Our own incremental search replaces the item view's.
}

QModelIndex ui::GridTableView::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) {
    const QModelIndex target = QTableView::moveCursor(Action, Modifiers);
    if (FSyncing || !target.isValid()) return target;
    ClearSearch();
    if (target.row() == FController->FocusedRowIndex()) return target;
    if (!FocusRow(target.row(), target.column())) return currentIndex();
    const int row = FController->FocusedRowIndex();
    return row < 0 ? QModelIndex() : model()->index(row, target.column());
}

bool ui::GridTableView::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) {
    if (!Index.isValid()) return false;
    if (Index.row() != FController->FocusedRowIndex() && !FocusRow(Index.row(), Index.column())) return false;
    const QModelIndex index = model()->index(FController->FocusedRowIndex(), Index.column());
    return QTableView::edit(index, Trigger, Event);
}

void ui::GridTableView::Search(const QString& Text) {
    int column = currentIndex().isValid() ? currentIndex().column() : FirstVisibleColumn();
    const QString candidate = FSearchText + Text;
    const int start = std::max(FController->FocusedRowIndex(), 0);
    const int row = FController->FindRowByPrefix(column, candidate, start);
    // A character that matches nothing is not taken.
    if (row < 0) return;
    if (row != FController->FocusedRowIndex()) {
        const QString kept = FSearchText;
        if (!FocusRow(row, column)) return;
        FSearchText = kept;
    }
    FSearchText = candidate;
    FDelegate->SetSearchMatch(FController->FocusedRowIndex(), column, static_cast<int>(candidate.size()));
    viewport()->update();
}

void ui::GridTableView::ClearSearch() {
    if (FSearchText.isEmpty()) return;
    FSearchText.clear();
    FDelegate->SetSearchMatch(-1, -1, 0);
    viewport()->update();
}

// ---- mouse and focus -------------------------------------------------------------------

void ui::GridTableView::mousePressEvent(QMouseEvent* Event) {
    // The click that brought the focus here was refused by the control it left.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && !isAncestorOf(focus) && focus->window() == window()) {
        Event->accept();
        return;
    }
    ClearSearch();
    const QModelIndex index = indexAt(Event->position().toPoint());
    if (!index.isValid()) {
        Event->accept();
        return;
    }
    if (index.row() != FController->FocusedRowIndex()) {
        FocusRow(index.row(), index.column());
        Event->accept();
        return;
    }
    FPressedOnCurrent = Event->button() == Qt::LeftButton && index == currentIndex() && !FEditor;
    QTableView::mousePressEvent(Event);
}

void ui::GridTableView::mouseReleaseEvent(QMouseEvent* Event) {
    const bool open = FPressedOnCurrent && Event->button() == Qt::LeftButton &&
                      indexAt(Event->position().toPoint()) == currentIndex() && !FEditor;
    FPressedOnCurrent = false;
    QTableView::mouseReleaseEvent(Event);
    if (open) QTableView::edit(currentIndex());
}

void ui::GridTableView::contextMenuEvent(QContextMenuEvent* Event) {
    // The keys, offered where a user looks for them.
    const QModelIndex index = indexAt(Event->pos());
    if (Event->reason() == QContextMenuEvent::Mouse && index.isValid() &&
        index.row() != FController->FocusedRowIndex() && !FocusRow(index.row(), index.column()))
        return;
    CommitEditor();
    QMenu menu(this);
    QAction* insert = menu.addAction(QStringLiteral("Insert record"));
    insert->setShortcut(QKeySequence(Qt::Key_Insert));
    QAction* remove = menu.addAction(QStringLiteral("Delete record"));
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    remove->setEnabled(FController->FocusedRowIndex() >= 0);
    QAction* chosen = menu.exec(Event->globalPos());
    if (chosen == insert) {
        ClearSearch();
        Guarded([&] { FController->Insert(); });
        FocusRow(FController->FocusedRowIndex(), FirstVisibleColumn());
    } else if (chosen == remove) {
        DeleteFocusedWithConfirmation();
    }
}

void ui::GridTableView::mouseDoubleClickEvent(QMouseEvent* Event) {
    const QModelIndex index = indexAt(Event->position().toPoint());
    if (!index.isValid() || index.row() != FController->FocusedRowIndex()) {
        mousePressEvent(Event);
        return;
    }
    QTableView::mouseDoubleClickEvent(Event);
}

void ui::GridTableView::focusInEvent(QFocusEvent* Event) {
    // Unlike a plain item view, getting the focus does not focus the first row: the
    // focused row is what the user picks.
    QWidget::focusInEvent(Event);
    viewport()->update();
}

void ui::GridTableView::focusOutEvent(QFocusEvent* Event) {
    if (Event->reason() != Qt::PopupFocusReason) ClearSearch();
    QTableView::focusOutEvent(Event);
}

void ui::GridTableView::currentChanged(const QModelIndex& Current, const QModelIndex& Previous) {
    QTableView::currentChanged(Current, Previous);
    // The controller's focus is the truth; anything else that moved the current index
    // (the selection model following removed rows) is put back.
    if (!FSyncing && Current.row() != FController->FocusedRowIndex())
        QMetaObject::invokeMethod(
            this, [this] { SyncCurrent(); }, Qt::QueuedConnection);
}

void ui::GridTableView::FocusChanged(QWidget* Old, QWidget* Now) {
    if (!OnExit || FInExit || !Old || !Now) return;
    const bool wasInside = Old == this || isAncestorOf(Old);
    const bool isInside = Now == this || isAncestorOf(Now);
    if (!wasInside || isInside || Now->window() != window()) return;
    ClearSearch();
    FInExit = true;
    const bool ok = Guarded(OnExit);
    FInExit = false;
    if (!ok) setFocus(Qt::OtherFocusReason);
}

// ---- headers -------------------------------------------------------------------------------

void ui::GridTableView::HeaderClicked(int Section) {
    ClearSearch();
    CommitEditor();
    const bool control = QApplication::keyboardModifiers() & Qt::ControlModifier;
    Guarded([&] {
        if (control) {
            if (FController->SortItem() == Section) FController->ClearSorting();
            return;
        }
        const bool ascending =
            FController->SortItem() != Section || FController->SortOrder() == Qt::DescendingOrder;
        FController->SetSorting(Section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    SyncCurrent();
}

void ui::GridTableView::ShowHeaderMenu(const QPoint& Position) {
    const int section = FHeader->logicalIndexAt(Position);
    if (section < 0) return;
    ClearSearch();
    CommitEditor();
    QMenu menu(this);
    QAction* ascending = menu.addAction(QStringLiteral("Sort Ascending"));
    QAction* descending = menu.addAction(QStringLiteral("Sort Descending"));
    QAction* unsorted = menu.addAction(QStringLiteral("Clear Sorting"));
    unsorted->setEnabled(FController->SortItem() == section);
    menu.addSeparator();
    QAction* unfiltered = menu.addAction(QStringLiteral("Clear Filter"));
    unfiltered->setEnabled(FController->Filter(section).Active());
    QAction* chosen = menu.exec(FHeader->mapToGlobal(Position));
    if (!chosen) return;
    Guarded([&] {
        if (chosen == ascending)
            FController->SetSorting(section, Qt::AscendingOrder);
        else if (chosen == descending)
            FController->SetSorting(section, Qt::DescendingOrder);
        else if (chosen == unsorted)
            FController->ClearSorting();
        else if (chosen == unfiltered)
            FController->SetFilter(section, ui::GridFilter{});
    });
    SyncCurrent();
}

void ui::GridTableView::ShowFilterMenu(int Section) {
    ClearSearch();
    CommitEditor();
    const ui::GridFilter& current = FController->Filter(Section);
    QMenu menu(this);
    QAction* all = menu.addAction(QStringLiteral("(All)"));
    QAction* blanks = menu.addAction(QStringLiteral("(Blanks)"));
    QAction* nonBlanks = menu.addAction(QStringLiteral("(Non blanks)"));
    blanks->setCheckable(true);
    blanks->setChecked(current.Kind == ui::GridFilter::FilterKind::Blanks);
    nonBlanks->setCheckable(true);
    nonBlanks->setChecked(current.Kind == ui::GridFilter::FilterKind::NonBlanks);
    menu.addSeparator();
    for (const QString& text : FController->DistinctTexts(Section)) {
        if (text.isEmpty()) continue;
        QString label = text;
        QAction* a = menu.addAction(label.replace(u'&', QStringLiteral("&&")));
        a->setData(text);
        a->setCheckable(true);
        a->setChecked(current.Kind == ui::GridFilter::FilterKind::Values && current.Values.contains(text));
    }
    const QRect button = FHeader->FilterButtonRect(Section);
    QAction* chosen = menu.exec(FHeader->mapToGlobal(button.bottomLeft()));
    if (!chosen) return;
    ui::GridFilter filter;
    if (chosen == blanks)
        filter.Kind = ui::GridFilter::FilterKind::Blanks;
    else if (chosen == nonBlanks)
        filter.Kind = ui::GridFilter::FilterKind::NonBlanks;
    else if (chosen != all) {
        filter.Kind = ui::GridFilter::FilterKind::Values;
        filter.Values << chosen->data().toString();
    }
    Guarded([&] { FController->SetFilter(Section, filter); });
    SyncCurrent();
}

// ---- column widths --------------------------------------------------------------------------

bool ui::GridTableView::viewportEvent(QEvent* Event) {
    const bool result = QTableView::viewportEvent(Event);
    if (Event->type() == QEvent::Resize) FitColumns();
    return result;
}

void ui::GridTableView::FitColumns(int Fixed) {
    if (FFitting) return;
    const int available = viewport()->width();
    if (available <= 0) return;
    std::vector<int> sections;
    for (int i = 0; i < FHeader->count(); ++i) {
        const int logical = FHeader->logicalIndex(i);
        if (!isColumnHidden(logical)) sections.push_back(logical);
    }
    if (sections.empty()) return;
    const int minimum = FHeader->minimumSectionSize();
    auto base = [&](int logical) {
        return FSized ? std::max(FHeader->sectionSize(logical), 1)
                      : std::max(FController->Column(logical).Width, 1);
    };
    std::vector<int> sizes(sections.size());
    size_t from = 0;
    int room = available;
    const auto fixedAt = std::find(sections.begin(), sections.end(), Fixed);
    if (FSized && fixedAt != sections.end()) {
        from = static_cast<size_t>(fixedAt - sections.begin()) + 1;
        for (size_t i = 0; i < from; ++i) {
            sizes[i] = FHeader->sectionSize(sections[i]);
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
        w = std::max(w, minimum);
        sizes[i] = w;
        used += w;
    }
    FFitting = true;
    for (size_t i = 0; i < sections.size(); ++i)
        if (FHeader->sectionSize(sections[i]) != sizes[i]) FHeader->resizeSection(sections[i], sizes[i]);
    FFitting = false;
    FSized = true;
    updateGeometries();
}
