#include "SqlOrder.h"

#include <QSqlDriver>

namespace render {

QString SqlOrder::subquery(const QString& statement) {
    // A closing ';' ends the statement, not the subquery; the line breaks keep a comment at
    // either end from swallowing the brackets.
    QString text = statement.trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    return QStringLiteral("(\n%1\n)").arg(text);
}

QString SqlOrder::columnsProbe(const QString& statement) {
    return QStringLiteral("SELECT * FROM %1 AS q WHERE 1 = 0").arg(subquery(statement));
}

QString SqlOrder::ordered(const QString& statement, const QStringList& fields, const QStringList& columns,
                          const QSqlDriver& driver) {
    if (fields.isEmpty()) return {};
    QStringList keys;
    for (const QString& field : fields) {
        QString column;
        for (const QString& c : columns) {
            if (c.compare(field, Qt::CaseInsensitive) != 0) continue;
            if (!column.isNull()) return {}; // two columns answer to the name
            column = c;
        }
        // The drivers read a dot as a table's and quotes as already quoted.
        if (column.isEmpty() || column.contains(u'.') || column.contains(u'"')) return {};
        keys << driver.escapeIdentifier(column, QSqlDriver::FieldName);
    }
    QString row = QStringLiteral("orlinde_row");
    while (columns.contains(row, Qt::CaseInsensitive))
        row += u'_';
    const QString rowKey = driver.escapeIdentifier(row, QSqlDriver::FieldName);
    return QStringLiteral(
               "SELECT * FROM (SELECT q.*, ROW_NUMBER() OVER () AS %1 FROM %2 AS q) AS r ORDER BY %3, %1")
        .arg(rowKey, subquery(statement), keys.join(QStringLiteral(", ")));
}

} // namespace render
