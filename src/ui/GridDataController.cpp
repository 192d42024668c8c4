/*
 * Stores grid records as owned StoredRecord objects in the order they were added (m_records), with
 * a separate vector of pointers (m_rows) that is the filtered and sorted view the Qt model
 * exposes. Record and row indices are translated through pointer identity. The focused record may
 * carry an edit buffer (m_buffer), which data() and value() show instead of its stored values
 * until postPending copies it in. rearrange rebuilds m_rows but defers itself, through
 * m_rearrangePending, while an update is open or a row is being edited; endUpdate and endEditing
 * then run it.
 */
#include "ui/GridDataController.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {

QString TextOf(const QVariant& Value) {
    // Null cells read as the empty string for filtering, sorting and prefix search.
    return Value.isNull() ? QString() : Value.toString();
}

} // namespace

ui::GridDataController::GridDataController(QObject* Parent) : QAbstractTableModel(Parent) {}

ui::GridDataController::~GridDataController() = default;

int ui::GridDataController::addColumn(const ui::GridColumn& Column) {
    // Each record, and the open edit buffer if there is one, grows by one null value so that every
    // values vector stays itemCount long. A filter slot is added in step, so m_filters is indexed
    // by item as well.
    const int item = itemCount();
    beginInsertColumns(QModelIndex(), item, item);
    m_columns.push_back(Column);
    m_filters.emplace_back();
    for (auto& r : m_records)
        r->values.resize(itemCount());
    if (isEditing()) m_buffer.resize(itemCount());
    endInsertColumns();
    return item;
}

// ---- records -------------------------------------------------------------------------

int ui::GridDataController::indexOf(const StoredRecord* Record) const {
    // A linear search by pointer identity; it gives -1 for a record that is no longer stored.
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].get() == Record) return static_cast<int>(i);
    return -1;
}

int ui::GridDataController::rowOf(const StoredRecord* Record) const {
    // It gives -1 for null and for a stored record that the filters hide.
    if (!Record) return -1;
    auto it = std::find(m_rows.begin(), m_rows.end(), Record);
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
}

void ui::GridDataController::setRecordCount(int Count) {
    Count = std::max(Count, 0);
    StoredRecord* previous = m_focused;
    // Example: with 5 records and Count 3, a pending edit on record 4 is ended first, and if that
    // record was inserted it is removed outright. The loop below then trims from the back until 3
    // remain.
    if (isEditing() && indexOf(m_focused) >= Count) {
        // The pending row goes without being posted.
        StoredRecord* pending = m_focused;
        const bool inserted = m_state == ui::GridEditState::Insert;
        endEditing();
        if (inserted) removeRecord(pending);
    }
    while (recordCount() > Count)
        removeRecord(m_records.back().get());
    while (recordCount() < Count)
        appendRecord();
    // removeRecord may have cleared m_focused, and this call reports that change.
    if (m_focused != previous) focusedChanged(previous);
}

int ui::GridDataController::appendRecord() {
    auto record = std::make_unique<StoredRecord>();
    record->values.resize(itemCount());
    StoredRecord* r = record.get();
    m_records.push_back(std::move(record));
    // Inside beginUpdate/endUpdate the model is being reset, so row signals are skipped and
    // endUpdate rebuilds the rows.
    if (m_updateCount == 0) beginInsertRows(QModelIndex(), visibleRowCount(), visibleRowCount());
    m_rows.push_back(r);
    if (m_updateCount == 0) endInsertRows();
    // The new row first goes at the end of the view; rearrange then moves or hides it, or defers
    // this while a row is being edited.
    if (m_sortItem >= 0 || filtered()) rearrange();
    return recordCount() - 1;
}

QVariant ui::GridDataController::value(int RecordIndex, int ItemIndex) const {
    // Out-of-range indices give a null QVariant instead of failing.
    if (RecordIndex < 0 || RecordIndex >= recordCount() || ItemIndex < 0 || ItemIndex >= itemCount())
        return QVariant();
    const StoredRecord* r = m_records[static_cast<size_t>(RecordIndex)].get();
    if (r == m_focused && isEditing()) return m_buffer.value(ItemIndex);
    return r->values.value(ItemIndex);
}

