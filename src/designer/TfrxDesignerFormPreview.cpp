// The designer window's preview over the render engine, and the data it runs on.
#include "designer/TfrxDesignerForm.h"

#include "data/DesignerTables.h"
#include "designer/DataTreeWidget.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/code/ScriptPage.h"
#include "designer/connection/DataConnectionDialog.h"
#include "designer/preview/PreviewDialog.h"
#include "render/TableSchema.h"

void TfrxDesignerForm::SetDesignerTables(TDesignerTables* Tables, TComponent* Owner) {
    FDesignerTables = Tables;
    FTablesOwner = Owner;
}

TfrxDesignerForm::TPreviewOutcome TfrxDesignerForm::RunPreview() {
    // Sample rows for every table of the registry; without one, for the tables the report uses.
    QList<render::TableSchema> tables;
    if (FDesignerTables)
        tables = render::registryTables(*FDesignerTables);
    else
        for (const auto& [table, fields] : FDataTree->tables())
            tables.append({table, fields, {}, {}});
    render::addFieldHints(tables, *FReport);
    PreviewDialog preview(*FReport, PreviewData::forReport(FReport->FileName(), tables), this);
    preview.exec();
    return {static_cast<int>(preview.request()), preview.requestedObject(), preview.requestedLine()};
}

void TfrxDesignerForm::AfterPreview(const TPreviewOutcome& Outcome) {
    switch (static_cast<PreviewDialog::Request>(Outcome.Request)) {
    case PreviewDialog::Request::ConnectData:
        if (EditDataConnection()) Preview();
        break;
    case PreviewDialog::Request::ShowObject:
        RevealObject(Outcome.Object);
        break;
    case PreviewDialog::Request::ShowScript:
        ShowCode(Outcome.Line);
        if (Outcome.Line <= 0) FScriptPage->revealFirstHandler();
        break;
    case PreviewDialog::Request::None:
        break;
    }
}

bool TfrxDesignerForm::RevealObject(const QString& Name) {
    if (Name.isEmpty()) return false;
    for (int i = 0; i < FReport->PagesCount(); ++i) {
        TfrxPage* page = FReport->Pages(i);
        TfrxComponent* object =
            page->Name().compare(Name, Qt::CaseInsensitive) == 0 ? page : page->FindObject(Name);
        if (!object) continue;
        ShowPage(i);
        if (object != page) FCanvas->setSelectedObjects({object});
        FCanvas->setFocus();
        return true;
    }
    return false;
}

bool TfrxDesignerForm::EditDataConnection() {
    // The configuration lives beside the report: a new report gets its file first.
    if (FReport->FileName().isEmpty() && !SaveAsWithDialog()) return false;
    DataConnectionDialog dialog(FReport, FDesignerTables, FTablesOwner, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Tables taken from the connection become the report's data sets, as ticking them in
    // Report > Data would.
    bool bound = false;
    if (accepted && FDesignerTables)
        for (const QString& name : dialog.importedTables())
            for (const auto& entry : FDesignerTables->Entries())
                if (SameText(entry.Key->UserName(), name) && FReport->IndexOfDataSet(entry.Key) < 0) {
                    FReport->AddDataSet(entry.Key);
                    bound = true;
                }
    if (bound) ReportChanged(tr("Data connection"));
    // Tables added to the registry show in the data tree once a report binds them.
    UpdateDataTree();
    return accepted;
}
