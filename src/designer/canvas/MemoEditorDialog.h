#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QLineEdit;

// The text editor of a text object: the lines it shows and, beside them, the tables and
// fields of the data tree; a field (double-click or Insert) goes in at the cursor as
// [Table."Field"].
class MemoEditorDialog : public QDialog {
    Q_OBJECT
public:
    // Tables with their fields, in the order the data tree shows them.
    using FieldProvider = std::function<QList<QPair<QString, QStringList>>()>;

    explicit MemoEditorDialog(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setTargetName(const QString& name);
    void setFieldProvider(const FieldProvider& provider);
    // Inserts [Table."Field"] at the cursor (or the whole table name in brackets-free form
    // when field is empty: nothing to insert then).
    void insertField(const QString& table, const QString& field);

    QPlainTextEdit* editor() const { return m_editor; }
    QTreeWidget* fieldTree() const { return m_tree; }

private:
    void fillTree();
    void insertCurrent();

    QPlainTextEdit* m_editor;
    QTreeWidget* m_tree;
    QLineEdit* m_filter;
    FieldProvider m_provider;
};
