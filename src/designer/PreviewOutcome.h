#pragma once

#include <QString>

namespace designer {

// The preview and what it asks for when it closes.
struct PreviewOutcome {
    int Request = 0;
    QString Object;
    int Line = 0;
};

} // namespace designer
