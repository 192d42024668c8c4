#pragma once

#include <QCoreApplication>
#include <QVariantMap>
#include <QWidget>

class QPushButton;
class QTableWidget;

namespace connection {

// The report parameters of a data configuration ("variables": name = value) as a table
// to edit, with rows to add and remove. Values are text as typed; a value left as it was
// read keeps its kind (number, true/false).
class ReportParametersEditor : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(ReportParametersEditor)
public:
    explicit ReportParametersEditor(QWidget* parent = nullptr);

    void setValues(const QVariantMap& values);
    // Rows with a name; a name given twice keeps its last value (see problem()).
    QVariantMap values() const;
    // Why the table cannot be saved (a name given twice), or empty.
    QString problem() const;

    QTableWidget* table() const { return m_table; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }

    // Adds an empty row and starts editing its name.
    void addRow();
    // Removes the selected rows.
    void removeSelectedRows();

private:
    QTableWidget* m_table;
    QPushButton* m_add;
    QPushButton* m_remove;
};

} // namespace connection
