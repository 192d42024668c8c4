#include "ui/GridDataController.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {

QString TextOf(const QVariant& Value) {
    return Value.isNull() ? QString() : Value.toString();
}

} // namespace

ui::GridDataController::GridDataController(QObject* Parent) : QAbstractTableModel(Parent) {}

ui::GridDataController::~GridDataController() = default;

int ui::GridDataController::AddColumn(const ui::GridColumn& Column) {
    const int item = ItemCount();
    beginInsertColumns(QModelIndex(), item, item);
    FColumns.push_back(Column);
    FFilters.emplace_back();
    for (auto& r : FRecords)
        r->Values.resize(ItemCount());
    if (IsEditing()) FBuffer.resize(ItemCount());
    endInsertColumns();
    return item;
}

// ---- records -------------------------------------------------------------------------

int ui::GridDataController::IndexOf(const StoredRecord* Record) const {
    for (size_t i = 0; i < FRecords.size(); ++i)
        if (FRecords[i].get() == Record) return static_cast<int>(i);
    return -1;
}

int ui::GridDataController::RowOf(const StoredRecord* Record) const {
    if (!Record) return -1;
    auto it = std::find(FRows.begin(), FRows.end(), Record);
    return it == FRows.end() ? -1 : static_cast<int>(it - FRows.begin());
}

void ui::GridDataController::SetRecordCount(int Count) {
    Count = std::max(Count, 0);
    StoredRecord* previous = FFocused;
    if (IsEditing() && IndexOf(FFocused) >= Count) {
        // The pending row goes without being posted.
        StoredRecord* pending = FFocused;
        const bool inserted = FState == ui::GridEditState::Insert;
        EndEditing();
        if (inserted) RemoveRecord(pending);
    }
    while (RecordCount() > Count)
        RemoveRecord(FRecords.back().get());
    while (RecordCount() < Count)
        AppendRecord();
    if (FFocused != previous) FocusedChanged(previous);
}

int ui::GridDataController::AppendRecord() {
    auto record = std::make_unique<StoredRecord>();
    record->Values.resize(ItemCount());
    StoredRecord* r = record.get();
    FRecords.push_back(std::move(record));
    if (FUpdateCount == 0) beginInsertRows(QModelIndex(), VisibleRowCount(), VisibleRowCount());
    FRows.push_back(r);
    if (FUpdateCount == 0) endInsertRows();
    if (FSortItem >= 0 || Filtered()) Rearrange();
    return RecordCount() - 1;
}

QVariant ui::GridDataController::Value(int RecordIndex, int ItemIndex) const {
    if (RecordIndex < 0 || RecordIndex >= RecordCount() || ItemIndex < 0 || ItemIndex >= ItemCount())
        return QVariant();
    const StoredRecord* r = FRecords[static_cast<size_t>(RecordIndex)].get();
    if (r == FFocused && IsEditing()) return FBuffer.value(ItemIndex);
    return r->Values.value(ItemIndex);
}

void ui::GridDataController::SetValue(int RecordIndex, int ItemIndex, const QVariant& Value) {
    if (RecordIndex < 0 || RecordIndex >= RecordCount() || ItemIndex < 0 || ItemIndex >= ItemCount()) return;
    StoredRecord* r = FRecords[static_cast<size_t>(RecordIndex)].get();
    if (r == FFocused && IsEditing())
        FBuffer[ItemIndex] = Value;
    else
        r->Values[ItemIndex] = Value;
    if (FUpdateCount > 0) return;
    const int row = RowOf(r);
    if (row >= 0) emit dataChanged(index(row, ItemIndex), index(row, ItemIndex));
    if (ItemIndex == FSortItem || FFilters[static_cast<size_t>(ItemIndex)].Active()) Rearrange();
}

void ui::GridDataController::BeginUpdate() {
    if (FUpdateCount++ == 0) beginResetModel();
}

void ui::GridDataController::EndUpdate() {
    if (FUpdateCount == 0 || --FUpdateCount > 0) return;
    endResetModel();
    FRearrangePending = true;
    Rearrange();
    emit FocusedRowMoved();
}

