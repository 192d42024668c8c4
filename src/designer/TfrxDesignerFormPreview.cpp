// The designer window's preview over the render engine, and the data it runs on.
#include "designer/TfrxDesignerForm.h"

#include "data/DesignerTables.h"
#include "designer/DataTreeWidget.h"
#include "designer/DesignerSettings.h"
#include "designer/DialogService.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/code/ScriptPage.h"
#include "designer/connection/DataConnectionDialog.h"
#include "designer/preview/PreviewData.h"
#include "designer/preview/PreviewDialog.h"
#include "render/SampleEvaluator.h"
#include "render/TableSchema.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>

// Only the pointers are kept. PreviewSource reads the registry for its sample tables, and
// EditDataConnection hands both pointers to the connection dialog. With a null registry, the
// preview falls back to the data tree's tables and no imported table is bound.
void TfrxDesignerForm::SetDesignerTables(TDesignerTables* Tables, TComponent* Owner) {
    FDesignerTables = Tables;
    FTablesOwner = Owner;
}

// Rebuilt on each call, from a preview or from ExpressionSamples. The table schemas are extended
// with the report's expression fields and field hints, and then wrapped with the report's file
// name so the configuration beside the file can be found.
PreviewData TfrxDesignerForm::PreviewSource() const {
    // Sample rows for every table of the registry; without one, for the tables the report uses.
    QList<render::TableSchema> tables;
    // With a registry every table in it gets sample rows. Without one, only the tables the data
    // tree lists are used, with their fields and two empty parts.
    if (FDesignerTables)
        tables = render::registryTables(*FDesignerTables);
    else
        for (const auto& [table, fields] : FDataTree->tables())
            tables.append({table, fields, {}, {}});
    render::addExpressionFields(tables, *FReport);
    render::addFieldHints(tables, *FReport);
    PreviewData source = PreviewData::forReport(FReport->FileName(), tables, &FDialogs);
    const QString locale = FSettings->previewLocale();
    // An empty stored locale means the environment's, as ChoosePreviewLocale stores it. A stored
    // name that forLocale rejects falls back to default FormatSettings instead of failing the
    // preview.
    source.setFormatSettings(
        render::FormatSettings::forLocale(locale.isEmpty() ? QLocale::system().name() : locale)
            .value_or(render::FormatSettings()));
    return source;
}

MemoEditorDialog::SampleData TfrxDesignerForm::ExpressionSamples() const {
    MemoEditorDialog::SampleData out;
    const PreviewData source = PreviewSource();
    // Names the data the samples come from, for the expression editor to show: the fixed sample
    // label, or just the file name of the configuration.
    out.source = source.isSample() ? tr("the sample rows") : QFileInfo(source.configPath()).fileName();
    QString error;
    std::unique_ptr<render::DataProvider> provider = source.createProvider(&error);
    // When no provider can be made, only the source and the error are returned and the evaluator
    // stays empty.
    if (!provider) {
        out.error = error;
        return out;
    }
    // Parameter values come from the configuration when there is one, else an empty map.
    out.evaluator = std::make_unique<render::SampleEvaluator>(
        *FReport, std::move(provider), source.config() ? source.config()->parameterValues() : QVariantMap(),
        source.formatSettings());
    return out;
}

designer::PreviewOutcome TfrxDesignerForm::RunPreview() {
    PreviewDialog preview(*FReport, PreviewSource(), this);
    // When the preview's own dialogs were cancelled, the report is not shown and a default outcome
    // is returned.
    if (preview.dialogsCancelled()) return {};
    preview.exec();
    return {static_cast<int>(preview.request()), preview.requestedObject(), preview.requestedLine()};
}

