#pragma once

#include <QString>
#include <optional>

namespace designer {
class DialogService;

// Asks for a report's password when a load needs one. While the designer reloads its own
// state (undo, redo, the return from a preview), the password already given for the
// report is used again instead of asking at every step.
class PasswordPrompt {
public:
    // Installs the prompt as the process-wide password prompt; uninstalls on destruction.
    // Dialogs asks the user; it must outlive the prompt.
    explicit PasswordPrompt(designer::DialogService& Dialogs);
    ~PasswordPrompt();
    PasswordPrompt(const PasswordPrompt&) = delete;
    PasswordPrompt& operator=(const PasswordPrompt&) = delete;

    // The last password given (or set in the report options), used for silent reloads.
    void Remember(const QString& Password) { FKnown = Password; }
    void Forget() { FKnown.reset(); }
    // What is remembered, to put back with Restore when a load is undone.
    std::optional<QString> Known() const { return FKnown; }
    void Restore(std::optional<QString> Known) { FKnown = std::move(Known); }
    // While set, loads use the remembered password instead of asking.
    void SetSilent(bool Value) { FSilent = Value; }

private:
    designer::DialogService& FDialogs;
    std::optional<QString> FKnown;
    bool FSilent = false;
};

} // namespace designer
