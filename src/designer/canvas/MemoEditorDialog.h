#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QLineEdit;
class TfrxComponent;

// The text editor of a text object: the lines it shows and, beside them, the tables and
// fields of the data tree, then system values, aggregates, functions and the report's
// variables, each described with an example. An entry (double-click or Insert) goes in at the
// cursor: a field as [Table."Field"], the rest in brackets unless the cursor is inside some.
// Every bracketed expression is checked as it is typed: an error is underlined and told below.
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
    // The object edited: its report's variables and data bands are offered.
    void setReportObject(const TfrxComponent* object);
    // Inserts [Table."Field"] at the cursor (or the whole table name in brackets-free form
    // when field is empty: nothing to insert then).
    void insertField(const QString& table, const QString& field);

    QPlainTextEdit* editor() const { return m_editor; }
    // What the check says of the text now: empty when every expression reads.
    QString checkText() const;
    QLabel* descriptionLabel() const { return m_description; }
    QTreeWidget* fieldTree() const { return m_tree; }

private:
    void fillTree();
    void insertCurrent();
    void describeCurrent();
    void check();

    QPlainTextEdit* m_editor;
    QTreeWidget* m_tree;
    QLineEdit* m_filter;
    QLabel* m_description;
    QLabel* m_check;
    FieldProvider m_provider;
    const TfrxComponent* m_object = nullptr;
};
