#pragma once

#include <QByteArray>

namespace report {

// How a template's bytes were laid out around its elements.
struct Fr3Layout {
    QByteArray prolog;         // declaration and whitespace before the root
    QByteArray epilog = "\n";  // whatever follows the root's end tag
    QByteArray lineEnd = "\n"; // for lines we write ourselves
    int indent = 2;            // spaces per level for elements we write ourselves
};

} // namespace report
