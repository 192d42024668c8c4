#pragma once

#include "DesignerPlatform.h"

namespace app {

// No desktop: the designer never opens, nothing is shown, the cursor stays the default.
// For the command-line tool, tests, benchmarks and fuzzing, which report through their own
// channels.
class HeadlessDesignerPlatform : public app::DesignerPlatform {
public:
    void DesignReport(TfrxReport* Report) override;
    void Terminate() override;
    int ScreenCursor() const override;
    void SetScreenCursor(int Cursor) override;
    void ShowException(const QString& Message) override;
    void ShowMessage(const QString& Text) override;
    void ShowTablesEditor(TDesignerTables* Tables, TComponent* Owner) override;
};

} // namespace app
