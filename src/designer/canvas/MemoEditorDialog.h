#pragma once

#include "render/DisplayFormat.h"
#include "render/SampleEvaluator.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>
#include <memory>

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
// Every bracketed expression is checked as it is typed: an error is underlined and told below,
// and what the text prints over the first record of the data is shown under it.
class MemoEditorDialog : public QDialog {
    Q_OBJECT
public:
    // Tables with their fields, in the order the data tree shows them.
    using FieldProvider = std::function<QList<QPair<QString, QStringList>>()>;
    // The report's data as the preview reads it: an evaluator over its first records, and
    // which data that is ("the sample rows", "shop.data.json"), or why there is none.
    struct SampleData {
        std::unique_ptr<render::SampleEvaluator> evaluator;
        QString source;
        QString error;
    };
    using SampleSource = std::function<SampleData()>;

    explicit MemoEditorDialog(QWidget* parent = nullptr);
    ~MemoEditorDialog() override;

    void setText(const QString& text);
    QString text() const;
    void setTargetName(const QString& name);
    void setFieldProvider(const FieldProvider& provider);
    // Where the value over the first record comes from; asked once, when first needed.
    void setSampleSource(const SampleSource& source);
    // The display format the text's values print in (a text object's own).
    void setValueFormat(const render::DisplayFormat& format);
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
    // "Value over the first record: ...", or why there is none.
    QLabel* valueLabel() const { return m_value; }

    // Edits one expression (a condition, a variable's value) as a text of that one bracketed
    // expression; false when cancelled. object: whose report's variables and band are offered.
    static bool editExpression(QWidget* parent, QString& expression, const QString& targetName,
                               const TfrxComponent* object, const FieldProvider& fields,
                               const SampleSource& samples);

private:
    void fillTree();
    void insertCurrent();
    void describeCurrent();
    void check();
    void showValue(bool readable);

    QPlainTextEdit* m_editor;
    QTreeWidget* m_tree;
    QLineEdit* m_filter;
    QLabel* m_description;
    QLabel* m_heading;
    QLabel* m_check;
    QLabel* m_value;
    FieldProvider m_provider;
    SampleSource m_sampleSource;
    std::unique_ptr<SampleData> m_samples; // made when first needed
    std::unique_ptr<render::DisplayFormat> m_valueFormat;
    const TfrxComponent* m_object = nullptr;
};