void ui::GridDataController::RemoveRecord(StoredRecord* Record) {
    const int row = RowOf(Record);
    if (row >= 0) {
        if (FUpdateCount == 0) beginRemoveRows(QModelIndex(), row, row);
        FRows.erase(FRows.begin() + row);
        if (FUpdateCount == 0) endRemoveRows();
    }
    if (Record == FFocused) FFocused = nullptr;
    if (Record == FFocusBeforeInsert) FFocusBeforeInsert = nullptr;
    const int i = IndexOf(Record);
    if (i >= 0) FRecords.erase(FRecords.begin() + i);
}

// ---- rows and focus ------------------------------------------------------------------

int ui::GridDataController::RowToRecord(int RowIndex) const {
    if (RowIndex < 0 || RowIndex >= VisibleRowCount()) return -1;
    return IndexOf(FRows[static_cast<size_t>(RowIndex)]);
}

int ui::GridDataController::RecordToRow(int RecordIndex) const {
    if (RecordIndex < 0 || RecordIndex >= RecordCount()) return -1;
    return RowOf(FRecords[static_cast<size_t>(RecordIndex)].get());
}

int ui::GridDataController::FocusedRowIndex() const {
    return RowOf(FFocused);
}
int ui::GridDataController::FocusedRecordIndex() const {
    return FFocused ? IndexOf(FFocused) : -1;
}

void ui::GridDataController::SetFocusedRowIndex(int RowIndex) {
    StoredRecord* target =
        RowIndex >= 0 && RowIndex < VisibleRowCount() ? FRows[static_cast<size_t>(RowIndex)] : nullptr;
    if (target == FFocused) return;
    StoredRecord* previous = FFocused;
    PostPending(false);
    FocusRecord(target);
    FocusedChanged(previous);
}

void ui::GridDataController::FocusRecord(StoredRecord* Record) {
    FFocused = Record;
    emit FocusedRowMoved();
}

void ui::GridDataController::FocusedChanged(StoredRecord* Previous) {
    emit FocusedRowMoved();
    if (Previous != FFocused && OnFocusedRecordChanged) OnFocusedRecordChanged();
}

// ---- editing -------------------------------------------------------------------------

void ui::GridDataController::SetEditValue(int ItemIndex, const QVariant& Value) {
    if (!FFocused || ItemIndex < 0 || ItemIndex >= ItemCount()) return;
    // Typing counts even when it ends with the text the cell had: the row is then posted
    // and checked like any other edit.
    if (!IsEditing()) {
        FState = ui::GridEditState::Edit;
        FBuffer = FFocused->Values;
        emit StateChanged();
    }
    FBuffer[ItemIndex] = Value;
    FModified = true;
    const int row = FocusedRowIndex();
    emit dataChanged(index(row, ItemIndex), index(row, ItemIndex));
}

void ui::GridDataController::Insert() {
    const int oldRow = FocusedRowIndex();
    StoredRecord* previous = FFocused;
    StoredRecord* before = FFocusBeforeInsert;
    const PostResult posted = PostPending(false);
    int row;
    if (posted == PostResult::Dropped) {
        // The untouched new row made way for this one, at the same place.
        row = std::min(oldRow, VisibleRowCount());
    } else {
        before = FFocused;
        row = FFocused ? FocusedRowIndex() : VisibleRowCount();
        if (row < 0) row = std::min(std::max(oldRow, 0), VisibleRowCount());
    }
    auto record = std::make_unique<StoredRecord>();
    record->Values.resize(ItemCount());
    StoredRecord* r = record.get();
    const int at = row < VisibleRowCount() ? IndexOf(FRows[static_cast<size_t>(row)]) : RecordCount();
    FRecords.insert(FRecords.begin() + at, std::move(record));
    beginInsertRows(QModelIndex(), row, row);
    FRows.insert(FRows.begin() + row, r);
    endInsertRows();

    FFocusBeforeInsert = before;
    FFocused = r;
    FState = ui::GridEditState::Insert;
    FBuffer = QVector<QVariant>(ItemCount());
    FModified = false;
    emit StateChanged();
    if (OnNewRecord) OnNewRecord(at);
    FocusedChanged(previous);
}

