#pragma once

#include "PageSink.h"

#include <vector>

namespace render {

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
