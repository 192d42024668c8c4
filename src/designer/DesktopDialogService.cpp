/*
 * Implements the designer's user prompts with Qt's modal dialogs. Each method opens one dialog,
 * waits in exec or a static helper until the user answers, and turns the answer into the plain
 * value the interface asks for. A cancelled file dialog gives an empty string, a cancelled input
 * box gives nullopt, and a declined approval gives false. The two database prompts take no parent
 * and sit over the application's active window; the others use the caller's parent. No state is
 * kept between calls.
 */
#include "designer/DesktopDialogService.h"

#include "designer/LoadErrorBox.h"
#include "designer/ReportFiles.h"
#include "render/DataConfig.h"
#include "ui/DefaultErrorDisplay.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <memory>

namespace designer {

QString DesktopDialogService::reportFileName(QWidget* parent, bool save, const QString& current,
                                             const QString& extension) {
    // The unique_ptr deletes the dialog on every return path, including the cancel path below.
    std::unique_ptr<QFileDialog> dialog(createReportFileDialog(parent, save, extension));
    // Preselects the current path so the dialog starts from it; an empty current leaves the
    // dialog's own starting point.
    if (!current.isEmpty()) dialog->selectFile(current);
    // A rejected dialog and an accepted one with no selected file both give the empty string that
    // callers read as a cancel.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().first();
}

int DesktopDialogService::askToSaveChanges(QWidget* parent, const QString& text) {
    // Save is the default button, so Enter keeps the changes. The result is the QMessageBox button
    // code, which callers compare with Save, Discard or Cancel.
    return QMessageBox::warning(parent, QApplication::applicationName(), text,
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                QMessageBox::Save);
}

std::optional<QString> DesktopDialogService::reportPassword(QWidget* parent) {
    bool ok = false;
    const QString text = QInputDialog::getText(
        parent, QStringLiteral("Password"), QStringLiteral("This report is protected. Enter its password:"),
        QLineEdit::Password, QString(), &ok);
    // Cancel gives nullopt, while OK on an empty field gives an empty password, so callers can
    // tell the two apart.
    if (!ok) return std::nullopt;
    return text;
}

void DesktopDialogService::showLoadErrors(QWidget* parent, const QStringList& errors) {
    std::unique_ptr<QMessageBox> box(CreateLoadErrorBox(parent, errors));
    box->exec();
}

std::optional<QString> DesktopDialogService::databasePassword(const render::DataConnectionConfig& connection,
                                                              const QString& serverMessage) {
    const render::DataConnectionConfig& c = connection;
    // Builds user@host/database for the prompt. For example, an empty user, an empty host and
    // database "sales" give "<login>@localhost/sales", where the login is read from USER and is
    // empty when that variable is unset.
    const QString where = QStringLiteral("%1@%2/%3")
                              .arg(c.user.isEmpty() ? qEnvironmentVariable("USER") : c.user,
                                   c.host.isEmpty() ? QStringLiteral("localhost") : c.host, c.database);
    bool ok = false;
    // The active window is the parent because this call receives no widget. The text quotes the
    // server's own message after the address.
    const QString password = QInputDialog::getText(
        QApplication::activeWindow(), QApplication::translate("DesktopDialogService", "Database Password"),
        QApplication::translate("DesktopDialogService",
                                "The server %1 asks for a password:\n%2\n\nIt is kept for this session only.")
            .arg(where, serverMessage),
        QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return password;
}

bool DesktopDialogService::approveDatabaseServer(const render::DataConnectionConfig& connection) {
    // The server is named by the key render::DataTrust::hostKey forms from the connection's host
    // and port.
    const QString server = render::DataTrust::hostKey(connection.host, connection.port);
    // No is the default button, so pressing Enter declines; any answer but Yes gives false.
    return QMessageBox::question(
               QApplication::activeWindow(),
               QApplication::translate("DesktopDialogService", "Approve Database Server"),
               QApplication::translate(
                   "DesktopDialogService",
                   "The report's data configuration connects to the PostgreSQL server %1, which "
                   "you have not approved, and the server asks for a password.\n\nSend it your "
                   "password from PGPASSWORD or ~/.pgpass? Only approve a server you know; the "
                   "answer is kept in your settings on this computer.")
                   .arg(server),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void DesktopDialogService::showError(QWidget* parent, const QString& message) {
    showDefaultErrorBox(parent, message);
}

} // namespace designer