ui::GridDataController::PostResult ui::GridDataController::PostPending(bool Forced) {
    if (!FFocused || !IsEditing()) return PostResult::Nothing;
    if (FState == ui::GridEditState::Insert && !FModified) {
        StoredRecord* dropped = FFocused;
        EndEditing();
        RemoveRecord(dropped);
        return PostResult::Dropped;
    }
    if (FState == ui::GridEditState::Edit && !FModified && !Forced) {
        EndEditing();
        return PostResult::Nothing;
    }
    // May throw: the row then stays as the user left it.
    if (OnBeforePost) OnBeforePost();
    StoredRecord* posted = FFocused;
    posted->Values = FBuffer;
    // The posted values may put the row elsewhere in a sorted or filtered view.
    if (FSortItem >= 0 || Filtered()) FRearrangePending = true;
    EndEditing();
    const int row = RowOf(posted);
    if (row >= 0) emit dataChanged(index(row, 0), index(row, ItemCount() - 1));
    return PostResult::Posted;
}

void ui::GridDataController::Post(bool Forced) {
    StoredRecord* previous = FFocused;
    StoredRecord* before = FFocusBeforeInsert;
    if (PostPending(Forced) == PostResult::Dropped) {
        FFocused = before;
        FocusedChanged(previous);
    }
}

void ui::GridDataController::Cancel() {
    if (!FFocused || !IsEditing()) return;
    StoredRecord* previous = FFocused;
    if (FState == ui::GridEditState::Insert) {
        StoredRecord* before = FFocusBeforeInsert;
        EndEditing();
        RemoveRecord(previous);
        FFocused = before;
        FocusedChanged(previous);
        return;
    }
    EndEditing();
    const int row = FocusedRowIndex();
    emit dataChanged(index(row, 0), index(row, ItemCount() - 1));
}

void ui::GridDataController::DeleteFocused() {
    if (!FFocused) return;
    if (FState == ui::GridEditState::Insert) {
        Cancel();
        return;
    }
    StoredRecord* previous = FFocused;
    if (IsEditing()) EndEditing();
    const int row = std::max(FocusedRowIndex(), 0);
    RemoveRecord(previous);
    FFocused =
        VisibleRowCount() == 0 ? nullptr : FRows[static_cast<size_t>(std::min(row, VisibleRowCount() - 1))];
    FocusedChanged(previous);
}

void ui::GridDataController::EndEditing() {
    FState = ui::GridEditState::Browse;
    FModified = false;
    FBuffer.clear();
    emit StateChanged();
    if (FRearrangePending) Rearrange();
}

// ---- sorting and filtering -------------------------------------------------------------

void ui::GridDataController::SetSorting(int ItemIndex, Qt::SortOrder Order) {
    Post();
    FSortItem = ItemIndex >= 0 && ItemIndex < ItemCount() ? ItemIndex : -1;
    FSortOrder = Order;
    FRearrangePending = true;
    Rearrange();
    emit SortingChanged();
}

void ui::GridDataController::ClearSorting() {
    SetSorting(-1, Qt::AscendingOrder);
}

void ui::GridDataController::SetFilter(int ItemIndex, const ui::GridFilter& Filter) {
    if (ItemIndex < 0 || ItemIndex >= ItemCount()) return;
    Post();
    FFilters[static_cast<size_t>(ItemIndex)] = Filter;
    FRearrangePending = true;
    Rearrange();
    emit FilterChanged();
}

const ui::GridFilter& ui::GridDataController::Filter(int ItemIndex) const {
    return FFilters.at(static_cast<size_t>(ItemIndex));
}

bool ui::GridDataController::Filtered() const {
    return std::any_of(FFilters.begin(), FFilters.end(), [](const ui::GridFilter& f) { return f.Active(); });
}

bool ui::GridDataController::Passes(const StoredRecord* Record) const {
    for (size_t i = 0; i < FFilters.size(); ++i)
        if (!FFilters[i].Accepts(TextOf(Record->Values.value(static_cast<int>(i))))) return false;
    return true;
}

