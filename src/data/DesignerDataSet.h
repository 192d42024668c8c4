#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Variant type code of a Unicode string: the only field type the designer stores.
inline constexpr std::uint16_t varUString = 258;

// Field name -> field type code, enumerated in the order the names were first added.
class TFieldDictionary {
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

using TDataRow = QHash<QString, QString>;

// The designer's own record of a table: its fields with a type code each, and a row store.
class TDesignerDataSet {
public:
    TDesignerDataSet() = default;

    int CurrentRow = 0;

    TFieldDictionary& Fields() { return FFields; }
    const TFieldDictionary& Fields() const { return FFields; }
    std::vector<std::unique_ptr<TDataRow>>& Data() { return FData; }

    TDataRow* AddDataRow();
    void First() { CurrentRow = 0; }
    void Next() { ++CurrentRow; }
    void Prior() { --CurrentRow; }
    bool Eof() const { return CurrentRow == static_cast<int>(FData.size()); }
    // The current row's value converted to the field's type; Null when the row lacks it.
    QVariant GetValue(const QString& VarName) const;

private:
    TFieldDictionary FFields;
    std::vector<std::unique_ptr<TDataRow>> FData;
};
