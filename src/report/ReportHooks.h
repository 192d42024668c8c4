#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>

class TfrxReport;

// The process-wide load event: raised by every load with the plain report bytes, before
// anything is read. Returning true means the handler has loaded the report itself; false
// lets the report clear itself and read from the stream's current position. An exception
// from the handler ends the load with its message in the report's error list.
class TfrxFR2Events {
public:
    std::function<bool(TfrxReport* Sender, QIODevice& Stream)> OnLoad;
    // Extra entries for the designer's Open dialog.
    QString Filter;
};
TfrxFR2Events& frxFR2Events();

// The text the designer's error box starts with.
inline constexpr char16_t kLoadErrorsHeading[] = u"The following error(s) have occured:";

// The ANSI code page that bytes which are not UTF-8 are read in, and that changed
// non-memo strings of ANSI-style files are written in. Default 1250.
int frxAnsiCodePage();
void frxSetAnsiCodePage(int CodePage);
