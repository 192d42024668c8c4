#pragma once

#include "FieldDictionary.h"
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

namespace data {

using DataRow = QHash<QString, QString>;

} // namespace data

// The designer's own record of a table: its fields with a type code each, and a row store.
class TDesignerDataSet {
public:
    TDesignerDataSet() = default;

    int CurrentRow = 0;

    data::FieldDictionary& Fields() { return FFields; }
    const data::FieldDictionary& Fields() const { return FFields; }
    std::vector<std::unique_ptr<data::DataRow>>& Data() { return FData; }

    data::DataRow* AddDataRow();
    void First() { CurrentRow = 0; }
    void Next() { ++CurrentRow; }
    void Prior() { --CurrentRow; }
    bool Eof() const { return CurrentRow == static_cast<int>(FData.size()); }
    // The current row's value converted to the field's type; Null when the row lacks it.
    QVariant GetValue(const QString& VarName) const;

private:
    data::FieldDictionary FFields;
    std::vector<std::unique_ptr<data::DataRow>> FData;
};