void ui::GridDataController::setValue(int RecordIndex, int ItemIndex, const QVariant& Value) {
    if (RecordIndex < 0 || RecordIndex >= recordCount() || ItemIndex < 0 || ItemIndex >= itemCount()) return;
    StoredRecord* r = m_records[static_cast<size_t>(RecordIndex)].get();
    // For the record being edited, the value goes into the buffer and is posted with the typed
    // ones, but m_modified stays as it was.
    if (r == m_focused && isEditing())
        m_buffer[ItemIndex] = Value;
    else
        r->values[ItemIndex] = Value;
    if (m_updateCount > 0) return;
    const int row = rowOf(r);
    if (row >= 0) emit dataChanged(index(row, ItemIndex), index(row, ItemIndex));
    // A change in the sort column or in a filtered column may move or hide the row.
    if (ItemIndex == m_sortItem || m_filters[static_cast<size_t>(ItemIndex)].active()) rearrange();
}

void ui::GridDataController::beginUpdate() {
    // Calls nest; only the outermost one opens a model reset.
    if (m_updateCount++ == 0) beginResetModel();
}

void ui::GridDataController::endUpdate() {
    // Unmatched calls are ignored. Only the outermost call ends the reset and rebuilds the rows,
    // because anything may have changed meanwhile.
    if (m_updateCount == 0 || --m_updateCount > 0) return;
    endResetModel();
    m_rearrangePending = true;
    rearrange();
    emit focusedRowMoved();
}

// This does not report focus changes; callers that move the focus call focusedChanged themselves.
void ui::GridDataController::removeRecord(StoredRecord* Record) {
    const int row = rowOf(Record);
    if (row >= 0) {
        if (m_updateCount == 0) beginRemoveRows(QModelIndex(), row, row);
        m_rows.erase(m_rows.begin() + row);
        if (m_updateCount == 0) endRemoveRows();
    }
    // Both stored pointers are cleared before the unique_ptr is erased, so neither can point at
    // the destroyed record.
    if (Record == m_focused) m_focused = nullptr;
    if (Record == m_focusBeforeInsert) m_focusBeforeInsert = nullptr;
    const int i = indexOf(Record);
    if (i >= 0) m_records.erase(m_records.begin() + i);
}

// ---- rows and focus ------------------------------------------------------------------

int ui::GridDataController::rowToRecord(int RowIndex) const {
    // Out-of-range rows give -1; recordToRow likewise gives -1 for a record the filters hide.
    if (RowIndex < 0 || RowIndex >= visibleRowCount()) return -1;
    return indexOf(m_rows[static_cast<size_t>(RowIndex)]);
}

int ui::GridDataController::recordToRow(int RecordIndex) const {
    if (RecordIndex < 0 || RecordIndex >= recordCount()) return -1;
    return rowOf(m_records[static_cast<size_t>(RecordIndex)].get());
}

int ui::GridDataController::focusedRowIndex() const {
    return rowOf(m_focused);
}
int ui::GridDataController::focusedRecordIndex() const {
    return m_focused ? indexOf(m_focused) : -1;
}

void ui::GridDataController::setFocusedRowIndex(int RowIndex) {
    StoredRecord* target =
        RowIndex >= 0 && RowIndex < visibleRowCount() ? m_rows[static_cast<size_t>(RowIndex)] : nullptr;
    if (target == m_focused) return;
    StoredRecord* previous = m_focused;
    // If onBeforePost throws, the exception leaves here before the focus moves.
    postPending(false);
    focusRecord(target);
    focusedChanged(previous);
}

void ui::GridDataController::focusRecord(StoredRecord* Record) {
    m_focused = Record;
    emit focusedRowMoved();
}

void ui::GridDataController::focusedChanged(StoredRecord* Previous) {
    // focusedRowMoved is emitted even when the record stayed, because its row may have moved.
    emit focusedRowMoved();
    if (Previous != m_focused && onFocusedRecordChanged) onFocusedRecordChanged();
}

// ---- editing -------------------------------------------------------------------------

