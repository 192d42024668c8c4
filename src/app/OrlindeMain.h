#pragma once

#include <QStringList>

// The program: the hidden main form, the data module's designer run on the report named by
// the first argument, and the end. Needs a QApplication. Returns the exit status: 0 after
// the designer run, 1 when a failure escaped the data module's start (it has been shown).
// Platform: the desktop to run on, with the dialogs it asks the user through; null for the
// ordinary one with the desktop's own dialogs.
namespace app {
class DesktopDesignerPlatform;
} // namespace app
int OrlindeMain(const QStringList& Arguments, app::DesktopDesignerPlatform* Platform = nullptr);
