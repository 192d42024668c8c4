#pragma once

#include "PreparedPage.h"

#include <QString>
#include <vector>

namespace render {

struct DocumentInfo {
    QString title;      // the report's name, or its file's base name
    int totalPages = 0; // pages the run will send
};

// Where finished pages go, one at a time and in order, so that a long report never has to
// be held whole.
class PageSink {
public:
    virtual ~PageSink() = default;
    // Before the first page. False stops the run; errorString() says why.
    virtual bool begin(const DocumentInfo& info) {
        (void)info;
        return true;
    }
    // One finished page. False stops the run; errorString() says why.
    virtual bool addPage(PreparedPage&& page) = 0;
    // After the last page of a run that was not stopped.
    virtual bool finish() { return true; }
    virtual QString errorString() const { return {}; }
};

} // namespace render
