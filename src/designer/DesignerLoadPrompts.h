#pragma once

#include "report/LoadPrompts.h"

#include <QString>
#include <optional>

namespace designer {
class DialogService;

// What the designer's report loads ask, through its dialogs: the password, and the box that
// tells about errors. While the designer reloads its own state (undo, redo, the return from a
// preview), the password already given for the report is used again instead of asking at
// every step.
class DesignerLoadPrompts : public report::LoadPrompts {
public:
    // Dialogs asks the user; it must outlive the prompts.
    explicit DesignerLoadPrompts(designer::DialogService& dialogs) : m_dialogs(dialogs) {}

    std::optional<QString> reportPassword(TfrxReport& report) override;
    void showLoadErrors(TfrxReport& report, const QStringList& errors) override;

    // The last password given (or set in the report options), used for silent reloads.
    void remember(const QString& password) { m_known = password; }
    void forget() { m_known.reset(); }
    // What is remembered, to put back with restore() when a load is undone.
    std::optional<QString> known() const { return m_known; }
    void restore(std::optional<QString> known) { m_known = std::move(known); }
    // While set, loads use the remembered password instead of asking.
    void setSilent(bool silent) { m_silent = silent; }

private:
    designer::DialogService& m_dialogs;
    std::optional<QString> m_known;
    bool m_silent = false;
};

} // namespace designer
