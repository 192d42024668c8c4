/*
 * Edits the report's compression and password. The OK button stays disabled until the two password
 * fields match or removal is chosen. apply writes the settings only where they differ from the
 * report, and reports whether anything changed.
 */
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
    : QDialog(Parent), m_report(Report), m_compressed(new QCheckBox(tr("&Compressed (gzip)"), this)),
      m_removePassword(new QCheckBox(tr("&Remove the password"), this)), m_password(new QLineEdit(this)),
      m_confirm(new QLineEdit(this)) {
    setWindowTitle(tr("Report Options"));
    setObjectName(QStringLiteral("ReportOptionsDialog"));
    auto* layout = new QVBoxLayout(this);

    auto* storage = new QGroupBox(tr("Storage"), this);
    auto* storageLayout = new QVBoxLayout(storage);
    m_compressed->setChecked(Report->Compressed());
    storageLayout->addWidget(m_compressed);
    layout->addWidget(storage);

    auto* protection = new QGroupBox(tr("Password"), this);
    auto* form = new QFormLayout(protection);
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm->setEchoMode(QLineEdit::Password);
    auto* state = new QLabel(Report->HasPassword() ? tr("The report is protected by a password.")
                                                   : tr("The report has no password."),
                             protection);
    form->addRow(state);
    form->addRow(tr("New password:"), m_password);
    form->addRow(tr("Confirm:"), m_confirm);
    // Removal can only be chosen when the report has a password.
    m_removePassword->setEnabled(Report->HasPassword());
    form->addRow(m_removePassword);
    layout->addWidget(protection);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FOk = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_password, &QLineEdit::textChanged, this, &designer::ReportOptionsDialog::updateOk);
    connect(m_confirm, &QLineEdit::textChanged, this, &designer::ReportOptionsDialog::updateOk);
    // Choosing removal disables both password fields, and OK is rechecked.
    connect(m_removePassword, &QCheckBox::toggled, this, [this](bool on) {
        m_password->setEnabled(!on);
        m_confirm->setEnabled(!on);
        updateOk();
    });
    updateOk();
}

// Two empty fields also match, so OK is enabled when nothing is typed.
void designer::ReportOptionsDialog::updateOk() {
    // A password must be typed twice alike before it is taken.
    FOk->setEnabled(m_removePassword->isChecked() || m_password->text() == m_confirm->text());
}

QString designer::ReportOptionsDialog::newPassword() const {
    // Returns an empty string when removal is ticked, even if text was typed.
    return m_removePassword->isChecked() ? QString() : m_password->text();
}

bool designer::ReportOptionsDialog::apply() {
    bool changed = false;
    // The report's setting is changed only when the box differs from it.
    if (m_compressed->isChecked() != m_report->Compressed()) {
        m_report->SetCompressed(m_compressed->isChecked());
        changed = true;
    }
    // Removal clears only an existing password.
    if (m_removePassword->isChecked() && m_report->HasPassword()) {
        m_report->SetPassword(QString());
        changed = true;
    } else if (!m_removePassword->isChecked() && !m_password->text().isEmpty() &&
               m_password->text() == m_confirm->text()) {
        // An empty new password leaves the current protection unchanged, and a set is done only
        // when both fields agree.
        m_report->SetPassword(m_password->text());
        changed = true;
    }
    return changed;
}
