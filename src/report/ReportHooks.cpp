#include "ReportHooks.h"

#include "text/CodePage.h"

namespace {
int& ansiCodePage() {
    static int codePage = kDefaultAnsiCodePage;
    return codePage;
}
} // namespace

TfrxFR2Events& frxFR2Events() {
    static TfrxFR2Events events;
    return events;
}

TfrxLoadErrorReporter& frxLoadErrorReporter() {
    static TfrxLoadErrorReporter reporter;
    return reporter;
}

TfrxPasswordPrompt& frxPasswordPrompt() {
    static TfrxPasswordPrompt prompt;
    return prompt;
}

int frxAnsiCodePage() {
    return ansiCodePage();
}

void frxSetAnsiCodePage(int CodePage) {
    if (isSupportedCodePage(CodePage)) ansiCodePage() = CodePage;
}
