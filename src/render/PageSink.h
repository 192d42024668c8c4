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

// Keeps every page: for tests and for a preview of modest length.
class CollectingSink : public PageSink {
public:
    bool addPage(PreparedPage&& page) override {
        pages.push_back(std::move(page));
        return true;
    }
    std::vector<PreparedPage> pages;
};

} // namespace render
