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
    int addColumn(const ui::GridColumn& column);
    int itemCount() const { return static_cast<int>(m_columns.size()); }
    const ui::GridColumn& column(int ItemIndex) const { return m_columns.at(static_cast<size_t>(ItemIndex)); }

    // Records, in record order.
    int recordCount() const { return static_cast<int>(m_records.size()); }
    // Shrinking drops a pending row without posting it; 0 empties the view.
    void setRecordCount(int Count);
    int appendRecord();
    // The record's value; for the record being edited, what the user typed.
    QVariant value(int RecordIndex, int ItemIndex) const;
    // Sets a value as a handler does: it never counts as typing.
    void setValue(int RecordIndex, int ItemIndex, const QVariant& value);
    void beginUpdate();
    void endUpdate();

    // Rows, in view order.
    int visibleRowCount() const { return static_cast<int>(m_rows.size()); }
    int rowToRecord(int RowIndex) const;
    int recordToRow(int RecordIndex) const;
    int focusedRowIndex() const;
    int focusedRecordIndex() const;
    // Moves the focus, posting the focused row first; -1 takes the focus away.
    void setFocusedRowIndex(int RowIndex);

    // Editing.
    ui::GridEditState state() const { return m_state; }
    bool isEditing() const { return m_state != ui::GridEditState::Browse; }
    // Whether the user has typed into the row being edited or inserted.
    bool editModified() const { return m_modified; }
    // What the user typed into a cell of the focused row (the editor reports only real
    // typing); starts editing it.
    void setEditValue(int ItemIndex, const QVariant& value);
    // A new row before the focused one (at the end when none is focused), focused.
    void insert();
    // Posts the focused row: an untouched new row is dropped, an unchanged one left
    // alone unless Forced; otherwise the before-post handler runs and then the typed
    // values are stored.
    void post(bool Forced = false);
    // Drops what was typed: an inserted row goes away, an edited one shows its values.
    void cancel();
    // Removes the focused record from the grid; the focus goes to the next row.
    void deleteFocused();

    // Sorting and filtering; both post the focused row first.
    void setSorting(int ItemIndex, Qt::SortOrder Order);
    void clearSorting();
    int sortItem() const { return m_sortItem; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setFilter(int ItemIndex, const ui::GridFilter& filter);
    const ui::GridFilter& filter(int ItemIndex) const;
    bool filtered() const;
    // The distinct texts of a column over all records, in the column's sort order.
    QStringList distinctTexts(int ItemIndex) const;

    // The first row from StartRow on (wrapping round) whose text in the column starts with
    // Prefix, letter case ignored; -1 when none does.
    int findRowByPrefix(int ItemIndex, const QString& Prefix, int StartRow) const;

    // Handlers; each may throw. onBeforePost sees the typed values through Value().
    std::function<void()> onBeforePost;
    std::function<void(int RecordIndex)> onNewRecord;
    std::function<void()> onFocusedRecordChanged;

    // The model the view shows: one model row per grid row.
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& value, int Role = Qt::EditRole) override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

signals:
    // The focused row, or its place in the view, changed.
    void focusedRowMoved();
    void stateChanged();
    void sortingChanged();
    void filterChanged();

private:
    struct StoredRecord {
        QVector<QVariant> values;
    };
    enum class PostResult { Nothing, Dropped, Posted };

    PostResult postPending(bool Forced);
    int compareTexts(int ItemIndex, const QString& A, const QString& B) const;

    int indexOf(const StoredRecord* Record) const;
    int rowOf(const StoredRecord* Record) const;
    bool passes(const StoredRecord* Record) const;
    bool less(const StoredRecord* A, const StoredRecord* B) const;
    // Rebuilds the row order from the records (sorting and filtering); in browse state only.
    void rearrange();
    void removeRecord(StoredRecord* Record);
    void endEditing();
    void focusRecord(StoredRecord* Record);
    void focusedChanged(StoredRecord* Previous);

    std::vector<ui::GridColumn> m_columns;
    std::vector<std::unique_ptr<StoredRecord>> m_records;
    std::vector<StoredRecord*> m_rows;
    StoredRecord* m_focused = nullptr;
    // Where the focus goes back to when a new row is cancelled or dropped.
    StoredRecord* m_focusBeforeInsert = nullptr;
    ui::GridEditState m_state = ui::GridEditState::Browse;
    QVector<QVariant> m_buffer;
    bool m_modified = false;
    int m_updateCount = 0;
    bool m_rearrangePending = false;
    int m_sortItem = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<ui::GridFilter> m_filters;
    mutable std::unique_ptr<QCollator> m_collator;
};

} // namespace ui
