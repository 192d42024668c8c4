#pragma once

#include <QString>

namespace designer {

// The preview and what it asks for when it closes.
struct PreviewOutcome {
    int request = 0;
    QString object;
    int line = 0;
};

} // namespace designer
