#pragma once

#include "MeasureUnit.h"
#include "MemoEditorDialog.h"

#include <QList>
#include <QWidget>

class QLabel;
class QModelIndex;
class QTreeView;
class TfrxComponent;
class TfrxReport;
class PropertyDelegate;
class PropertyModel;

// The properties of the selected objects (or of the page), grouped, in a list whose value
// cells get an editor only while they are edited. With several objects it shows what they
// have in common and sets it on all of them. Every change is one edit: the objects change,
// then modelChanged is emitted; a cell the user only passed through changes nothing.
class ObjectInspector : public QWidget {
    Q_OBJECT
public:
    explicit ObjectInspector(QWidget* parent = nullptr);

    void setObjects(TfrxReport* report, const QList<TfrxComponent*>& objects);
    const QList<TfrxComponent*>& objects() const;
    // Re-reads the values (after the objects were changed elsewhere).
    void refresh();
    void setFieldProvider(const MemoEditorDialog::FieldProvider& provider) { m_fieldProvider = provider; }
    void setSampleSource(const MemoEditorDialog::SampleSource& source) { m_sampleSource = source; }
    // Lengths are shown (and typed) in this unit.
    void setUnit(canvas::MeasureUnit unit);

    // Sets a row's value as typing it into the row would (words, lengths in the unit); the
    // row is found by group and caption ("Font", "Size (pt)"). Returns whether anything changed.
    bool setValue(const QString& group, const QString& caption, const QString& value);
    // What a row shows.
    QString value(const QString& group, const QString& caption) const;
    // Starts editing a row as a click on its value would, and returns the editor (null for
    // rows without one, such as check boxes).
    QWidget* edit(const QString& group, const QString& caption);
    // Asks for an image file and loads it into the shown picture objects, as the Picture
    // row's "…" button does; true when they changed.
    bool loadPicture();
    // Opens the highlight editor for the one shown text object, as the Highlight row's "…"
    // button does; true when it changed.
    bool editHighlights();
    // The message of the last value that was refused; empty after a change that was taken.
    QString message() const;

    QTreeView* view() const { return m_view; }
    PropertyModel* model() const { return m_model; }
    PropertyDelegate* delegate() const { return m_delegate; }

signals:
    void modelChanged(const QString& undoText);

private:
    void updateTitle();
    void editLongText(const QModelIndex& index);
    void editExpression(const QModelIndex& index);
    void showMessage(const QString& text);

    QLabel* m_title;
    QLabel* m_message;
    QTreeView* m_view;
    PropertyModel* m_model;
    PropertyDelegate* m_delegate;
    MemoEditorDialog::FieldProvider m_fieldProvider;
    MemoEditorDialog::SampleSource m_sampleSource;
};
