#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace data {

// Field name -> field type code, enumerated in the order the names were first added.
class FieldDictionary {
public:
    bool containsKey(const QString& Name) const { return m_index.contains(Name); }
    void add(const QString& Name, std::uint16_t TypeCode); // throws when the name exists
    std::uint16_t item(const QString& Name) const;         // throws "Item not found"
    int count() const { return static_cast<int>(m_names.size()); }
    const QStringList& keys() const { return m_names; }

private:
    QStringList m_names;
    QHash<QString, std::uint16_t> m_index;
};

} // namespace data
