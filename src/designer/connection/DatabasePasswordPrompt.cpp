/*
 * Installs two process-wide hooks in the PostgreSQL data provider, and each one only if it is not
 * set already. The first asks the user whether a server not yet approved may receive the password
 * from the client's own settings. The second asks for a password that the server requests. Both
 * show a modal dialog over the active window.
 */
#include "DatabasePasswordPrompt.h"

#include "render/PostgresDataProvider.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

void installDatabasePasswordPrompt() {
    // An approval hook that is already set is kept. The answer is yes only when the user picks
    // Yes; No is the default button.
    if (!render::postgresHostApproval())
        render::postgresHostApproval() = [](const render::DataConnectionConfig& c) {
            const QString server = render::DataTrust::hostKey(c.host, c.port);
            return QMessageBox::question(
                       QApplication::activeWindow(),
                       QApplication::translate("DatabasePasswordPrompt", "Approve Database Server"),
                       QApplication::translate(
                           "DatabasePasswordPrompt",
                           "The report's data configuration connects to the PostgreSQL server %1, which "
                           "you have not approved, and the server asks for a password.\n\nSend it your "
                           "password from PGPASSWORD or ~/.pgpass? Only approve a server you know; the "
                           "answer is kept in your settings on this computer.")
                           .arg(server),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
        };
    if (render::postgresPasswordPrompt()) return; // set already (or by a test)
    render::postgresPasswordPrompt() = [](const render::DataConnectionConfig& c,
                                          const QString& serverMessage) -> std::optional<QString> {
        // The text names the login as user@host/database. An empty user shows the USER environment
        // variable and an empty host shows localhost, so user "" with host "" and database "sales"
        // reads as that login name @localhost/sales.
        const QString where = QStringLiteral("%1@%2/%3")
                                  .arg(c.user.isEmpty() ? qEnvironmentVariable("USER") : c.user,
                                       c.host.isEmpty() ? QStringLiteral("localhost") : c.host, c.database);
        bool ok = false;
        const QString password = QInputDialog::getText(
            QApplication::activeWindow(),
            QApplication::translate("DatabasePasswordPrompt", "Database Password"),
            QApplication::translate(
                "DatabasePasswordPrompt",
                "The server %1 asks for a password:\n%2\n\nIt is kept for this session only.")
                .arg(where, serverMessage),
            QLineEdit::Password, QString(), &ok);
        // Cancel gives no value at all, while accepting an empty field returns an empty string.
        if (!ok) return std::nullopt;
        return password;
    };
}
