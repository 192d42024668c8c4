#include "DatabasePasswordPrompt.h"

#include "render/PostgresDataProvider.h"

#include <QApplication>
#include <QInputDialog>

void installDatabasePasswordPrompt() {
    if (render::postgresPasswordPrompt()) return; // set already (or by a test)
    render::postgresPasswordPrompt() = [](const render::DataConnectionConfig& c,
                                          const QString& serverMessage) -> std::optional<QString> {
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
        if (!ok) return std::nullopt;
        return password;
    };
}
