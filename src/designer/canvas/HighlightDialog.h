#pragma once

#include "MemoEditorDialog.h"
#include "report/Highlight.h"

#include <QDialog>
#include <functional>
#include <vector>

class LookEditor;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TfrxComponent;

// The conditional looks of a text object: a list of conditions, each with the font, fill
// and frame it gives the object (or hiding it) while it holds, with a preview. The first
// condition that holds for a record decides.
class HighlightDialog : public QDialog {
    Q_OBJECT
public:
    explicit HighlightDialog(TfrxComponent* object, QWidget* parent = nullptr);

    std::vector<report::Highlight> highlights() const { return m_list; }
    // Writes the list to the object; false when nothing changed.
    bool apply();
    // Shows the dialog for the object, conditions edited with the text editor's lists and
    // check; true when the object changed.
    static bool edit(TfrxComponent* object, QWidget* parent, const MemoEditorDialog::FieldProvider& fields,
                     const MemoEditorDialog::SampleSource& samples = {});

    // The condition's text editor (set by the owner): the expression in, the edited one out.
    std::function<bool(QString&)> editCondition;

    QListWidget* conditionList() const { return m_conditions; }
    QLineEdit* conditionEdit() const { return m_condition; }
    QLabel* checkLabel() const { return m_check; }
    LookEditor* lookEditor() const { return m_look; }
    QCheckBox* visibleBox() const { return m_visible; }
    void addHighlight();
    void removeCurrent();

private:
    void showCurrent();
    void storeCurrent();
    void updateList();
    void updateCheck();

    TfrxComponent* m_object;
    std::vector<report::Highlight> m_list;
    int m_current = -1;
    bool m_loading = false;

    QListWidget* m_conditions;
    QLineEdit* m_condition;
    QLabel* m_check;
    LookEditor* m_look;
    QCheckBox* m_visible;
};
