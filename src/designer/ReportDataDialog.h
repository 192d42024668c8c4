#pragma once

#include <QDialog>

class QListWidget;
class TfrxReport;

namespace designer {

// Report > Data: every enabled dataset of the process with a check box; the ticked ones
// make up the report's data-set list.
class ReportDataDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportDataDialog(TfrxReport* Report, QWidget* Parent = nullptr);

    QListWidget* list() const { return m_list; }
    // Adds the newly ticked datasets to the report's list and removes the unticked ones.
    // Returns whether the list changed.
    bool apply();

private:
    TfrxReport* m_report;
    QListWidget* m_list;
};

} // namespace designer
