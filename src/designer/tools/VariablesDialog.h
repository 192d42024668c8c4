#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrxReport;

namespace tools {

// Report > Variables...: the report's variables by category, each a name and an expression
// (a number, a 'text', a field, any expression), checked as typed. Kept in the template's own
// <Variables> list, categories as items whose name starts with a space.
class VariablesDialog : public QDialog {
    Q_OBJECT
public:
    explicit VariablesDialog(TfrxReport* report, QWidget* parent = nullptr);

    // The expression editor (set by the owner): the expression in, the edited one out; false
    // when cancelled.
    std::function<bool(const QString& name, QString& expression)> editExpression;

    QTreeWidget* tree() const { return m_tree; }
    // Opens the expression editor for the current variable, as its button does; true when
    // the expression changed.
    bool editCurrentExpression();
    // Adds a category, or a variable in the current category; returns its item.
    QTreeWidgetItem* addCategory(const QString& name);
    QTreeWidgetItem* addVariable(const QString& name, const QString& expression);
    void removeCurrent();
    // What the check says of the expressions: empty when they all read.
    QString problems() const;
    // Writes the list into the report; true when it changed.
    bool apply();

private:
    struct Entry {
        QString name;
        QString value;
        bool operator==(const Entry&) const = default;
    };
    QList<Entry> entries() const;
    void check();

    TfrxReport* m_report;
    QTreeWidget* m_tree;
    QLabel* m_status;
    QList<Entry> m_original;
    bool m_filling = false;
    bool m_readOnly = false;
    QPushButton* m_editExpression = nullptr;
};

} // namespace tools
