#pragma once

#include "DesignerPlatform.h"

#include <QPointer>

class TfrxDesigner;
class TfrxDesignerForm;

// The data module's window on the desktop: the designer window, message boxes, the
// busy cursor, the table editor.
class TDesktopDesignerPlatform : public IDesignerPlatform {
public:
    TDesktopDesignerPlatform() = default;
    ~TDesktopDesignerPlatform() override;

    // The designer component whose defaults and show event the designer window uses.
    void SetDesigner(TfrxDesigner* Designer) { FDesigner = Designer; }

    void DesignReport(TfrxReport* Report) override;
    void Terminate() override;
    bool TerminateRequested() const { return FTerminated; }

    int ScreenCursor() const override { return FCursor; }
    void SetScreenCursor(int Cursor) override;

    void ShowException(const QString& Message) override;
    void ShowMessage(const QString& Text) override;
    void ShowTablesEditor(TDesignerTables* Tables, TComponent* Owner) override;

    // The designer window while it is open.
    TfrxDesignerForm* Form() const;

private:
    TfrxDesigner* FDesigner = nullptr;
    QPointer<TfrxDesignerForm> FForm;
    int FCursor = crDefault;
    int FOverrides = 0;
    bool FTerminated = false;
};
