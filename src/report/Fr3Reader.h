#pragma once

#include "ReportComponent.h"

#include <QByteArray>
#include <QString>
#include <memory>

// How a template's bytes were laid out around its elements.
struct TFr3Layout {
    QByteArray Prolog;         // declaration and whitespace before the root
    QByteArray Epilog = "\n";  // whatever follows the root's end tag
    QByteArray LineEnd = "\n"; // for lines we write ourselves
    int Indent = 2;            // spaces per level for elements we write ourselves
};

// Reads the XML of a template into objects. The tolerant part is in what values may hold
// (any bytes, the declaration's encoding is not trusted); the structure must be sound:
// one root, matched tags, quoted attributes, nothing but whitespace between elements.
// Attribute bytes point into Bytes, which every object keeps a share of. No recursion:
// nesting depth costs heap, not stack.
class TFr3Reader {
public:
    // Null with *Error set when the bytes are not a sound template.
    static std::unique_ptr<TfrxComponent> Read(const QByteArray& Bytes, TFr3Layout& Layout, QString* Error);

private:
    class Parser;
};