void ui::GridDataController::setEditValue(int ItemIndex, const QVariant& Value) {
    if (!m_focused || ItemIndex < 0 || ItemIndex >= itemCount()) return;
    // Typing counts even when it ends with the text the cell had: the row is then posted
    // and checked like any other edit.
    if (!isEditing()) {
        m_state = ui::GridEditState::Edit;
        // The buffer starts as a copy of the stored values, so cells the user did not touch post
        // unchanged.
        m_buffer = m_focused->values;
        emit stateChanged();
    }
    m_buffer[ItemIndex] = Value;
    m_modified = true;
    const int row = focusedRowIndex();
    emit dataChanged(index(row, ItemIndex), index(row, ItemIndex));
}

// Example: rows A, B, C with B focused at row 1 and nothing pending. Then before=B and row=1; the
// new record is stored just before B and shown at row 1, pushing B to row 2. Inserting again while
// that row is still untouched drops it and reuses row 1, and before stays B, so cancelling goes
// back to B.
void ui::GridDataController::insert() {
    const int oldRow = focusedRowIndex();
    StoredRecord* previous = m_focused;
    StoredRecord* before = m_focusBeforeInsert;
    const PostResult posted = postPending(false);
    int row;
    if (posted == PostResult::Dropped) {
        // The untouched new row made way for this one, at the same place.
        row = std::min(oldRow, visibleRowCount());
    } else {
        before = m_focused;
        row = m_focused ? focusedRowIndex() : visibleRowCount();
        // This covers a focused record that has no visible row; the old row is reused, clamped to
        // 0..visibleRowCount.
        if (row < 0) row = std::min(std::max(oldRow, 0), visibleRowCount());
    }
    auto record = std::make_unique<StoredRecord>();
    record->values.resize(itemCount());
    StoredRecord* r = record.get();
    // The record is stored before the record shown at that row, or appended at the end.
    const int at = row < visibleRowCount() ? indexOf(m_rows[static_cast<size_t>(row)]) : recordCount();
    m_records.insert(m_records.begin() + at, std::move(record));
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, r);
    endInsertRows();

    m_focusBeforeInsert = before;
    m_focused = r;
    m_state = ui::GridEditState::Insert;
    // A fresh buffer of nulls; onNewRecord may fill it through setValue without marking the row as
    // typed into.
    m_buffer = QVector<QVariant>(itemCount());
    m_modified = false;
    emit stateChanged();
    if (onNewRecord) onNewRecord(at);
    focusedChanged(previous);
}

// There are three outcomes. An untouched insert is removed and m_focused is left null for the
// caller to reassign. An unchanged edit just leaves edit state. Otherwise onBeforePost runs while
// the row is still in edit state, and only then does the buffer replace the stored values.
ui::GridDataController::PostResult ui::GridDataController::postPending(bool Forced) {
    if (!m_focused || !isEditing()) return PostResult::Nothing;
    if (m_state == ui::GridEditState::Insert && !m_modified) {
        StoredRecord* dropped = m_focused;
        endEditing();
        removeRecord(dropped);
        return PostResult::Dropped;
    }
    if (m_state == ui::GridEditState::Edit && !m_modified && !Forced) {
        endEditing();
        return PostResult::Nothing;
    }
    // May throw: the row then stays as the user left it.
    if (onBeforePost) onBeforePost();
    StoredRecord* posted = m_focused;
    // The whole buffer is copied, so values that handlers set during the edit are stored as well.
    posted->values = m_buffer;
    // The posted values may put the row elsewhere in a sorted or filtered view.
    if (m_sortItem >= 0 || filtered()) m_rearrangePending = true;
    endEditing();
    const int row = rowOf(posted);
    if (row >= 0) emit dataChanged(index(row, 0), index(row, itemCount() - 1));
    return PostResult::Posted;
}

void ui::GridDataController::post(bool Forced) {
    StoredRecord* previous = m_focused;
    StoredRecord* before = m_focusBeforeInsert;
    // A dropped insert leaves no focus, so the focus returns to the row that was focused before
    // the insert.
    if (postPending(Forced) == PostResult::Dropped) {
        m_focused = before;
        focusedChanged(previous);
    }
}

