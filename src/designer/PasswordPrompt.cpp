/*
 * Installs a process-wide report password prompt that reuses the remembered password during silent
 * reloads.
 */
#include "designer/PasswordPrompt.h"

#include "designer/DialogService.h"
#include "report/ReportHooks.h"

#include <QApplication>

designer::PasswordPrompt::PasswordPrompt(designer::DialogService& Dialogs) : FDialogs(Dialogs) {
    frxPasswordPrompt() = [this](TfrxReport&) -> std::optional<QString> {
        // If the dialog returns no value, the remembered password stays as it was, and no value is
        // returned to the loader.
        if (FSilent && FKnown) return FKnown;
        std::optional<QString> given = FDialogs.reportPassword(QApplication::activeWindow());
        if (given) FKnown = given;
        return given;
    };
}

designer::PasswordPrompt::~PasswordPrompt() {
    frxPasswordPrompt() = nullptr;
}
