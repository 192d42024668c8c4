/*
 * Implements the field dictionary's insert and lookup and the designer dataset's row store.
 * GetValue reads the row at CurrentRow and converts that row's stored text by the field's type
 * code.
 */
#include "DesignerDataSet.h"

#include "report/Exception.h"

void data::FieldDictionary::add(const QString& Name, std::uint16_t TypeCode) {
    // The duplicate check comes before either container is touched, so a second add of a name
    // throws with m_index and m_names unchanged and still in step.
    if (m_index.contains(Name)) throw EListError(QStringLiteral("Duplicates not allowed"));
    m_index.insert(Name, TypeCode);
    m_names.append(Name);
}

std::uint16_t data::FieldDictionary::item(const QString& Name) const {
    auto it = m_index.constFind(Name);
    if (it == m_index.constEnd()) throw EListError(QStringLiteral("Item not found"));
    return it.value();
}

data::DataRow* TDesignerDataSet::AddDataRow() {
    FData.push_back(std::make_unique<data::DataRow>());
    return FData.back().get();
}

QVariant TDesignerDataSet::GetValue(const QString& VarName) const {
    // A CurrentRow past the end (Eof, where CurrentRow equals the row count) or below zero after
    // Prior gives Null instead of indexing out of range.
    if (CurrentRow < 0 || CurrentRow >= static_cast<int>(FData.size())) return QVariant();
    const data::DataRow& row = *FData[static_cast<size_t>(CurrentRow)];
    auto it = row.constFind(VarName);
    if (it == row.constEnd()) return QVariant();
    // Throws "Item not found" when the row has a value for a name the dictionary does not list.
    const std::uint16_t type = FFields.item(VarName);
    switch (type) {
    case 3:
        return QVariant(it.value().toInt()); // varInteger
    case 5:
        return QVariant(it.value().toDouble()); // varDouble
    case 11:
        // Only the exact text "True" is true; "true" or "1" give false.
        return QVariant(it.value() == QStringLiteral("True")); // varBoolean
    default:
        return QVariant(it.value()); // varUString and the rest: text
    }
}
