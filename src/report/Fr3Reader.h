#pragma once

#include "Fr3Layout.h"
#include "ReportComponent.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace report {

// Reads the XML of a template into objects. The tolerant part is in what values may hold
// (any bytes, the declaration's encoding is not trusted); the structure must be sound:
// one root, matched tags, quoted attributes, nothing but whitespace between elements.
// Attribute bytes point into Bytes, which every object keeps a share of. No recursion:
// nesting depth costs heap, not stack.
class Fr3Reader {
public:
    // Null with *Error set when the bytes are not a sound template.
    static std::unique_ptr<TfrxComponent> read(const QByteArray& Bytes, report::Fr3Layout& Layout,
                                               QString* Error);

private:
    class Parser;
};

} // namespace report
