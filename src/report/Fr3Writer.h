#pragma once

#include "Fr3Reader.h"
#include "ReportComponent.h"

#include <QByteArray>

// How changed values are encoded: memo text and other strings may each be in the ANSI
// code page (when every character fits) or UTF-8. An object whose Font.Charset names a
// code page has its values in that one; CodePage is for the others.
struct TFr3Encoding {
    bool AnsiStrings = false;
    bool AnsiMemos = false;
    int CodePage = 1250;
};

// Writes objects back as template XML: one element per line in the file's own layout.
// An object that was not changed is written from the bytes it was read from; a changed
// one gets a new start tag, with unchanged values still copied byte for byte. Omit, when
// given, is left out with its children.
class TFr3Writer {
public:
    static QByteArray Write(const TfrxComponent& Root, const TFr3Layout& Layout, const TFr3Encoding& Encoding,
                            bool SaveChildren = true, const TfrxComponent* Omit = nullptr);

private:
    static void WriteStartTag(QByteArray& Out, const TfrxComponent& C, bool SelfClosing,
                              const TFr3Encoding& Encoding);
};
