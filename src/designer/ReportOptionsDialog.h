#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class TfrxReport;

namespace designer {

// Report > Options: how the report is stored (compressed, protected by a password).
class ReportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportOptionsDialog(TfrxReport* Report, QWidget* Parent = nullptr);

    QCheckBox* compressedBox() const { return m_compressed; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* confirmEdit() const { return m_confirm; }

    // Writes the settings into the report; returns whether anything changed. A password
    // left empty keeps the report's current protection; "Remove password" clears it.
    bool apply();
    // The new password, when one was entered.
    QString newPassword() const;

private:
    void updateOk();

    TfrxReport* m_report;
    QCheckBox* m_compressed;
    QCheckBox* m_removePassword;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    class QPushButton* FOk = nullptr;
};

} // namespace designer
