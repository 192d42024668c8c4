#pragma once

#include "DesignerPlatform.h"

#include <QPointer>
#include <memory>

class TfrxDesigner;
class TfrxDesignerForm;
namespace designer {
class DesignerLoadPrompts;
class DialogService;
} // namespace designer

namespace app {

// The data module's window on the desktop: the designer window, message boxes, the
// busy cursor, the table editor.
class DesktopDesignerPlatform : public app::DesignerPlatform {
public:
    // Dialogs asks the user, here and in the designer window; it must outlive the platform.
    // The report's loads ask through it from the start, so that a protected report opened
    // before the designer window exists (the one named on the command line) asks as File >
    // Open does.
    explicit DesktopDesignerPlatform(designer::DialogService& Dialogs);
    ~DesktopDesignerPlatform() override;

    // The designer component whose defaults and show event the designer window uses.
    void SetDesigner(TfrxDesigner* Designer) { FDesigner = Designer; }

    void DesignReport(TfrxReport* Report) override;
    void Terminate() override;
    bool TerminateRequested() const { return FTerminated; }

    int ScreenCursor() const override { return FCursor; }
    void SetScreenCursor(int Cursor) override;

    void ShowException(const QString& Message) override;
    void ShowMessage(const QString& Text) override;
    void ShowStatus(const QString& Text) override;
    void ShowTablesEditor(TDesignerTables* Tables, TComponent* Owner) override;
    report::LoadPrompts* ReportPrompts() const override;

    // The designer window while it is open.
    TfrxDesignerForm* Form() const;

private:
    designer::DialogService& FDialogs;
    TfrxDesigner* FDesigner = nullptr;
    // The window takes them over, with the password given at start-up.
    std::unique_ptr<designer::DesignerLoadPrompts> FLoadPrompts;
    QPointer<TfrxDesignerForm> FForm;
    int FCursor = crDefault;
    int FOverrides = 0;
    bool FTerminated = false;
};

} // namespace app
