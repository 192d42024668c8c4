#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;

// Editors for the property inspector's value cells. An editor exists only while its cell is
// being edited, and it writes only when the user changed what it started with. The mouse
// wheel over an editor that does not have the focus scrolls the list instead.
class PropertyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PropertyDelegate(QAbstractItemView* view);

    // Opens the full text editor for a text cell; set by the inspector.
    std::function<void(const QModelIndex&)> editLongText;
    // Loads a picture from a file for a picture cell; set by the inspector.
    std::function<void(const QModelIndex&)> loadPicture;
    std::function<void(const QModelIndex&)> editHighlights;
    // Opens the expression editor for an expression cell; set by the inspector.
    std::function<void(const QModelIndex&)> editExpression;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The editor open now, if any (a closed one is hidden until it is deleted).
    QWidget* openEditor() const { return m_open && !m_open->isHidden() ? m_open.data() : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitAndClose(QWidget* editor);
    void guardWheel(QWidget* editor) const;
    // A line with a "…" button that closes the editor and runs onButton for the cell.
    using CellAction = std::function<void(const QModelIndex&)> PropertyDelegate::*;
    QWidget* createLineWithButton(QWidget* parent, const QModelIndex& index, const QString& toolTip,
                                  CellAction onButton) const;

    QAbstractItemView* m_view;
    mutable QPointer<QWidget> m_open;
};
