#include "DesignerDM.h"

#include "DesignerPlatform.h"
#include "data/DesignerDataSet.h"
#include "data/DesignerTables.h"
#include "report/Exception.h"
#include "scan/ScanForDataSets.h"

#include <QBuffer>
#include <QScopeGuard>
#include <memory>
#include <new>

namespace {
// Sends what escapes an event handler to the default error display, as the event loop would;
// a silent abort shows nothing.
void runHandler(app::DesignerPlatform* platform, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        platform->showException(e.Message());
    } catch (const std::bad_alloc&) {
        platform->showException(QStringLiteral("Not enough memory"));
    } catch (const std::exception& e) {
        platform->showException(QString::fromUtf8(e.what()));
    }
}

template <typename T, typename... Args> T* make(TComponent* owner, const char* name, Args&&... args) {
    auto* c = new T(owner, std::forward<Args>(args)...);
    c->SetName(QString::fromLatin1(name));
    return c;
}
} // namespace

TDesignerDM::TDesignerDM(app::DesignerPlatform* Platform, QStringList Arguments)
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
    aiTablice->OnExecute = [this](TComponent*) { runHandler(FPlatform, [this] { aiTabliceExecute(); }); };
    aiSkeniranje->OnExecute = [this](TComponent*) {
        runHandler(FPlatform, [this] { aiSkeniranjeExecute(); });
    };
    aiAbout->OnExecute = [this](TComponent*) { runHandler(FPlatform, [this] { aiAboutExecute(); }); };
}

TDesignerDM::~TDesignerDM() {
    if (!FDestroyed) DataModuleDestroy();
}

void TDesignerDM::DataModuleCreate() {
    tables = new TDesignerTables();
    Report->SetPrompts(FPlatform->reportPrompts());
    frxFR2Events().OnLoad = [this](TfrxReport* Sender, QIODevice& Stream) {
        return ReportLoadHook(Sender, Stream);
    };
    if (!FArguments.isEmpty()) Report->LoadFromFile(FArguments.first(), false);
    FPlatform->designReport(Report);
    FPlatform->terminate();
}

void TDesignerDM::DataModuleDestroy() {
    FDestroyed = true;
    // No load may reach a half-destroyed module.
    frxFR2Events().OnLoad = nullptr;
    TDesignerTables* t = tables;
    tables = nullptr;
    delete t;
}

// Every report load in the process comes here first, the scanner's own temporary copy too.
// A reload of an earlier state of the design (undo, redo, the return from a preview) keeps
// the registry and only adds to it: tables and fields the user entered by hand or by Scan
// that no object uses yet would otherwise be lost at every undo.
bool TDesignerDM::ReportLoadHook(TfrxReport* Sender, QIODevice& Stream) {
    if (FScanningReport) return false;
    FScanningReport = true;
    const auto clearFlag = qScopeGuard([this] { FScanningReport = false; });
    IReportDesigner* designer = Report->Designer();
    if (!designer || !designer->RestoringDesign()) tables->Clear();
    // The scanner's copy asks whoever the loading report asks.
    ScanForDataSets(Stream, *tables, this, Sender ? Sender->Prompts() : nullptr);
    if (designer) designer->UpdateDataTree();
    Stream.seek(0);
    return false;
}

// Scans the report as it stands in the designer and adds what it finds. The copy is saved as
// plain XML whatever storage the report asks for: compressed or encrypted bytes would hide
// every reference from the text passes.
void TDesignerDM::aiSkeniranjeExecute() {
    // Undone in reverse order on every way out: the flag, the stream, the cursor.
    const int savedCursor = FPlatform->screenCursor();
    FPlatform->setScreenCursor(crHourGlass);
    const auto restoreCursor = qScopeGuard([&] { FPlatform->setScreenCursor(savedCursor); });
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    Report->SavePlainToStream(stream);
    FScanningReport = true;
    const auto clearFlag = qScopeGuard([this] { FScanningReport = false; });
    const auto fieldCount = [this] {
        int n = 0;
        for (const TDesignerTables::TEntry& e : tables->Entries())
            n += e.Value->Fields().count();
        return n;
    };
    const int tablesBefore = tables->Count(), fieldsBefore = fieldCount();
    ScanForDataSets(stream, *tables, this, Report->Prompts());
    if (IReportDesigner* designer = Report->Designer()) designer->UpdateDataTree();
    // The author sees what the scan found.
    const int newTables = tables->Count() - tablesBefore, newFields = fieldCount() - fieldsBefore;
    FPlatform->showStatus(
        newTables == 0 && newFields == 0
            ? QStringLiteral("Skeniranje: ništa novo")
            : QStringLiteral("Skeniranje: novih tablica %1, novih polja %2").arg(newTables).arg(newFields));
}

void TDesignerDM::aiTabliceExecute() {
    FPlatform->showTablesEditor(tables, this);
    if (IReportDesigner* d = Report->Designer()) d->UpdateDataTree();
}

void TDesignerDM::aiAboutExecute() {
    FPlatform->showMessage(QStringLiteral("Orlinde 2.0"));
}
