#pragma once

// PROVISIONAL public surface of the report object; the report layer fills it in.

#include "Component.h"
#include "DataSet.h"

#include <QIODevice>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TfrxReport;
class TfrxPage;

// One entry of a report's data-set list.
struct TfrxDataSetItem {
    TfrxDataSet* DataSet = nullptr;  // bound dataset, or null
    QString StoredName;              // the name as read, kept when unbound
    QString DataSetName() const { return DataSet ? DataSet->UserName() : StoredName; }
};

// What a report asks of the designer that currently edits it.
class IReportDesigner {
public:
    virtual ~IReportDesigner() = default;
    virtual void UpdateDataTree() = 0;
};

class TfrxReport : public TComponent {
public:
    explicit TfrxReport(TComponent* AOwner = nullptr);
    ~TfrxReport() override;

    // Raises the process-wide load event, then reads the report; errors go to Errors().
    bool LoadFromStream(QIODevice& Stream);
    bool LoadFromFile(const QString& FileName, bool ExceptionIfNotFound = true);
    void SaveToStream(QIODevice& Stream, bool SaveChildren = true, bool SaveDefaultValues = false,
                      bool UseGetAncestor = false);
    void SaveToFile(const QString& FileName);

    std::vector<TfrxDataSetItem>& DataSets();
    int PagesCount() const;
    TfrxPage* Pages(int Index) const;
    QStringList& Errors();

    IReportDesigner* Designer() const { return FDesigner; }
    void SetDesigner(IReportDesigner* D) { FDesigner = D; }

private:
    IReportDesigner* FDesigner = nullptr;
    std::vector<TfrxDataSetItem> FDataSets;
    QStringList FErrors;
};

// The process-wide load event.
class TfrxFR2Events {
public:
    std::function<bool(TfrxReport* Sender, QIODevice& Stream)> OnLoad;
};
TfrxFR2Events& frxFR2Events();
