#pragma once

#include "MemoEditorDialog.h"
#include "PropertyCatalog.h"

#include <QList>
#include <QWidget>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TfrxComponent;
class TfrxReport;

// The properties of the selected objects, grouped, each with an editor that fits its
// value. With several objects it shows what they have in common and sets it on all of
// them. Every change is one edit: the objects change, then modelChanged is emitted.
class ObjectInspector : public QWidget {
    Q_OBJECT
public:
    explicit ObjectInspector(QWidget* parent = nullptr);

    void setObjects(TfrxReport* report, const QList<TfrxComponent*>& objects);
    const QList<TfrxComponent*>& objects() const { return m_objects; }
    // Re-reads the values (after the objects were changed elsewhere).
    void refresh();
    void setFieldProvider(const MemoEditorDialog::FieldProvider& provider) { m_fieldProvider = provider; }

    // Sets a row's value as its editor would; the row is found by group and caption
    // ("Font", "Size (pt)"). Returns whether anything changed.
    bool setValue(const QString& group, const QString& caption, const QString& value);
    QString value(const QString& group, const QString& caption) const;
    // The editor of a row (for keyboard users and tests); null when there is none.
    QWidget* editorFor(const QString& group, const QString& caption) const;
    QTreeWidget* tree() const { return m_tree; }

signals:
    void modelChanged(const QString& undoText);

private:
    void rebuild();
    QWidget* createEditor(const canvas::PropertyInfo& info, const QString& value);
    void commit(const canvas::PropertyInfo& info, const QString& value);
    const canvas::PropertyInfo* find(const QString& group, const QString& caption) const;
    QString commonValue(const canvas::PropertyInfo& info) const;

    TfrxReport* m_report = nullptr;
    QList<TfrxComponent*> m_objects;
    QList<canvas::PropertyInfo> m_rows;
    QLabel* m_title;
    QTreeWidget* m_tree;
    MemoEditorDialog::FieldProvider m_fieldProvider;
    bool m_rebuildQueued = false;
};
