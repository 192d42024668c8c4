#include "OrlindeMain.h"

#include "DesignerDM.h"
#include "DesktopDesignerPlatform.h"
#include "HiddenMainFormUnit.h"
#include "MainDesignerShow.h"
#include "designer/DesktopDialogService.h"
#include "designer/preview/PreviewRenderJob.h"
#include "ui/DefaultErrorDisplay.h"

#include <QApplication>
#include <exception>
#include <optional>

int OrlindeMain(const QStringList& Arguments, app::DesktopDesignerPlatform* Platform) {
    QApplication::setApplicationName(QStringLiteral("Orlinde"));
    // The program ends when the designer run ends, not when some window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    THiddenMainForm hiddenMainForm; // the main form; never shown

    designer::DesktopDialogService desktopDialogs;
    std::optional<app::DesktopDesignerPlatform> ownPlatform;
    if (!Platform) ownPlatform.emplace(desktopDialogs);
    app::DesktopDesignerPlatform& platform = Platform ? *Platform : *ownPlatform;
    TDesignerDM dm(&platform, Arguments);
    platform.setDesigner(dm.MainDesigner);
    dm.MainDesigner->OnShow = [&dm](void* Sender) { MainDesignerShow(dm, Sender); };
    // A preview's render that outlived its window (a long query) is cancelled and given a
    // little time to end before the program tears down what it may still use.
    struct StopRenders {
        ~StopRenders() { PreviewRenderJob::stopAll(std::chrono::seconds(5)); }
    } stopRenders;
    try {
        dm.DataModuleCreate();
    } catch (const std::exception& error) {
        // The designer did not run: say why and end with a failure status.
        if (const std::optional<QString> message = defaultErrorMessage(error))
            platform.showException(*message);
        return 1;
    }
    // Termination was requested at the end of the run: the loop ends at once.
    if (platform.terminateRequested())
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return QApplication::exec();
}
