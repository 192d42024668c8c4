#pragma once

#include <QString>
#include <QStringList>

class QSqlDriver;

namespace render {

// Ordering a table's rows in the database (for a report's groups) without touching the
// statement that reads them: the statement is wrapped as a subquery and ordered outside it.
// Field names come from the template, so they are used only as the result's own column names,
// quoted by the driver; rows equal in every field keep the statement's order.
class SqlOrder {
public:
    // A statement that gives the columns of the reading statement and no rows.
    static QString columnsProbe(const QString& statement);
    // The reading statement ordered by the fields, with one column more at the end (the row's
    // place in the statement's order, to leave out when reading); empty when some field is not
    // exactly one column of the result, or its name cannot be quoted plainly.
    static QString ordered(const QString& statement, const QStringList& fields, const QStringList& columns,
                           const QSqlDriver& driver);

private:
    static QString subquery(const QString& statement);
};

} // namespace render
