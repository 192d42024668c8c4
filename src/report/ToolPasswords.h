#pragma once

#include "ReportHooks.h"

#include <QString>
#include <optional>
#include <utility>

// What the command-line tools share for protected reports: passwords from a file or the
// terminal (never from the command line), and the process-wide report hooks set for a run.

// The first line of the file, without its line end; nothing with *Error set when unreadable.
std::optional<QString> ReadPasswordFile(const QString& Path, QString* Error);

// Reads a password from the controlling terminal without echo, after showing Prompt;
// nothing without a terminal.
std::optional<QString> AskPasswordOnTerminal(const QString& Prompt);

// Sets the load-error reporter and the password prompt, and puts the previous ones back when
// it goes, also when a load throws.
class TReportHookScope {
public:
    TReportHookScope(TfrxLoadErrorReporter Reporter, TfrxPasswordPrompt Prompt)
        : FReporter(std::exchange(frxLoadErrorReporter(), std::move(Reporter))),
          FPrompt(std::exchange(frxPasswordPrompt(), std::move(Prompt))) {}
    ~TReportHookScope() {
        frxLoadErrorReporter() = std::move(FReporter);
        frxPasswordPrompt() = std::move(FPrompt);
    }
    TReportHookScope(const TReportHookScope&) = delete;
    TReportHookScope& operator=(const TReportHookScope&) = delete;

private:
    TfrxLoadErrorReporter FReporter;
    TfrxPasswordPrompt FPrompt;
};
