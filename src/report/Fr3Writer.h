#pragma once

#include "Fr3Encoding.h"
#include "Fr3Reader.h"
#include "ReportComponent.h"

#include <QByteArray>

namespace report {

// Writes objects back as template XML: one element per line in the file's own layout.
// An object that was not changed is written from the bytes it was read from; a changed
// one gets a new start tag, with unchanged values still copied byte for byte. Omit, when
// given, is left out with its children.
class Fr3Writer {
public:
    static QByteArray write(const TfrxComponent& Root, const report::Fr3Layout& Layout,
                            const report::Fr3Encoding& Encoding, bool SaveChildren = true,
                            const TfrxComponent* Omit = nullptr);

private:
    static void writeStartTag(QByteArray& Out, const TfrxComponent& C, bool SelfClosing,
                              const report::Fr3Encoding& Encoding);
};

} // namespace report