int ui::GridDataController::CompareTexts(int ItemIndex, const QString& A, const QString& B) const {
    if (Column(ItemIndex).Compare == ui::GridSortCompare::LocaleCaseSensitive) {
        if (!FCollator) {
            FCollator = std::make_unique<QCollator>(QLocale());
            FCollator->setCaseSensitivity(Qt::CaseSensitive);
        }
        return FCollator->compare(A, B);
    }
    return A.compare(B, Qt::CaseSensitive);
}

void ui::GridDataController::Rearrange() {
    if (FUpdateCount > 0 || IsEditing()) {
        FRearrangePending = true;
        return;
    }
    FRearrangePending = false;
    std::vector<StoredRecord*> rows;
    rows.reserve(FRecords.size());
    for (const auto& r : FRecords)
        if (Passes(r.get())) rows.push_back(r.get());
    if (FSortItem >= 0) {
        const int item = FSortItem;
        const bool descending = FSortOrder == Qt::DescendingOrder;
        std::stable_sort(rows.begin(), rows.end(), [&](const StoredRecord* a, const StoredRecord* b) {
            const int c = CompareTexts(item, TextOf(a->Values.value(item)), TextOf(b->Values.value(item)));
            return descending ? c > 0 : c < 0;
        });
    }
    if (rows == FRows) return;

    StoredRecord* previous = FFocused;
    const int focusedRow = FocusedRowIndex();
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<StoredRecord*> oldRows = FRows;
    FRows = std::move(rows);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        const int row =
            i.row() < static_cast<int>(oldRows.size()) ? RowOf(oldRows[static_cast<size_t>(i.row())]) : -1;
        after << (row >= 0 ? index(row, i.column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();

    // A focused record that the filter now hides hands the focus to the row in its place.
    if (FFocused && RowOf(FFocused) < 0)
        FFocused = VisibleRowCount() == 0
                       ? nullptr
                       : FRows[static_cast<size_t>(std::clamp(focusedRow, 0, VisibleRowCount() - 1))];
    FocusedChanged(previous);
}

QStringList ui::GridDataController::DistinctTexts(int ItemIndex) const {
    QStringList texts;
    if (ItemIndex < 0 || ItemIndex >= ItemCount()) return texts;
    for (int i = 0; i < RecordCount(); ++i) {
        const QString t = TextOf(FRecords[static_cast<size_t>(i)]->Values.value(ItemIndex));
        if (!texts.contains(t)) texts << t;
    }
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const QString& a, const QString& b) { return CompareTexts(ItemIndex, a, b) < 0; });
    return texts;
}

int ui::GridDataController::FindRowByPrefix(int ItemIndex, const QString& Prefix, int StartRow) const {
    const int n = VisibleRowCount();
    if (n == 0 || Prefix.isEmpty()) return -1;
    StartRow = std::clamp(StartRow, 0, n - 1);
    for (int k = 0; k < n; ++k) {
        const int row = (StartRow + k) % n;
        if (TextOf(Value(RowToRecord(row), ItemIndex)).startsWith(Prefix, Qt::CaseInsensitive)) return row;
    }
    return -1;
}

// ---- the model ---------------------------------------------------------------------------

int ui::GridDataController::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : VisibleRowCount();
}

int ui::GridDataController::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : ItemCount();
}

QVariant ui::GridDataController::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || Index.row() >= VisibleRowCount()) return QVariant();
    if (Role != Qt::DisplayRole && Role != Qt::EditRole) return QVariant();
    const StoredRecord* r = FRows[static_cast<size_t>(Index.row())];
    if (r == FFocused && IsEditing()) return FBuffer.value(Index.column());
    return r->Values.value(Index.column());
}

bool ui::GridDataController::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    if (Role != Qt::EditRole || !Index.isValid() || Index.row() != FocusedRowIndex()) return false;
    SetEditValue(Index.column(), Value);
    return true;
}

QVariant ui::GridDataController::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < ItemCount())
        return Column(Section).Caption;
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

Qt::ItemFlags ui::GridDataController::flags(const QModelIndex& Index) const {
    if (!Index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
