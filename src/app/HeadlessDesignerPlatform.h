#pragma once

#include "DesignerPlatform.h"

namespace app {

// No desktop: the designer never opens, nothing is shown, the cursor stays the default.
// For the command-line tool, tests, benchmarks and fuzzing, which report through their own
// channels. Prompts: what the report's loads ask (a tool's password file and terminal); may
// be null, and must outlive the platform.
class HeadlessDesignerPlatform : public app::DesignerPlatform {
public:
    explicit HeadlessDesignerPlatform(report::LoadPrompts* Prompts = nullptr) : FPrompts(Prompts) {}
    void DesignReport(TfrxReport* Report) override;
    void Terminate() override;
    int ScreenCursor() const override;
    void SetScreenCursor(int Cursor) override;
    void ShowException(const QString& Message) override;
    void ShowMessage(const QString& Text) override;
    void ShowTablesEditor(TDesignerTables* Tables, TComponent* Owner) override;
    report::LoadPrompts* ReportPrompts() const override { return FPrompts; }

private:
    report::LoadPrompts* FPrompts;
};

} // namespace app
