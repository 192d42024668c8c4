/*
 * Wraps the provider's cursors for the engine. OpenTable reads one record ahead into a next
 * buffer, and advance() moves it into the current one. value() reads the current record, or the
 * next one while peeking. DataScope checks and caches whether a table exists, opens band tables
 * sorted by the database or by GroupSort, and keeps a table no band is reading open at its first
 * record. Cursor warnings are passed to the shared RenderWarnings tagged with the band's name.
 */
#include "DataScope.h"

#include "GroupSort.h"

namespace render {

OpenTable::OpenTable(QString name, std::unique_ptr<DataCursor> cursor, RenderWarnings* warnings,
                     QString object)
    : m_name(std::move(name)), m_cursor(std::move(cursor)), m_warnings(warnings),
      m_object(std::move(object)) {
    // m_index keeps the first index for each folded name, so for duplicate fields "Id" and "ID"
    // both lookups give the first one. m_spelled maps each exact spelling to that same index.
    m_fields = m_cursor->fieldNames();
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString key = m_fields.at(i).toCaseFolded();
        if (!m_index.contains(key)) m_index.insert(key, i);
    }
    for (const QString& field : std::as_const(m_fields))
        m_spelled.insert(field, m_index.value(field.toCaseFolded()));
    passOnWarnings();
}

void OpenTable::passOnWarnings() {
    // Warnings are taken even when there is no sink, so they never pile up in the cursor.
    QList<RenderWarning> list = m_cursor->takeWarnings();
    if (!m_warnings) return;
    for (RenderWarning& w : list) {
        w.object = m_object;
        m_warnings->add(std::move(w));
    }
}

// A table without a cursor yields the given number of rows, each with no values.
OpenTable::OpenTable(QString name, int rows) : m_name(std::move(name)), m_rowsLeft(rows) {}

bool OpenTable::fetch() {
    // A failed fetch always leaves no next record, so a following advance() clears the current
    // one.
    m_hasNext = false;
    if (!m_cursor) {
        if (m_rowsLeft <= 0) return false;
        --m_rowsLeft;
        m_next.clear();
        m_hasNext = true;
        return true;
    }
    const bool read = m_cursor->next();
    passOnWarnings();
    if (!read) return false;
    m_next.clear();
    m_next.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        m_next.append(m_cursor->value(i));
    m_hasNext = true;
    return true;
}

void OpenTable::advance() {
    m_current.swap(m_next);
    m_hasCurrent = m_hasNext;
    m_hasNext = false;
}

int OpenTable::fieldIndex(const QString& field) const {
    // Texts mostly spell a field as the data does; folding costs an allocation per read.
    if (const auto it = m_spelled.constFind(field); it != m_spelled.cend()) return *it;
    return m_index.value(field.toCaseFolded(), -1);
}

QVariant OpenTable::value(int index) const {
    const QVariantList& rec = m_peeking ? m_next : m_current;
    return index >= 0 && index < rec.size() ? rec.at(index) : QVariant();
}

// The record copies the current values, so it stays as it was when this table moves on.
MasterRecord OpenTable::masterRecord(const MasterRecord* parent) const {
    return MasterRecord{m_name, m_fields, m_current, parent};
}

QString OpenTable::errorString() const {
    return m_cursor ? m_cursor->errorString() : QString();
}

DataScope::DataScope(DataProvider& provider, RenderWarnings& warnings)
    : m_provider(provider), m_warnings(warnings) {}

std::unique_ptr<OpenTable> DataScope::open(const QString& table, const QString& bandName,
                                           const MasterRecord* master, const QStringList& sortFields) {
    // The unknown-table warning is issued before anything is opened.
    if (!knows(table)) {
        m_warnings.add({WarningCause::UnknownTable, bandName, table,
                        QStringLiteral("no data source serves the table %1").arg(table)});
        return nullptr;
    }
    QString error;
    // Sorted by the database where it can, else here after reading.
    std::unique_ptr<DataCursor> cursor =
        sortFields.isEmpty() ? nullptr : m_provider.openOrdered(table, master, sortFields);
    if (!cursor) {
        cursor = m_provider.open(table, master, &error);
        if (cursor && !sortFields.isEmpty())
            cursor = GroupSort::sorted(std::move(cursor), sortFields, &error);
    }
    // error holds the message from the plain opening or from the sort; the ordered attempt sets
    // none.
    if (!cursor) {
        m_warnings.add({WarningCause::DataError, bandName, table,
                        QStringLiteral("the table %1 cannot be read: %2").arg(table, error)});
        return nullptr;
    }
    return std::make_unique<OpenTable>(table, std::move(cursor), &m_warnings, bandName);
}

// Both answers are cached by folded name, so a missing table asks the provider only once.
bool DataScope::knows(const QString& table) {
    const QString key = table.toCaseFolded();
    auto it = m_known.constFind(key);
    if (it != m_known.cend()) return *it;
    const bool known = m_provider.hasTable(table);
    m_known.insert(key, known);
    return known;
}

OpenTable* DataScope::find(const QString& table) {
    // Tables are searched from the most recently added back, so the innermost band reading a name
    // wins.
    for (auto it = m_active.rbegin(); it != m_active.rend(); ++it) {
        const QString& name = (*it)->name();
        // Mostly written as the band names it: the exact match is checked first, cheaply.
        if (name.size() == table.size() && (name == table || name.compare(table, Qt::CaseInsensitive) == 0))
            return *it;
    }
    const QString key = table.toCaseFolded();
    if (auto it = m_static.find(key); it != m_static.end()) return it->second.get();
    if (!knows(table)) return nullptr;
    // A table no band is reading shows its first record.
    QString error;
    std::unique_ptr<DataCursor> cursor = m_provider.open(table, nullptr, &error);
    if (!cursor) {
        m_warnings.add({WarningCause::DataError,
                        {},
                        table,
                        QStringLiteral("the table %1 cannot be read: %2").arg(table, error)});
        // The table is marked unknown, so later finds return null without another attempt or
        // warning.
        m_known.insert(key, false);
        return nullptr;
    }
    auto t = std::make_unique<OpenTable>(table, std::move(cursor), &m_warnings);
    // An empty table leaves no current record, so its values read as null.
    if (t->fetch()) t->advance();
    OpenTable* raw = t.get();
    m_static.emplace(key, std::move(t));
    return raw;
}

// The cache of known tables survives a reset.
void DataScope::reset() {
    m_static.clear();
    m_active.clear();
}

} // namespace render
