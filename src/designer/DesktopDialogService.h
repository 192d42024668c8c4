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
};

} // namespace designer
