#pragma once

#include "RenderWarning.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace render {

// Values are QVariants: null (an invalid or null QVariant), bool, qlonglong, double, QString,
// QDate, QTime or QDateTime. Providers hand out what their source holds; the engine converts.

// The current record of a master band, passed when a detail table is opened. Values are
// looked up by field name without regard to case, first in this record, then in the
// records further up (a subdetail's master's master).
struct MasterRecord {
    QString table;
    QStringList fields;
    QVariantList values;
    const MasterRecord* parent = nullptr;

    // The value of the named field here or further up; nothing when no record has it.
    std::optional<QVariant> value(const QString& field) const;
};

// A table opened for reading, read forward once.
class DataCursor {
public:
    virtual ~DataCursor() = default;
    virtual QStringList fieldNames() const = 0;
    // Moves to the next record (the first call to the first one). False at the end or on a
    // failure; errorString() is empty at a plain end.
    virtual bool next() = 0;
    // A field of the current record by its index in fieldNames(); null out of range.
    virtual QVariant value(int index) const = 0;
    virtual QString errorString() const { return {}; }
    // What the last next() (or the header) could read only in part, such as a field cut at a
    // length limit; cleared by the call. The object is left to the reader to fill in.
    virtual QList<RenderWarning> takeWarnings() { return {}; }

    // The index of a field (without regard to case), or -1.
    int indexOf(const QString& field) const;
};

// Where a report's data comes from: named tables, each opened as often as the engine needs
// (once per master record for a detail table, again for a second pass).
class DataProvider {
public:
    virtual ~DataProvider() = default;

    // The tables this provider serves. Names compare without regard to case.
    virtual QStringList tableNames() const = 0;
    bool hasTable(const QString& table) const;

    // Opens a table at its start. master is the current record of the band the table's band
    // is a detail of, or null: providers filter a detail table by it, binding named query
    // parameters (":KUPAC_ID" from the master's KUPAC_ID) or applying a declared key
    // relation. Values are always bound, never spliced into query text. Null with *error set
    // when the table cannot be read.
    virtual std::unique_ptr<DataCursor> open(const QString& table, const MasterRecord* master,
                                             QString* error) = 0;

    // Opens a table with its rows ordered by the fields, outermost first (rows equal in all of
    // them in the table's own order), when the source orders them itself, as a database does.
    // Null when it does not or cannot: the caller then opens the table and sorts the rows.
    virtual std::unique_ptr<DataCursor> openOrdered(const QString& table, const MasterRecord* master,
                                                    const QStringList& fields) {
        Q_UNUSED(table);
        Q_UNUSED(master);
        Q_UNUSED(fields);
        return nullptr;
    }
};

} // namespace render
