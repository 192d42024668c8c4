#pragma once

#include <QByteArray>

namespace report {

// How a template's bytes were laid out around its elements.
struct Fr3Layout {
    QByteArray Prolog;         // declaration and whitespace before the root
    QByteArray Epilog = "\n";  // whatever follows the root's end tag
    QByteArray LineEnd = "\n"; // for lines we write ourselves
    int Indent = 2;            // spaces per level for elements we write ourselves
};

} // namespace report