void ui::GridDataController::cancel() {
    if (!m_focused || !isEditing()) return;
    StoredRecord* previous = m_focused;
    if (m_state == ui::GridEditState::Insert) {
        StoredRecord* before = m_focusBeforeInsert;
        endEditing();
        removeRecord(previous);
        m_focused = before;
        focusedChanged(previous);
        return;
    }
    // An edited row's stored values were never touched, so dropping the buffer and redrawing the
    // row is enough.
    endEditing();
    const int row = focusedRowIndex();
    emit dataChanged(index(row, 0), index(row, itemCount() - 1));
}

// Example: rows A, B, C with B focused. row is 1, B goes, and C, now at row 1, takes the focus.
// Deleting C then clamps to row 0, which is A. No onBeforePost runs, and any typed values are
// discarded.
void ui::GridDataController::deleteFocused() {
    if (!m_focused) return;
    if (m_state == ui::GridEditState::Insert) {
        cancel();
        return;
    }
    StoredRecord* previous = m_focused;
    if (isEditing()) endEditing();
    const int row = std::max(focusedRowIndex(), 0);
    removeRecord(previous);
    m_focused =
        visibleRowCount() == 0 ? nullptr : m_rows[static_cast<size_t>(std::min(row, visibleRowCount() - 1))];
    focusedChanged(previous);
}

void ui::GridDataController::endEditing() {
    m_state = ui::GridEditState::Browse;
    m_modified = false;
    m_buffer.clear();
    emit stateChanged();
    // This runs any rearrange deferred while editing, which may move or hide the row just posted
    // and hand the focus on.
    if (m_rearrangePending) rearrange();
}

// ---- sorting and filtering -------------------------------------------------------------

void ui::GridDataController::setSorting(int ItemIndex, Qt::SortOrder Order) {
    // If post throws, it does so before any sorting state changes. An out-of-range ItemIndex
    // clears the sorting.
    post();
    m_sortItem = ItemIndex >= 0 && ItemIndex < itemCount() ? ItemIndex : -1;
    m_sortOrder = Order;
    m_rearrangePending = true;
    rearrange();
    emit sortingChanged();
}

void ui::GridDataController::clearSorting() {
    setSorting(-1, Qt::AscendingOrder);
}

void ui::GridDataController::setFilter(int ItemIndex, const ui::GridFilter& Filter) {
    // An out-of-range ItemIndex is silently ignored.
    if (ItemIndex < 0 || ItemIndex >= itemCount()) return;
    post();
    m_filters[static_cast<size_t>(ItemIndex)] = Filter;
    m_rearrangePending = true;
    rearrange();
    emit filterChanged();
}

const ui::GridFilter& ui::GridDataController::filter(int ItemIndex) const {
    // at() throws std::out_of_range for a bad index.
    return m_filters.at(static_cast<size_t>(ItemIndex));
}

bool ui::GridDataController::filtered() const {
    return std::any_of(m_filters.begin(), m_filters.end(),
                       [](const ui::GridFilter& f) { return f.active(); });
}

bool ui::GridDataController::passes(const StoredRecord* Record) const {
    // A record shows only when the filter of each column accepts its stored text; the edit buffer
    // is not consulted.
    for (size_t i = 0; i < m_filters.size(); ++i)
        if (!m_filters[i].accepts(TextOf(Record->values.value(static_cast<int>(i))))) return false;
    return true;
}

int ui::GridDataController::compareTexts(int ItemIndex, const QString& A, const QString& B) const {
    if (column(ItemIndex).compare == ui::GridSortCompare::LocaleCaseSensitive) {
        // The collator is made on first use with the default locale at that moment and is kept
        // from then on.
        if (!m_collator) {
            m_collator = std::make_unique<QCollator>(QLocale());
            m_collator->setCaseSensitivity(Qt::CaseSensitive);
        }
        return m_collator->compare(A, B);
    }
    return A.compare(B, Qt::CaseSensitive);
}

