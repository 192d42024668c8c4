/*
 * Holds the process-wide FR2 load events and the ANSI code page setting in function-local statics,
 * created on first use.
 */
#include "ReportHooks.h"

#include "text/CodePage.h"

namespace {
int& ansiCodePage() {
    static int codePage = text::kDefaultAnsiCodePage;
    return codePage;
}
} // namespace

TfrxFR2Events& frxFR2Events() {
    static TfrxFR2Events events;
    return events;
}

int frxAnsiCodePage() {
    return ansiCodePage();
}

// An unsupported code page is ignored, and the previous setting is kept.
void frxSetAnsiCodePage(int CodePage) {
    if (text::isSupportedCodePage(CodePage)) ansiCodePage() = CodePage;
}
