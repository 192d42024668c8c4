#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace data {

// Field name -> field type code, enumerated in the order the names were first added.
class FieldDictionary {
public:
    bool ContainsKey(const QString& Name) const { return FIndex.contains(Name); }
    void Add(const QString& Name, std::uint16_t TypeCode); // throws when the name exists
    std::uint16_t Item(const QString& Name) const;         // throws "Item not found"
    int Count() const { return static_cast<int>(FNames.size()); }
    const QStringList& Keys() const { return FNames; }

private:
    QStringList FNames;
    QHash<QString, std::uint16_t> FIndex;
};

} // namespace data
