#pragma once

#include "designer/DialogService.h"

namespace designer {

// The dialogs of the desktop: Qt's file dialog, message box and input box.
class DesktopDialogService : public DialogService {
public:
    QString reportFileName(QWidget* parent, bool save, const QString& current,
                           const QString& extension) override;
    int askToSaveChanges(QWidget* parent, const QString& text) override;
    std::optional<QString> reportPassword(QWidget* parent) override;
    // The box captioned "Error" (see LoadErrorBox).
    void showLoadErrors(QWidget* parent, const QStringList& errors) override;
    // Over the window the user works in.
    std::optional<QString> databasePassword(const render::DataConnectionConfig& connection,
                                            const QString& serverMessage) override;
    bool approveDatabaseServer(const render::DataConnectionConfig& connection) override;
    // The error box captioned with the application's name.
    void showError(QWidget* parent, const QString& message) override;
};

} // namespace designer
