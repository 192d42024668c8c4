#include "DesignerTables.h"

#include "report/Exception.h"

namespace {
QString folded(const QString& s) {
    return FoldCaseFull(s);
}
} // namespace

TDesignerTables::~TDesignerTables() {
    Clear();
}

TfrxUserDataSet* TDesignerTables::frxUserDataSetByName(const QString& AName) const {
    auto it = FByFoldedName.constFind(folded(AName));
    if (it == FByFoldedName.constEnd()) return nullptr;
    return FEntries[it.value()].Key;
}

TfrxUserDataSet* TDesignerTables::GetfrxUserDataSetByName(const QString& AName, TComponent* AOwner) {
    if (TfrxUserDataSet* found = frxUserDataSetByName(AName)) return found;
    auto ds = std::make_unique<TfrxUserDataSet>(AOwner);
    ds->SetName(AName); // may throw: the half-made dataset is destroyed by unique_ptr
    auto value = std::make_unique<TDesignerDataSet>();
    FEntries.reserve(FEntries.size() + 1);
    FByFoldedName.insert(folded(ds->UserName()), FEntries.size());
    FByKey.insert(ds.get(), FEntries.size());
    FEntries.push_back(TEntry{ds.release(), value.release()});
    return FEntries.back().Key;
}

TDesignerDataSet* TDesignerTables::Item(const TfrxUserDataSet* Key) const {
    auto it = FByKey.constFind(Key);
    if (it != FByKey.constEnd()) return FEntries[it.value()].Value;
    throw EListError(QStringLiteral("Item not found"));
}

bool TDesignerTables::ContainsKey(const TfrxUserDataSet* Key) const {
    return FByKey.contains(Key);
}

void TDesignerTables::Destroy(TEntry& Entry) {
    delete Entry.Key;
    delete Entry.Value;
    Entry = TEntry{nullptr, nullptr};
}

void TDesignerTables::Clear() {
    // Take the entries out first, so that notifications raised while destroying see an
    // empty registry rather than half-destroyed entries.
    std::vector<TEntry> entries;
    entries.swap(FEntries);
    FByFoldedName.clear();
    FByKey.clear();
    for (TEntry& e : entries)
        Destroy(e);
}

bool TDesignerTables::AddFieldIfMissing(TfrxUserDataSet* Key, TDesignerDataSet* Value,
                                        const QString& FieldName) {
    if (Value->Fields().ContainsKey(FieldName)) return false;
    AddField(Key, Value, FieldName);
    return true;
}

void TDesignerTables::AddField(TfrxUserDataSet* Key, TDesignerDataSet* Value, const QString& FieldName) {
    Value->Fields().Add(FieldName, varUString);
    Key->Fields().append(FieldName);
}
