#pragma once

#include <QDialog>
#include <QHash>
#include <QVariant>

class TfrxComponent;

// A dialog page of a template as a real dialog: its labels, edits, memos, combo boxes, check
// boxes, date edits and buttons placed where the template puts them.
class DialogPageForm : public QDialog {
    Q_OBJECT
public:
    DialogPageForm(const TfrxComponent& page, QWidget* parent);

    const TfrxComponent& page() const { return m_page; }
    // The widget made for a control (folded name), or null.
    QWidget* widget(const QString& key) const { return m_widgets.value(key); }
    // A control's property as code reads it (folded name); invalid when there is none.
    QVariant value(const QString& key, const QString& property) const;
    bool setValue(const QString& key, const QString& property, const QVariant& value);
    // What the user left in each control, by control name: Edit1, Edit1.Text, ComboBox1.ItemIndex.
    QVariantMap answers() const;

signals:
    // A button without a modal result of its own was pressed, or one with a handler.
    void clicked(const TfrxComponent* button);

private:
    void addControl(const TfrxComponent& control);

    const TfrxComponent& m_page;
    QHash<QString, QWidget*> m_widgets; // folded control name
    QHash<QString, QString> m_names;    // folded -> as written
};
