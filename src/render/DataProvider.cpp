/*
 * Shared lookups for the data interfaces: a field value up a master chain, a field index in a
 * cursor, and table membership, each compared without regard to case.
 */
#include "DataProvider.h"

namespace render {

// The nearest record that has the field wins, even when its values list is too short and it gives
// null.
std::optional<QVariant> MasterRecord::value(const QString& field) const {
    for (const MasterRecord* r = this; r; r = r->parent) {
        for (qsizetype i = 0; i < r->fields.size(); ++i)
            if (r->fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
                return i < r->values.size() ? r->values.at(i) : QVariant();
    }
    return std::nullopt;
}

int DataCursor::indexOf(const QString& field) const {
    const QStringList names = fieldNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names.at(i).compare(field, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// tableNames() is asked again on every call.
bool DataProvider::hasTable(const QString& table) const {
    for (const QString& t : tableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace render
