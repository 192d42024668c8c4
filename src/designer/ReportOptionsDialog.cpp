#include "designer/ReportOptionsDialog.h"

#include "report/Report.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

designer::ReportOptionsDialog::ReportOptionsDialog(TfrxReport* Report, QWidget* Parent)
    : QDialog(Parent), FReport(Report), FCompressed(new QCheckBox(tr("&Compressed (gzip)"), this)),
      FRemovePassword(new QCheckBox(tr("&Remove the password"), this)), FPassword(new QLineEdit(this)),
      FConfirm(new QLineEdit(this)) {
    setWindowTitle(tr("Report Options"));
    setObjectName(QStringLiteral("ReportOptionsDialog"));
    auto* layout = new QVBoxLayout(this);

    auto* storage = new QGroupBox(tr("Storage"), this);
    auto* storageLayout = new QVBoxLayout(storage);
    FCompressed->setChecked(Report->Compressed());
    storageLayout->addWidget(FCompressed);
    layout->addWidget(storage);

    auto* protection = new QGroupBox(tr("Password"), this);
    auto* form = new QFormLayout(protection);
    FPassword->setEchoMode(QLineEdit::Password);
    FConfirm->setEchoMode(QLineEdit::Password);
    auto* state = new QLabel(Report->HasPassword() ? tr("The report is protected by a password.")
                                                   : tr("The report has no password."),
                             protection);
    form->addRow(state);
    form->addRow(tr("New password:"), FPassword);
    form->addRow(tr("Confirm:"), FConfirm);
    FRemovePassword->setEnabled(Report->HasPassword());
    form->addRow(FRemovePassword);
    layout->addWidget(protection);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FOk = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(FPassword, &QLineEdit::textChanged, this, &designer::ReportOptionsDialog::UpdateOk);
    connect(FConfirm, &QLineEdit::textChanged, this, &designer::ReportOptionsDialog::UpdateOk);
    connect(FRemovePassword, &QCheckBox::toggled, this, [this](bool on) {
        FPassword->setEnabled(!on);
        FConfirm->setEnabled(!on);
        UpdateOk();
    });
    UpdateOk();
}

void designer::ReportOptionsDialog::UpdateOk() {
    // A password must be typed twice alike before it is taken.
    FOk->setEnabled(FRemovePassword->isChecked() || FPassword->text() == FConfirm->text());
}

QString designer::ReportOptionsDialog::NewPassword() const {
    return FRemovePassword->isChecked() ? QString() : FPassword->text();
}

bool designer::ReportOptionsDialog::Apply() {
    bool changed = false;
    if (FCompressed->isChecked() != FReport->Compressed()) {
        FReport->SetCompressed(FCompressed->isChecked());
        changed = true;
    }
    if (FRemovePassword->isChecked() && FReport->HasPassword()) {
        FReport->SetPassword(QString());
        changed = true;
    } else if (!FRemovePassword->isChecked() && !FPassword->text().isEmpty() &&
               FPassword->text() == FConfirm->text()) {
        FReport->SetPassword(FPassword->text());
        changed = true;
    }
    return changed;
}
