#include "DesignerDM.h"

#include "DesignerPlatform.h"
#include "report/Exception.h"

namespace {
template <typename T, typename... Args>
T* make(TComponent* owner, const char* name, Args&&... args) {
    auto* c = new T(owner, std::forward<Args>(args)...);
    c->SetName(QString::fromLatin1(name));
    return c;
}
} // namespace

TDesignerDM::TDesignerDM(IDesignerPlatform* Platform, QStringList Arguments)
    : FPlatform(Platform), FArguments(std::move(Arguments)) {
    MainDesigner = make<TfrxDesigner>(this, "MainDesigner");
    Report = make<TfrxReport>(this, "Report");
    alDesigner = make<TActionList>(this, "alDesigner");
    aiTablice = make<TAction>(this, "aiTablice");
    aiSkeniranje = make<TAction>(this, "aiSkeniranje");
    for (const char* cls : {"TfrxChartObject", "TfrxBarCodeObject", "TfrxOLEObject", "TfrxRichObject",
                            "TfrxCrossObject", "TfrxCheckBoxObject", "TfrxGradientObject",
                            "TfrxDotMatrixExport", "TfrxDialogControls", "TfrxGZipCompressor", "TfrxCrypt"}) {
        const QString name = QString::fromLatin1(cls).mid(1) + QStringLiteral("1");
        make<TfrxAddOn>(this, name.toLatin1().constData(), QString::fromLatin1(cls));
    }
    aiAbout = make<TAction>(this, "aiAbout");

    aiTablice->Caption = QStringLiteral("Tablice...");
    aiSkeniranje->Caption = QStringLiteral("Skeniranje");
    aiAbout->Caption = QStringLiteral("About Orlinde...");
    aiTablice->OnExecute = [this](TComponent*) { aiTabliceExecute(); };
    aiSkeniranje->OnExecute = [this](TComponent*) { aiSkeniranjeExecute(); };
    aiAbout->OnExecute = [this](TComponent*) { aiAboutExecute(); };
}

TDesignerDM::~TDesignerDM() {
    if (!FDestroyed) DataModuleDestroy();
}

void TDesignerDM::DataModuleCreate() {
    tables = new TDesignerTables();
    frxFR2Events().OnLoad = [this](TfrxReport* Sender, QIODevice& Stream) { return ReportLoadHook(Sender, Stream); };
    if (!FArguments.isEmpty()) Report->LoadFromFile(FArguments.first(), false);
    FPlatform->DesignReport(Report);
    FPlatform->Terminate();
}

void TDesignerDM::DataModuleDestroy() {
    FDestroyed = true;
    // No load may reach a half-destroyed module.
    frxFR2Events().OnLoad = nullptr;
    TDesignerTables* t = tables;
    tables = nullptr;
    delete t;
}

bool TDesignerDM::ReportLoadHook(TfrxReport*, QIODevice&) { return false; }
void TDesignerDM::aiSkeniranjeExecute() {}

void TDesignerDM::aiTabliceExecute() {
    FPlatform->ShowTablesEditor(tables, this);
    if (IReportDesigner* d = Report->Designer()) d->UpdateDataTree();
}

void TDesignerDM::aiAboutExecute() { FPlatform->ShowMessage(QStringLiteral("Orlinde 2.0")); }
