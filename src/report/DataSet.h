#pragma once

#include "Component.h"

#include <QStringList>
#include <vector>

// A data source that reports can bind to by its user name. Every dataset is on the
// process-wide list from its creation to its destruction.
class TfrxDataSet : public TComponent {
public:
    explicit TfrxDataSet(TComponent* AOwner = nullptr);
    ~TfrxDataSet() override;

    // A fresh dataset takes its name as its user name.
    void SetName(const QString& NewName) override;

    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& Value) { FUserName = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }

    virtual QStringList FieldNames() const = 0;

private:
    QString FUserName;
    bool FEnabled = true;
};

// A dataset whose field names are a plain list: unsorted, duplicates allowed, order kept.
class TfrxUserDataSet : public TfrxDataSet {
public:
    using TfrxDataSet::TfrxDataSet;

    QStringList& Fields() { return FFields; }
    const QStringList& Fields() const { return FFields; }
    QStringList FieldNames() const override { return FFields; }

private:
    QStringList FFields;
};

// The process-wide dataset list, in creation order.
const std::vector<TfrxDataSet*>& frxDataSetList();
// The first dataset of the process list whose user name equals AName, case-insensitively.
TfrxDataSet* frxFindDataSet(const QString& AUserName);
