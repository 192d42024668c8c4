#pragma once

#include "DataProvider.h"
#include "RenderWarning.h"

#include <QHash>
#include <map>
#include <memory>
#include <vector>

namespace render {

// One table being read by a data band: its cursor, the current record and one record of
// look-ahead (to see a group end before leaving the group's last record).
class OpenTable {
public:
    // warnings: where what the cursor reads only in part is told, as about object (the band).
    OpenTable(QString name, std::unique_ptr<DataCursor> cursor, RenderWarnings* warnings = nullptr,
              QString object = {});
    // A table of `rows` empty records, for a band without a data set.
    OpenTable(QString name, int rows);

    const QString& name() const { return m_name; }
    // Moves the next record into the look-ahead slot; false at the end (or on a read error,
    // see errorString()).
    bool fetch();
    // Makes the look-ahead record current.
    void advance();
    // Evaluate against the look-ahead record instead of the current one while it lives.
    class PeekScope {
    public:
        explicit PeekScope(OpenTable& t) : m_table(t) { m_table.m_peeking = true; }
        ~PeekScope() { m_table.m_peeking = false; }
        PeekScope(const PeekScope&) = delete;
        PeekScope& operator=(const PeekScope&) = delete;

    private:
        OpenTable& m_table;
    };

    // -1 when the table has no such field (without regard to case).
    int fieldIndex(const QString& field) const;
    QVariant value(int index) const;
    bool hasRecord() const { return m_hasCurrent; }
    const QStringList& fields() const { return m_fields; }
    MasterRecord masterRecord(const MasterRecord* parent) const;
    QString errorString() const;

    int line = 0; // Line#: records printed so far in this run

private:
    void passOnWarnings();

    QString m_name;
    std::unique_ptr<DataCursor> m_cursor;
    RenderWarnings* m_warnings = nullptr;
    QString m_object;
    int m_rowsLeft = -1; // for a band without a data set
    QStringList m_fields;
    QHash<QString, int> m_index;   // folded field name -> index
    QHash<QString, int> m_spelled; // field name as the data spells it -> the same index
    QVariantList m_current, m_next;
    bool m_hasCurrent = false, m_hasNext = false, m_peeking = false;
};

// The tables data bands are reading, innermost last, and first records of the tables a
// report uses outside any band (a title showing the company's name).
class DataScope {
public:
    DataScope(DataProvider& provider, RenderWarnings& warnings);

    // Opens a band's table with the current records as its master chain, its rows sorted
    // by sortFields when given. Null (and a warning) when the table cannot be read.
    std::unique_ptr<OpenTable> open(const QString& table, const QString& bandName, const MasterRecord* master,
                                    const QStringList& sortFields = {});
    void push(OpenTable* table) { m_active.push_back(table); }
    void pop() { m_active.pop_back(); }
    const std::vector<OpenTable*>& active() const { return m_active; }

    // The table of that name a band is reading, or else its first record; null when no
    // source serves it.
    OpenTable* find(const QString& table);
    bool knows(const QString& table);
    // Drops the first records read for tables outside bands (before a new pass).
    void reset();

private:
    DataProvider& m_provider;
    RenderWarnings& m_warnings;
    std::vector<OpenTable*> m_active;
    std::map<QString, std::unique_ptr<OpenTable>> m_static; // folded name -> first record
    QHash<QString, bool> m_known;
};

} // namespace render
