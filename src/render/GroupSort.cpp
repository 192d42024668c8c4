/*
 * Derives sort keys from a data band's group conditions and sorts the band's rows by them.
 * fieldsFor gives the key field names. sorted reads the whole cursor into memory, sorts the rows
 * and returns them through a RowsCursor that owns them.
 */
#include "GroupSort.h"
#include "RowsCursor.h"

#include "TemplateModel.h"
#include "Value.h"

#include <algorithm>

namespace render {

QStringList GroupSort::fieldsFor(const TemplateBand& band) {
    QStringList out;
    for (const TemplateBand* group : band.groups) {
        const ExprNode* node = group->condition.root();
        if (!node) continue;
        // Only a condition that is a bare field of the band's own data set, matched
        // case-insensitively, counts. removeDuplicates keeps the first occurrence, so the
        // outermost group stays first.
        if (node->kind == ExprNode::Kind::Field &&
            node->table.compare(band.dataSetName, Qt::CaseInsensitive) == 0)
            out << node->name;
    }
    out.removeDuplicates();
    return out;
}

std::unique_ptr<DataCursor> GroupSort::sorted(std::unique_ptr<DataCursor> cursor, const QStringList& fields,
                                              QString* error) {
    const QStringList names = cursor->fieldNames();
    std::vector<int> keys;
    for (const QString& f : fields)
        if (const int i = cursor->indexOf(f); i >= 0) keys.push_back(i);
    std::vector<QVariantList> rows;
    while (cursor->next()) {
        QVariantList row;
        row.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            row << cursor->value(i);
        rows.push_back(std::move(row));
    }
    // error must be non-null here. The source cursor is released when the function returns,
    // whether or not the read fails.
    if (!cursor->errorString().isEmpty()) {
        *error = cursor->errorString();
        return nullptr;
    }
    if (!keys.empty())
        std::stable_sort(rows.begin(), rows.end(), [&keys](const QVariantList& a, const QVariantList& b) {
            for (const int k : keys)
                if (const int c = compareValues(a.at(k), b.at(k)); c != 0) return c < 0;
            return false;
        });
    return std::make_unique<RowsCursor>(names, std::move(rows));
}

} // namespace render