void TfrxDesignerForm::ChoosePreviewLocale() {
    const QString environment = tr("The environment's (%1)").arg(QLocale::system().name());
    QStringList choices{environment, QStringLiteral("C")};
    for (const char* name :
         {"en_US", "en_GB", "de_DE", "fr_FR", "es_ES", "pt_BR", "it_IT", "hr_HR", "sr_RS", "pl_PL",
          "cs_CZ", "ru_RU", "uk_UA", "tr_TR", "fa_IR", "ar_SA", "he_IL", "zh_CN", "ja_JP", "ko_KR"})
        choices << QString::fromLatin1(name);
    const QString current = FSettings->previewLocale();
    // The index to preselect: empty setting 0 (environment), "C" 1, "de_DE" 4. A stored name not
    // in the list, such as "nl_NL", gets -1 here.
    qsizetype index = current.isEmpty() ? 0 : choices.indexOf(current);
    if (index < 0) {
        // The stored name is inserted just after "C" and preselected, so the current choice always
        // shows.
        choices.insert(2, current);
        index = 2;
    }
    bool ok = false;
    // The combo is editable, so any typed name comes back. It is trimmed and then checked below.
    const QString chosen =
        QInputDialog::getItem(this, tr("Preview Locale"),
                              tr("Numbers, dates, month and day names in the preview follow the locale\n"
                                 "(C: fixed formats, dd.mm.yyyy with '.' and ','):"),
                              choices, static_cast<int>(index), true, &ok)
            .trimmed();
    if (!ok) return;
    // Choosing the environment entry, or clearing the text, stores an empty setting. Cancelling
    // (returned above) or an unknown name leaves the setting as it was.
    if (chosen == environment || chosen.isEmpty()) {
        FSettings->setPreviewLocale(QString());
    } else if (render::FormatSettings::forLocale(chosen)) {
        FSettings->setPreviewLocale(chosen);
    } else {
        QMessageBox::warning(this, tr("Preview Locale"), tr("No locale is named %1.").arg(chosen));
    }
}

void TfrxDesignerForm::AfterPreview(const designer::PreviewOutcome& Outcome) {
    switch (static_cast<PreviewDialog::Request>(Outcome.request)) {
    case PreviewDialog::Request::ConnectData:
        // Preview calls AfterPreview again, so connecting and previewing repeats as long as the
        // user asks to connect from the preview and accepts the dialog.
        if (EditDataConnection()) Preview();
        break;
    case PreviewDialog::Request::ShowObject:
        RevealObject(Outcome.object);
        break;
    case PreviewDialog::Request::ShowScript:
        ShowCode(Outcome.line);
        if (Outcome.line <= 0) FScriptPage->revealFirstHandler();
        break;
    case PreviewDialog::Request::None:
        break;
    }
}

bool TfrxDesignerForm::RevealObject(const QString& Name) {
    // An empty name returns false without scanning any page.
    if (Name.isEmpty()) return false;
    for (int i = 0; i < FReport->PagesCount(); ++i) {
        TfrxPage* page = FReport->Pages(i);
        TfrxComponent* object =
            page->Name().compare(Name, Qt::CaseInsensitive) == 0 ? page : page->FindObject(Name);
        if (!object) continue;
        ShowPage(i);
        // A matching page is only shown; the selection is not changed for it.
        if (object != page) FCanvas->setSelectedObjects({object});
        FCanvas->setFocus();
        return true;
    }
    return false;
}

bool TfrxDesignerForm::EditDataConnection() {
    // The configuration lives beside the report: a new report gets its file first.
    if (FReport->FileName().isEmpty() && !SaveAsWithDialog()) return false;
    DataConnectionDialog dialog(FReport, FDesignerTables, FTablesOwner, &FDialogs, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Tables taken from the connection become the report's data sets, as ticking them in
    // Report > Data would.
    bool bound = false;
    if (accepted && FDesignerTables)
        for (const QString& name : dialog.importedTables())
            for (const auto& entry : FDesignerTables->Entries())
                if (sameText(entry.Key->UserName(), name) && FReport->IndexOfDataSet(entry.Key) < 0) {
                    FReport->AddDataSet(entry.Key);
                    bound = true;
                }
    if (bound) ReportChanged(tr("Data connection"));
    // Tables added to the registry show in the data tree once a report binds them.
    UpdateDataTree();
    return accepted;
}