void ui::GridDataController::rearrange() {
    if (m_updateCount > 0 || isEditing()) {
        m_rearrangePending = true;
        return;
    }
    m_rearrangePending = false;
    std::vector<StoredRecord*> rows;
    rows.reserve(m_records.size());
    for (const auto& r : m_records)
        if (passes(r.get())) rows.push_back(r.get());
    if (m_sortItem >= 0) {
        const int item = m_sortItem;
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        // stable_sort keeps record order among equal texts, so ties show in the order the records
        // were added.
        std::stable_sort(rows.begin(), rows.end(), [&](const StoredRecord* a, const StoredRecord* b) {
            const int c = compareTexts(item, TextOf(a->values.value(item)), TextOf(b->values.value(item)));
            return descending ? c > 0 : c < 0;
        });
    }
    // An unchanged order sends no layout signals and leaves the focus as it is.
    if (rows == m_rows) return;

    StoredRecord* previous = m_focused;
    const int focusedRow = focusedRowIndex();
    emit layoutAboutToBeChanged();
    // Persistent indices, such as the view's current index and selection, follow their record to
    // its new row, or become invalid when it is now hidden.
    const QModelIndexList before = persistentIndexList();
    std::vector<StoredRecord*> oldRows = m_rows;
    m_rows = std::move(rows);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        const int row =
            i.row() < static_cast<int>(oldRows.size()) ? rowOf(oldRows[static_cast<size_t>(i.row())]) : -1;
        after << (row >= 0 ? index(row, i.column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();

    // A focused record that the filter now hides hands the focus to the row in its place.
    if (m_focused && rowOf(m_focused) < 0)
        m_focused = visibleRowCount() == 0
                        ? nullptr
                        : m_rows[static_cast<size_t>(std::clamp(focusedRow, 0, visibleRowCount() - 1))];
    // This emits focusedRowMoved because rows may have moved, and it calls the handler only if the
    // focused record changed.
    focusedChanged(previous);
}

QStringList ui::GridDataController::distinctTexts(int ItemIndex) const {
    QStringList texts;
    if (ItemIndex < 0 || ItemIndex >= itemCount()) return texts;
    // All records are read, hidden ones included, from their stored values. Duplicates are
    // compared exactly, so "a" and "A" are both listed.
    for (int i = 0; i < recordCount(); ++i) {
        const QString t = TextOf(m_records[static_cast<size_t>(i)]->values.value(ItemIndex));
        if (!texts.contains(t)) texts << t;
    }
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const QString& a, const QString& b) { return compareTexts(ItemIndex, a, b) < 0; });
    return texts;
}

// Example: 4 rows and StartRow 2 check rows 2, 3, 0, 1. value() is used, so a row being edited
// matches on what was typed.
int ui::GridDataController::findRowByPrefix(int ItemIndex, const QString& Prefix, int StartRow) const {
    const int n = visibleRowCount();
    if (n == 0 || Prefix.isEmpty()) return -1;
    StartRow = std::clamp(StartRow, 0, n - 1);
    for (int k = 0; k < n; ++k) {
        const int row = (StartRow + k) % n;
        if (TextOf(value(rowToRecord(row), ItemIndex)).startsWith(Prefix, Qt::CaseInsensitive)) return row;
    }
    return -1;
}

// ---- the model ---------------------------------------------------------------------------

int ui::GridDataController::rowCount(const QModelIndex& Parent) const {
    // The model is flat: only the invisible root has rows and columns.
    return Parent.isValid() ? 0 : visibleRowCount();
}

int ui::GridDataController::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : itemCount();
}

QVariant ui::GridDataController::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || Index.row() >= visibleRowCount()) return QVariant();
    if (Role != Qt::DisplayRole && Role != Qt::EditRole) return QVariant();
    const StoredRecord* r = m_rows[static_cast<size_t>(Index.row())];
    // The display and edit roles give the same value; the row being edited shows its buffer.
    if (r == m_focused && isEditing()) return m_buffer.value(Index.column());
    return r->values.value(Index.column());
}

bool ui::GridDataController::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    // Only the focused row accepts edits, and everything set through the model counts as typing.
    if (Role != Qt::EditRole || !Index.isValid() || Index.row() != focusedRowIndex()) return false;
    setEditValue(Index.column(), Value);
    return true;
}

QVariant ui::GridDataController::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < itemCount())
        return column(Section).caption;
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

Qt::ItemFlags ui::GridDataController::flags(const QModelIndex& Index) const {
    if (!Index.isValid()) return Qt::NoItemFlags;
    // Every valid cell is flagged editable; setData still refuses rows that are not focused.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
