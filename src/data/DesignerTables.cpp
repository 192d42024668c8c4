/*
 * Keeps the tables in a vector with two hashes, by folded user name and by dataset pointer, that
 * each hold an index into it. Add is the only place entries are appended and Clear empties all
 * three together, so the indexes stay valid. New tables come from GetfrxUserDataSetByName or
 * GetReportDataSetByName. When a user name is no valid identifier, they derive a component name
 * from it, and they move a derived name aside when a table named after itself needs it.
 */
#include "DesignerTables.h"

#include "report/Exception.h"

namespace {
QString folded(const QString& s) {
    return foldCaseFull(s);
}
} // namespace

TDesignerTables::~TDesignerTables() {
    Clear();
}

TfrxUserDataSet* TDesignerTables::frxUserDataSetByName(const QString& AName) const {
    // The same folding is applied when Add inserts, which makes the match case-insensitive.
    auto it = FByFoldedName.constFind(folded(AName));
    if (it == FByFoldedName.constEnd()) return nullptr;
    return FEntries[it.value()].Key;
}

TfrxUserDataSet* TDesignerTables::GetfrxUserDataSetByName(const QString& AName, TComponent* AOwner) {
    if (TfrxUserDataSet* found = frxUserDataSetByName(AName)) return found;
    // A registry table whose derived component name is AName is renamed first, so the new dataset
    // can take AName as its component name.
    FreeDerivedName(AName, AOwner);
    auto ds = std::make_unique<TfrxUserDataSet>(AOwner);
    ds->SetName(AName); // may throw: the half-made dataset is destroyed by unique_ptr
    return Add(std::move(ds));
}

TfrxUserDataSet* TDesignerTables::GetReportDataSetByName(const QString& AUserName, TComponent* AOwner) {
    // An empty or valid name goes the plain path; a name such as "Order Lines" gets a derived
    // component name and keeps the text as its user name.
    if (AUserName.isEmpty() || TComponent::IsValidIdent(AUserName))
        return GetfrxUserDataSetByName(AUserName, AOwner);
    if (TfrxUserDataSet* found = frxUserDataSetByName(AUserName)) return found;
    auto ds = std::make_unique<TfrxUserDataSet>(AOwner);
    ds->SetName(DerivedName(AUserName, AOwner, {}));
    ds->SetUserName(AUserName);
    return Add(std::move(ds));
}

QString TDesignerTables::DerivedName(const QString& AUserName, const TComponent* AOwner,
                                     const QString& Avoid) {
    QString base;
    // Each character that is not a letter, digit or underscore becomes '_': "Order Lines" gives
    // "Order_Lines".
    for (const QChar c : AUserName)
        base += c.isLetter() || c.isDigit() || c == u'_' ? c : u'_';
    if (!TComponent::IsValidIdent(base)) base.prepend(u'_');
    QString name = base;
    // If "Order_Lines" is taken in the owner or equals Avoid, "Order_Lines1", "Order_Lines2" and
    // so on are tried in turn.
    for (int n = 1; (AOwner && AOwner->FindComponent(name)) || sameTextAscii(name, Avoid); ++n)
        name = base + QString::number(n);
    return name;
}

// A table named after itself takes precedence over a derived component name, which only
// this process ever sees: reports bind by user name.
void TDesignerTables::FreeDerivedName(const QString& AName, TComponent* AOwner) {
    if (!AOwner || AName.isEmpty()) return;
    auto* other = dynamic_cast<TfrxUserDataSet*>(AOwner->FindComponent(AName));
    // Only a registry table whose component name differs from its user name (a derived one) is
    // moved. A table named after itself, or a component that is not one of ours, is left, and
    // SetName then meets the clash.
    if (!other || !FByKey.contains(other) || other->Name() == other->UserName()) return;
    other->SetName(DerivedName(other->UserName(), AOwner, AName));
}

TfrxUserDataSet* TDesignerTables::Add(std::unique_ptr<TfrxUserDataSet> ds) {
    auto value = std::make_unique<TDesignerDataSet>();
    // Reserving first means push_back cannot need to allocate after both hashes already point at
    // the new index, which is FEntries.size() before the push.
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
    // The swap also leaves FEntries empty for the rest of the call.
    entries.swap(FEntries);
    FByFoldedName.clear();
    FByKey.clear();
    for (TEntry& e : entries)
        Destroy(e);
}

bool TDesignerTables::AddFieldIfMissing(TfrxUserDataSet* Key, TDesignerDataSet* Value,
                                        const QString& FieldName) {
    // Only the designer dataset's fields are checked; the user dataset's list is taken to be in
    // step with it.
    if (Value->Fields().containsKey(FieldName)) return false;
    AddField(Key, Value, FieldName);
    return true;
}

void TDesignerTables::AddField(TfrxUserDataSet* Key, TDesignerDataSet* Value, const QString& FieldName) {
    // add throws on a duplicate before the user dataset's list is changed, so a failure leaves
    // both halves as they were.
    Value->Fields().add(FieldName, varUString);
    Key->Fields().append(FieldName);
}
