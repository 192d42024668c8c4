#pragma once

#include "DataProvider.h"

#include <QStringList>
#include <memory>

namespace render {

struct TemplateBand;

// Sorting a data band's rows by its groups, so that unsorted data still gives one group
// per value instead of a new group at every change.
class GroupSort {
public:
    // The fields of the band's own table that its group conditions name, outermost group
    // first. Only conditions that are a field alone count: others leave the order as it is.
    static QStringList fieldsFor(const TemplateBand& band);
    // The cursor's rows, read at once and stably sorted by the fields (those the table lacks
    // are skipped). Null with *error set when reading fails.
    static std::unique_ptr<DataCursor> sorted(std::unique_ptr<DataCursor> cursor, const QStringList& fields,
                                              QString* error);
};

} // namespace render
