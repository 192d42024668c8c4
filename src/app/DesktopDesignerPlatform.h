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
    void setDesigner(TfrxDesigner* Designer) { m_designer = Designer; }

    void designReport(TfrxReport* Report) override;
    void terminate() override;
    bool terminateRequested() const { return m_terminated; }

    int screenCursor() const override { return m_cursor; }
    void setScreenCursor(int Cursor) override;

    void showException(const QString& Message) override;
    void showMessage(const QString& Text) override;
    void showStatus(const QString& Text) override;
    void showTablesEditor(TDesignerTables* Tables, TComponent* Owner) override;
    report::LoadPrompts* reportPrompts() const override;

    // The designer window while it is open.
    TfrxDesignerForm* designerForm() const;

private:
    designer::DialogService& m_dialogs;
    TfrxDesigner* m_designer = nullptr;
    // The window takes them over, with the password given at start-up.
    std::unique_ptr<designer::DesignerLoadPrompts> m_loadPrompts;
    QPointer<TfrxDesignerForm> m_form;
    int m_cursor = crDefault;
    int m_overrides = 0;
    bool m_terminated = false;
};

} // namespace app
