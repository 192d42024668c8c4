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

    QCheckBox* CompressedBox() const { return FCompressed; }
    QLineEdit* PasswordEdit() const { return FPassword; }
    QLineEdit* ConfirmEdit() const { return FConfirm; }

    // Writes the settings into the report; returns whether anything changed. A password
    // left empty keeps the report's current protection; "Remove password" clears it.
    bool Apply();
    // The new password, when one was entered.
    QString NewPassword() const;

private:
    void UpdateOk();

    TfrxReport* FReport;
    QCheckBox* FCompressed;
    QCheckBox* FRemovePassword;
    QLineEdit* FPassword;
    QLineEdit* FConfirm;
    class QPushButton* FOk = nullptr;
};

} // namespace designer
