#include "designer/DesktopDialogService.h"

#include "designer/ReportFiles.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <memory>

namespace designer {

QString DesktopDialogService::reportFileName(QWidget* parent, bool save, const QString& current,
                                             const QString& extension) {
    std::unique_ptr<QFileDialog> dialog(createReportFileDialog(parent, save, extension));
    if (!current.isEmpty()) dialog->selectFile(current);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().first();
}

int DesktopDialogService::askToSaveChanges(QWidget* parent, const QString& text) {
    return QMessageBox::warning(parent, QCoreApplication::applicationName(), text,
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                QMessageBox::Save);
}

std::optional<QString> DesktopDialogService::reportPassword(QWidget* parent) {
    bool ok = false;
    const QString text = QInputDialog::getText(
        parent, QStringLiteral("Password"), QStringLiteral("This report is protected. Enter its password:"),
        QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return text;
}

} // namespace designer
