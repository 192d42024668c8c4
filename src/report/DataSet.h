#pragma once

#include "Component.h"

#include <QStringList>
#include <memory>
#include <vector>

class TfrxDataSet;

// A reference to a dataset that reads null once the dataset is destroyed. Report objects
// bind through these, so that destroying a dataset costs the same however many objects
// of however many reports are bound to it.
class DataSetRef {
public:
    DataSetRef() = default;
    explicit DataSetRef(TfrxDataSet* DataSet);

    TfrxDataSet* get() const { return m_cell ? *m_cell : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::shared_ptr<TfrxDataSet* const> m_cell;
};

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
    friend class DataSetRef;

    QString FUserName;
    bool FEnabled = true;
    // Shared with every DataSetRef to this dataset; cleared when it is destroyed.
    std::shared_ptr<TfrxDataSet*> FSelf;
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
