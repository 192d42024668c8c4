#pragma once

#include "ReportHooks.h"

#include <utility>

namespace report {

// Sets the load-error reporter and the password prompt, and puts the previous ones back when
// it goes, also when a load throws.
class ReportHookScope {
public:
    ReportHookScope(TfrxLoadErrorReporter Reporter, TfrxPasswordPrompt Prompt)
        : FReporter(std::exchange(frxLoadErrorReporter(), std::move(Reporter))),
          FPrompt(std::exchange(frxPasswordPrompt(), std::move(Prompt))) {}
    ~ReportHookScope() {
        frxLoadErrorReporter() = std::move(FReporter);
        frxPasswordPrompt() = std::move(FPrompt);
    }
    ReportHookScope(const ReportHookScope&) = delete;
    ReportHookScope& operator=(const ReportHookScope&) = delete;

private:
    TfrxLoadErrorReporter FReporter;
    TfrxPasswordPrompt FPrompt;
};

} // namespace report
