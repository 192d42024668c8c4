#pragma once

#include "render/DataConfig.h"
#include "render/DataProvider.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

// Tables ordered by the database for a report's groups, the same over SQLite and PostgreSQL:
// orders (id, region, city, amount), inserted unsorted.
namespace orderedtables {

inline const char* createSql() {
    return "CREATE TABLE orders (id INTEGER, region TEXT, city TEXT, amount INTEGER);\n"
           "INSERT INTO orders VALUES (1, 'B', 'b2', 10), (2, 'A', 'a1', 20), (3, 'B', 'b1', 30), "
           "(4, 'C', 'c1', 40), (5, 'A', 'a2', 50);\n";
}

inline QList<render::DataTableConfig> tables() {
    return {
        {"Whole", "db", "orders", {}, {}, {}},
        {"ByAmount",
         "db",
         {},
         "SELECT id, region AS \"Region\", amount FROM orders ORDER BY amount DESC;",
         {},
         {}},
        {"Commented", "db", {}, "SELECT * FROM orders -- all of them", {}, {}},
        {"Twice",
         "db",
         {},
         "SELECT o.id, o.region, p.region FROM orders o JOIN orders p ON p.id = o.id",
         {},
         {}},
        {"Above", "db", {}, "SELECT * FROM orders WHERE amount > :MIN", {}, {}},
    };
}

// Which ids come in which order; no cursor where the database cannot order the rows (the
// engine then sorts them itself). SQLite names a subquery's second column of a name apart
// ("region:1"), so the first one orders plainly there.
inline void check(render::DataProvider& data, bool renamesDuplicates) {
    const render::MasterRecord master{"Limits", {"MIN"}, {15}, nullptr};
    struct Case {
        const char* table;
        QStringList fields;
        bool ordered;
        std::vector<int> ids;
        const render::MasterRecord* master = nullptr;
    } cases[] = {
        // Both fields, outermost first.
        {"Whole", {"region", "city"}, true, {2, 5, 3, 1, 4}},
        // The result's own spelling; rows of a region keep the query's order (amount down); the
        // closing ';' ends the statement, not the subquery.
        {"ByAmount", {"REGION"}, true, {5, 2, 3, 1, 4}},
        {"Commented", {"region"}, true, {2, 5, 1, 3, 4}},
        {"Above", {"region"}, true, {2, 5, 3, 4}, &master},
        // Two columns of that name, none of it, or a name that would be SQL if spliced.
        {"Twice", {"region"}, renamesDuplicates, {2, 5, 1, 3, 4}},
        {"Whole", {"nope"}, false, {}},
        {"Whole", {"region\" DESC, (SELECT 1)) --"}, false, {}},
        {"Whole", {"region.city"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table + (": " + c.fields.join(", ").toStdString()));
        std::unique_ptr<render::DataCursor> cursor = data.openOrdered(c.table, c.master, c.fields);
        if (!c.ordered) {
            EXPECT_EQ(cursor, nullptr);
            continue;
        }
        ASSERT_NE(cursor, nullptr);
        // The row's place is the reading's own, not a field of the table.
        EXPECT_FALSE(cursor->fieldNames().join(u',').contains("orlinde", Qt::CaseInsensitive))
            << cursor->fieldNames().join(u',').toStdString();
        std::vector<int> ids;
        while (cursor->next())
            ids.push_back(cursor->value(cursor->indexOf("id")).toInt());
        EXPECT_TRUE(cursor->errorString().isEmpty()) << cursor->errorString().toStdString();
        EXPECT_EQ(ids, c.ids);
    }
    // The table itself is untouched by all of it.
    QString error;
    std::unique_ptr<render::DataCursor> plain = data.open("Whole", nullptr, &error);
    ASSERT_NE(plain, nullptr) << error.toStdString();
    int rows = 0;
    while (plain->next())
        ++rows;
    EXPECT_EQ(rows, 5);
}

} // namespace orderedtables
