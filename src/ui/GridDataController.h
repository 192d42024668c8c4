#pragma once

#include "ui/GridColumn.h"
#include "ui/GridFilter.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

enum class GridEditState { Browse, Edit, Insert };

// The data of an unbound grid view and its editing rules, apart from any widget.
//
// Records are kept in the order they were added (record indices); rows are what the view
// shows, sorted and filtered (row indices). One record at most is being edited: the
// focused one. What the user types goes into an edit buffer and reaches the record only
// when the row is posted, which happens when the focus moves to another row. Values that
// handlers set do not count as typing: a new row nobody typed into is dropped instead of
// posted.
//
// Operations that post throw whatever the before-post handler throws; the row then stays
// in edit state with its typed values and keeps the focus.
class GridDataController : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridDataController(QObject* Parent = nullptr);
    ~GridDataController() override;

    // Columns ("items").
    int AddColumn(const ui::GridColumn& Column);
    int ItemCount() const { return static_cast<int>(FColumns.size()); }
    const ui::GridColumn& Column(int ItemIndex) const { return FColumns.at(static_cast<size_t>(ItemIndex)); }

    // Records, in record order.
    int RecordCount() const { return static_cast<int>(FRecords.size()); }
    // Shrinking drops a pending row without posting it; 0 empties the view.
    void SetRecordCount(int Count);
    int AppendRecord();
    // The record's value; for the record being edited, what the user typed.
    QVariant Value(int RecordIndex, int ItemIndex) const;
    // Sets a value as a handler does: it never counts as typing.
    void SetValue(int RecordIndex, int ItemIndex, const QVariant& Value);
    void BeginUpdate();
    void EndUpdate();

    // Rows, in view order.
    int VisibleRowCount() const { return static_cast<int>(FRows.size()); }
    int RowToRecord(int RowIndex) const;
    int RecordToRow(int RecordIndex) const;
    int FocusedRowIndex() const;
    int FocusedRecordIndex() const;
    // Moves the focus, posting the focused row first; -1 takes the focus away.
    void SetFocusedRowIndex(int RowIndex);

    // Editing.
    ui::GridEditState State() const { return FState; }
    bool IsEditing() const { return FState != ui::GridEditState::Browse; }
    // Whether the user has typed into the row being edited or inserted.
    bool EditModified() const { return FModified; }
    // What the user typed into a cell of the focused row (the editor reports only real
    // typing); starts editing it.
    void SetEditValue(int ItemIndex, const QVariant& Value);
    // A new row before the focused one (at the end when none is focused), focused.
    void Insert();
    // Posts the focused row: an untouched new row is dropped, an unchanged one left
    // alone unless Forced; otherwise the before-post handler runs and then the typed
    // values are stored.
    void Post(bool Forced = false);
    // Drops what was typed: an inserted row goes away, an edited one shows its values.
    void Cancel();
    // Removes the focused record from the grid; the focus goes to the next row.
    void DeleteFocused();

    // Sorting and filtering; both post the focused row first.
    void SetSorting(int ItemIndex, Qt::SortOrder Order);
    void ClearSorting();
    int SortItem() const { return FSortItem; }
    Qt::SortOrder SortOrder() const { return FSortOrder; }
    void SetFilter(int ItemIndex, const ui::GridFilter& Filter);
    const ui::GridFilter& Filter(int ItemIndex) const;
    bool Filtered() const;
    // The distinct texts of a column over all records, in the column's sort order.
    QStringList DistinctTexts(int ItemIndex) const;

    // The first row from StartRow on (wrapping round) whose text in the column starts with
    // Prefix, letter case ignored; -1 when none does.
    int FindRowByPrefix(int ItemIndex, const QString& Prefix, int StartRow) const;

    // Handlers; each may throw. OnBeforePost sees the typed values through Value().
    std::function<void()> OnBeforePost;
    std::function<void(int RecordIndex)> OnNewRecord;
    std::function<void()> OnFocusedRecordChanged;

    // The model the view shows: one model row per grid row.
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

signals:
    // The focused row, or its place in the view, changed.
    void FocusedRowMoved();
    void StateChanged();
    void SortingChanged();
    void FilterChanged();

private:
    struct StoredRecord {
        QVector<QVariant> Values;
    };
    enum class PostResult { Nothing, Dropped, Posted };

    PostResult PostPending(bool Forced);
    int CompareTexts(int ItemIndex, const QString& A, const QString& B) const;

    int IndexOf(const StoredRecord* Record) const;
    int RowOf(const StoredRecord* Record) const;
    bool Passes(const StoredRecord* Record) const;
    bool Less(const StoredRecord* A, const StoredRecord* B) const;
    // Rebuilds the row order from the records (sorting and filtering); in browse state only.
    void Rearrange();
    void RemoveRecord(StoredRecord* Record);
    void EndEditing();
    void FocusRecord(StoredRecord* Record);
    void FocusedChanged(StoredRecord* Previous);

    std::vector<ui::GridColumn> FColumns;
    std::vector<std::unique_ptr<StoredRecord>> FRecords;
    std::vector<StoredRecord*> FRows;
    StoredRecord* FFocused = nullptr;
    // Where the focus goes back to when a new row is cancelled or dropped.
    StoredRecord* FFocusBeforeInsert = nullptr;
    ui::GridEditState FState = ui::GridEditState::Browse;
    QVector<QVariant> FBuffer;
    bool FModified = false;
    int FUpdateCount = 0;
    bool FRearrangePending = false;
    int FSortItem = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    std::vector<ui::GridFilter> FFilters;
    mutable std::unique_ptr<QCollator> FCollator;
};

} // namespace ui
