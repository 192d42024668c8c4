#pragma once

#include "DesignerPlatform.h"

namespace app {

// No desktop: the designer never opens, nothing is shown, the cursor stays the default.
// For the command-line tool, tests, benchmarks and fuzzing, which report through their own
// channels. Prompts: what the report's loads ask (a tool's password file and terminal); may
// be null, and must outlive the platform.
class HeadlessDesignerPlatform : public app::DesignerPlatform {
public:
    explicit HeadlessDesignerPlatform(report::LoadPrompts* Prompts = nullptr) : m_prompts(Prompts) {}
    void designReport(TfrxReport* Report) override;
    void terminate() override;
    int screenCursor() const override;
    void setScreenCursor(int Cursor) override;
    void showException(const QString& Message) override;
    void showMessage(const QString& Text) override;
    void showTablesEditor(TDesignerTables* Tables, TComponent* Owner) override;
    report::LoadPrompts* reportPrompts() const override { return m_prompts; }

private:
    report::LoadPrompts* m_prompts;
};

} // namespace app
