#pragma once

#include "DesignerDataSet.h"
#include "report/DataSet.h"

#include <QHash>
#include <memory>
#include <vector>

// The registry of designer tables: each table is a user dataset (what the report designer
// sees) paired with a designer dataset (our own record). The registry owns both halves.
// Tables are enumerated in creation order.
class TDesignerTables {
public:
    struct TEntry {
        TfrxUserDataSet* Key;
        TDesignerDataSet* Value;
    };

    TDesignerTables() = default;
    ~TDesignerTables();
    TDesignerTables(const TDesignerTables&) = delete;
    TDesignerTables& operator=(const TDesignerTables&) = delete;

    // The table whose user name equals AName, case-insensitively; null when there is none.
    TfrxUserDataSet* frxUserDataSetByName(const QString& AName) const;
    // The existing table of that name, or a new one owned (as a component) by AOwner.
    // Naming errors propagate; the registry is then unchanged.
    TfrxUserDataSet* GetfrxUserDataSetByName(const QString& AName, TComponent* AOwner);
    // The same for a data set that a report lists: a report binds by user name, so a new table
    // keeps that name as its user name and, where it is no valid component name (it has a
    // space, say), gets a component name derived from it. Other naming errors propagate.
    TfrxUserDataSet* GetReportDataSetByName(const QString& AUserName, TComponent* AOwner);
    // The designer dataset of a table; throws "Item not found" for anything else.
    TDesignerDataSet* Item(const TfrxUserDataSet* Key) const;
    bool ContainsKey(const TfrxUserDataSet* Key) const;

    void Clear();
    int Count() const { return static_cast<int>(FEntries.size()); }
    const std::vector<TEntry>& Entries() const { return FEntries; }

    // Adds the field to both halves unless the designer dataset already has it.
    // Returns whether it was added.
    static bool AddFieldIfMissing(TfrxUserDataSet* Key, TDesignerDataSet* Value, const QString& FieldName);
    // Adds the field to both halves; the designer dataset must not have it yet.
    static void AddField(TfrxUserDataSet* Key, TDesignerDataSet* Value, const QString& FieldName);

private:
    static void Destroy(TEntry& Entry);
    TfrxUserDataSet* Add(std::unique_ptr<TfrxUserDataSet> DataSet);
    static QString DerivedName(const QString& AUserName, const TComponent* AOwner, const QString& Avoid);
    void FreeDerivedName(const QString& AName, TComponent* AOwner);

    std::vector<TEntry> FEntries;
    // Case-folded user name -> index into FEntries, to keep lookups cheap for the scanner.
    QHash<QString, size_t> FByFoldedName;
    QHash<const TfrxUserDataSet*, size_t> FByKey;
};
