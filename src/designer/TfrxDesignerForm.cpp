/*
 * Runs the report designer's main window: a page tab bar with an add button, a central stack that
 * shows either the page canvas or the script, menus, toolbars, an object palette, and docks for
 * the data tree and the property inspector. Commands and model-change signals from the canvas,
 * inspector and script page all go through RunGuarded and end in ReportChanged. Two fields,
 * FCurrentPage and FCodeShown, decide what the centre shows and which actions are enabled, and
 * ShowPage and ShowCode are what set them. The constructor's order matters: actions come before
 * menus because menus look actions up by object name, and toolbars, palette and menus come before
 * the docks that fill the View menu. ShowModal keeps a local event loop running until closeEvent
 * emits Closed.
 */
#include "designer/TfrxDesignerForm.h"

#include "designer/DataTreeWidget.h"
#include "designer/DesignerLoadPrompts.h"
#include "designer/DesignerSettings.h"
#include "designer/DialogService.h"
#include "designer/ObjectPalette.h"
#include "designer/PageSetupDialog.h"
#include "designer/PaletteIcons.h"
#include "designer/ReportDataDialog.h"
#include "designer/ReportOptionsDialog.h"
#include "designer/canvas/ObjectInspector.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/code/CodeEditor.h"
#include "designer/code/ScriptPage.h"
#include "report/AttributeNames.h"
#include "report/Exception.h"
#include "ui/DefaultErrorDisplay.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Entries of the zoom box; ApplyZoomText strips the percent sign, so "125%" becomes a zoom of
// 1.25.
const char* const kZoomSteps[] = {"25%", "50%", "75%", "100%", "125%", "150%", "200%", "300%", "400%"};
// Raised when the toolbars or docks are rearranged, so that layouts saved before are dropped.
constexpr int kLayoutVersion = 2;

// A page with no name takes its one-based position, so an unnamed page at index 2 is titled
// "Page3".
QString PageTitle(const TfrxPage* Page, int Index) {
    const QString name = Page->Name();
    return name.isEmpty() ? QStringLiteral("Page%1").arg(Index + 1) : name;
}

// Data pages are told apart by type: they cannot be deleted, and a load does not open on them when
// a printable page exists.
bool IsDataPage(const TfrxPage* Page) {
    return dynamic_cast<const TfrxDataPage*>(Page) != nullptr;
}

} // namespace

// Settings come from the report's IniFile property, falling back to a fixed path. When the caller
// passes no load prompts, the window makes and owns its own, and FLoadPrompts points at whichever
// one is in use.
TfrxDesignerForm::TfrxDesignerForm(TfrxReport* Report, designer::DialogService& Dialogs,
                                   designer::DesignerDefaults Defaults, QWidget* Parent,
                                   designer::DesignerLoadPrompts* LoadPrompts)
    : QMainWindow(Parent), FReport(Report), FDialogs(Dialogs), FDefaults(std::move(Defaults)),
      FSettings(std::make_unique<designer::DesignerSettings>(
          Report->Root()->Prop(report::attr::IniFile, QStringLiteral("\\Software\\Orlinde")))),
      FOwnLoadPrompts(LoadPrompts ? nullptr : std::make_unique<designer::DesignerLoadPrompts>(Dialogs)),
      FLoadPrompts(LoadPrompts ? LoadPrompts : FOwnLoadPrompts.get()) {
    // The report asks its load-time questions through the same prompts object the window uses.
    FReport->SetPrompts(FLoadPrompts);
    // The toolbars, panels and dialogs inside show their failures through it too.
    ui::ErrorDisplay::attach(this, Dialogs);
    setObjectName(QStringLiteral("TfrxDesignerForm"));
    // Closing hides the window without deleting it, so whoever created it still decides when it is
    // destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    setUnifiedTitleAndToolBarOnMac(true);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(4, 2, 4, 0);
    tabRow->setSpacing(2);
    FTabs = new QTabBar(central);
    FTabs->setObjectName(QStringLiteral("PageTabs"));
    FTabs->setDocumentMode(true);
    FTabs->setExpanding(false);
    FTabs->setDrawBase(false);
    FTabs->setContextMenuPolicy(Qt::CustomContextMenu);
    tabRow->addWidget(FTabs);
    auto* addPage = new QToolButton(central);
    addPage->setObjectName(QStringLiteral("AddPageButton"));
    addPage->setText(QStringLiteral("+"));
    addPage->setToolTip(tr("Add a report page"));
    addPage->setAutoRaise(true);
    tabRow->addWidget(addPage);
    tabRow->addStretch(1);
    layout->addLayout(tabRow);

    // The page canvas, or the script when the "Code" tab is chosen.
    FCentralStack = new QStackedWidget(central);
    FCanvas = new PageCanvas(FCentralStack);
    FCanvas->setObjectName(QStringLiteral("PageCanvas"));
    report::Font font = report::Font::defaults();
    if (!FDefaults.fontName.trimmed().isEmpty()) font.name = FDefaults.fontName.trimmed();
    // The sign of the default height is ignored, so -13 and 13 both give a 13-pixel font; zero
    // keeps the stock size.
    if (FDefaults.fontHeight != 0) font.pixelSize = std::abs(FDefaults.fontHeight);
    FCanvas->setDefaultFont(font);
    FCentralStack->addWidget(FCanvas);
    FScriptPage = new ScriptPage(FCentralStack);
    FCentralStack->addWidget(FScriptPage);
    layout->addWidget(FCentralStack, 1);
    setCentralWidget(central);

    // CreateDocks needs the View menu, the Standard bar and the palette to exist already, and
    // ConnectCanvas needs the data tree and inspector that CreateDocks makes.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreatePalette();
    CreateDocks();
    ConnectCanvas();
    CreateAuthoringTools();

    FStatusFile = new QLabel(this);
    FStatusPage = new QLabel(this);
    FStatusZoom = new QLabel(this);
    statusBar()->addWidget(FStatusFile, 1);
    statusBar()->addPermanentWidget(FStatusPage);
    statusBar()->addPermanentWidget(FStatusZoom);

    // The code tab is always the last tab. A page tab only triggers a switch when it differs from
    // the current page or when leaving the code tab, and -1 (no tab) is ignored. RebuildTabs
    // blocks these signals, so a rebuild never lands here.
    connect(FTabs, &QTabBar::currentChanged, this, [this](int Index) {
        if (Index == CodeTabIndex()) {
            ShowCode();
        } else if (Index >= 0 && (Index != FCurrentPage || FCodeShown)) {
            // Unsaved typing in the script becomes a history step before the canvas shows another
            // page.
            RunGuarded(this, [this] { FScriptPage->commitPending(); });
            ShowPage(Index);
        }
    });
    connect(FScriptPage, &ScriptPage::modelChanged, this,
            [this](const QString& Text) { RunGuarded(this, [this, Text] { ReportChanged(Text); }); });
    connect(addPage, &QToolButton::clicked, this, [this] { RunGuarded(this, [this] { AddPage(); }); });
    // tabAt gives -1 over empty space and PagesCount() over the code tab; both, and the data page,
    // leave Delete disabled.
    connect(FTabs, &QTabBar::customContextMenuRequested, this, [this](const QPoint& At) {
        const int index = FTabs->tabAt(At);
        QMenu menu(this);
        menu.addAction(tr("&Add Page"), this, [this] { RunGuarded(this, [this] { AddPage(); }); });
        QAction* del = menu.addAction(tr("&Delete Page"), this, [this, index] {
            RunGuarded(this, [this, index] { DeletePage(index); });
        });
        del->setEnabled(index >= 0 && index < FReport->PagesCount() && !IsDataPage(FReport->Pages(index)));
        menu.exec(FTabs->mapToGlobal(At));
    });

    // The computed fit comes first, so a saved geometry restored afterwards overrides it.
    FitToScreen();
    RestoreLayout();

    // The report as the data module loaded it is the first state of the history.
    FReport->SetDesigner(this);
    // The report is bound to this window and given its design pages before the history starts.
    // AfterLoad(-1) then opens on the first printable page.
    FReport->EnsureDesignPages(FDefaults.page);
    ResetHistory();
    AfterLoad(-1);
}

TfrxDesignerForm::~TfrxDesignerForm() {
    // Only links that still point at this window or its own prompts are cleared, so a designer or
    // prompts attached later are left in place.
    if (FReport->Designer() == this) FReport->SetDesigner(nullptr);
    if (FOwnLoadPrompts && FReport->Prompts() == FOwnLoadPrompts.get()) FReport->SetPrompts(nullptr);
    // Children torn down after this point (an editable zoom box losing the focus, say) must
    // not call back into a window that is no longer one.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
}

QMenuBar* TfrxDesignerForm::MainMenu() const {
    return menuBar();
}

// Every command first commits pending script edits and then runs its handler, both inside
// RunGuarded like the other handlers in this window. The actions are owned by the window and found
// again later by object name.
QAction* TfrxDesignerForm::AddAction(const QString& Name, const QString& Text, const QKeySequence& Key,
                                     const std::function<void()>& Handler) {
    auto* action = new QAction(Text, this);
    action->setObjectName(Name);
    if (!Key.isEmpty()) action->setShortcut(Key);
    // Typing in the code tab becomes a history step before any command acts on the report.
    connect(action, &QAction::triggered, this, [this, Handler] {
        RunGuarded(this, [this, &Handler] {
            FScriptPage->commitPending();
            Handler();
        });
    });
    return action;
}

// Searches all descendants by object name and returns null for a name that was never set.
// CreateMenus, CreateToolBars and UpdateActions depend on the names given in CreateActions.
QAction* TfrxDesignerForm::FindAction(const QString& ObjectName) const {
    return findChild<QAction*>(ObjectName);
}

void TfrxDesignerForm::CreateActions() {
    auto* a = AddAction(QStringLiteral("actNew"), tr("&New"), QKeySequence::New, [this] { NewReport(); });
    a->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    a->setToolTip(tr("New report (Ctrl+N)"));
    a = AddAction(QStringLiteral("actOpen"), tr("&Open..."), QKeySequence::Open,
                  [this] { OpenWithDialog(); });
    a->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    a->setToolTip(tr("Open a report (Ctrl+O)"));
    a = AddAction(QStringLiteral("actSave"), tr("&Save"), QKeySequence::Save, [this] { Save(); });
    a->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    a->setToolTip(tr("Save the report (Ctrl+S)"));
    AddAction(QStringLiteral("actSaveAs"), tr("Save &As..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
              [this] { SaveAsWithDialog(); });
    a = AddAction(QStringLiteral("actPreview"), tr("Pre&view"), QKeySequence(Qt::CTRL | Qt::Key_P),
                  [this] { Preview(); });
    a->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    a->setToolTip(tr("Preview the finished report over its data (Ctrl+P)"));
    AddAction(QStringLiteral("actExit"), tr("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
              [this] { close(); });

    a = AddAction(QStringLiteral("actUndo"), tr("&Undo"), QKeySequence::Undo, [this] { Undo(); });
    a->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    a = AddAction(QStringLiteral("actRedo"), tr("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y),
                  [this] { Redo(); });
    // Replaces the single shortcut AddAction set, so Redo answers to both Ctrl+Y and Ctrl+Shift+Z.
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    a->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    // On the code tab the clipboard commands act on the script's text.
    AddAction(QStringLiteral("actCut"), tr("Cu&t"), QKeySequence::Cut,
              [this] { FCodeShown ? FScriptPage->editor()->cut() : FCanvas->cut(); });
    AddAction(QStringLiteral("actCopy"), tr("&Copy"), QKeySequence::Copy,
              [this] { FCodeShown ? FScriptPage->editor()->copy() : FCanvas->copy(); });
    AddAction(QStringLiteral("actPaste"), tr("&Paste"), QKeySequence::Paste,
              [this] { FCodeShown ? FScriptPage->editor()->paste() : FCanvas->paste(); });
    // Delete and Select All always act on the canvas; UpdateActions turns them off while the code
    // tab is shown.
    AddAction(QStringLiteral("actDelete"), tr("&Delete"), QKeySequence::Delete,
              [this] { FCanvas->deleteSelection(); });
    AddAction(QStringLiteral("actSelectAll"), tr("Select &All"), QKeySequence::SelectAll,
              [this] { FCanvas->selectAll(); });

    AddAction(QStringLiteral("actPageSetup"), tr("Page Set&up..."), {}, [this] { PageSetup(); });
    AddAction(QStringLiteral("actReportData"), tr("&Data..."), {}, [this] { EditReportData(); });
    AddAction(QStringLiteral("actDataConnection"), tr("Data &Connection..."), {},
              [this] { EditDataConnection(); });
    AddAction(QStringLiteral("actReportOptions"), tr("&Options..."), {}, [this] { EditReportOptions(); });
    AddAction(QStringLiteral("actPreviewLocale"), tr("Preview &Locale..."), {},
              [this] { ChoosePreviewLocale(); });
    AddAction(QStringLiteral("actAddPage"), tr("&Add Page"), {}, [this] { AddPage(); });
    // FCurrentPage is read when the action fires, not when it is created.
    AddAction(QStringLiteral("actDeletePage"), tr("D&elete Page"), {}, [this] { DeletePage(FCurrentPage); });

    AddAction(QStringLiteral("actZoomIn"), tr("Zoom &In"), QKeySequence::ZoomIn,
              [this] { FCanvas->zoomIn(); });
    AddAction(QStringLiteral("actZoomOut"), tr("Zoom &Out"), QKeySequence::ZoomOut,
              [this] { FCanvas->zoomOut(); });
    AddAction(QStringLiteral("actZoom100"), tr("&Actual Size"), QKeySequence(Qt::CTRL | Qt::Key_0),
              [this] { FCanvas->setZoom(1.0); });
    AddAction(QStringLiteral("actFitPage"), tr("Whole &Page"), {}, [this] { FCanvas->fitPage(); });
    AddAction(QStringLiteral("actFitWidth"), tr("Page &Width"), {}, [this] { FCanvas->fitWidth(); });

    AddAction(QStringLiteral("actAboutDesigner"), tr("&About..."), {}, [this] {
        QMessageBox::about(this, tr("About"),
                           tr("<b>Orlinde report designer</b><p>Designs .fr3 report templates.</p>"
                              "<p>Built with Qt %1.</p>")
                               .arg(QString::fromLatin1(qVersion())));
    });
}

// The View menu is left empty here and filled by CreateDocks; RestoreLayout fills the recent-files
// menu through UpdateRecentMenu.
void TfrxDesignerForm::CreateMenus() {
    FFileMenu = menuBar()->addMenu(tr("&File"));
    FFileMenu->setObjectName(QStringLiteral("FileMenu"));
    FFileMenu->addAction(FindAction(QStringLiteral("actNew")));
    FFileMenu->addAction(FindAction(QStringLiteral("actOpen")));
    FRecentMenu = FFileMenu->addMenu(tr("Open &Recent"));
    FRecentMenu->setObjectName(QStringLiteral("RecentMenu"));
    FFileMenu->addAction(FindAction(QStringLiteral("actSave")));
    FFileMenu->addAction(FindAction(QStringLiteral("actSaveAs")));
    FFileMenu->addSeparator();
    FFileMenu->addAction(FindAction(QStringLiteral("actPageSetup")));
    FFileMenu->addSeparator();
    FFileMenu->addAction(FindAction(QStringLiteral("actExit")));

    FEditMenu = menuBar()->addMenu(tr("&Edit"));
    FEditMenu->setObjectName(QStringLiteral("EditMenu"));
    FEditMenu->addAction(FindAction(QStringLiteral("actUndo")));
    FEditMenu->addAction(FindAction(QStringLiteral("actRedo")));
    FEditMenu->addSeparator();
    for (const char* name : {"actCut", "actCopy", "actPaste", "actDelete"})
        FEditMenu->addAction(FindAction(QString::fromLatin1(name)));
    FEditMenu->addSeparator();
    FEditMenu->addAction(FindAction(QStringLiteral("actSelectAll")));

    FReportMenu = menuBar()->addMenu(tr("&Report"));
    FReportMenu->setObjectName(QStringLiteral("ReportMenu"));
    FReportMenu->addAction(FindAction(QStringLiteral("actPreview")));
    FReportMenu->addSeparator();
    FReportMenu->addAction(FindAction(QStringLiteral("actReportData")));
    FReportMenu->addAction(FindAction(QStringLiteral("actDataConnection")));
    FReportMenu->addAction(FindAction(QStringLiteral("actReportOptions")));
    FReportMenu->addAction(FindAction(QStringLiteral("actPreviewLocale")));
    FReportMenu->addSeparator();
    FReportMenu->addAction(FindAction(QStringLiteral("actAddPage")));
    FReportMenu->addAction(FindAction(QStringLiteral("actDeletePage")));

    FViewMenu = menuBar()->addMenu(tr("&View"));
    FViewMenu->setObjectName(QStringLiteral("ViewMenu"));

    FHelpMenu = menuBar()->addMenu(tr("&Help"));
    FHelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    // One About of the designer (it names the Qt version); the program adds its own after it.
    FHelpMenu->addAction(FindAction(QStringLiteral("actAboutDesigner")));
}

// The zoom box is editable but NoInsert keeps typed values out of its list. Both chosen and typed
// text go to ApplyZoomText.
void TfrxDesignerForm::CreateToolBars() {
    FStandardBar = addToolBar(tr("Standard"));
    FStandardBar->setObjectName(QStringLiteral("StandardToolBar"));
    FStandardBar->setIconSize(QSize(20, 20));
    for (const char* name : {"actNew", "actOpen", "actSave"})
        FStandardBar->addAction(FindAction(QString::fromLatin1(name)));
    FStandardBar->addSeparator();
    FStandardBar->addAction(FindAction(QStringLiteral("actUndo")));
    FStandardBar->addAction(FindAction(QStringLiteral("actRedo")));
    FStandardBar->addSeparator();
    FStandardBar->addAction(FindAction(QStringLiteral("actPreview")));
    FStandardBar->addSeparator();
    FZoomBox = new QComboBox(FStandardBar);
    FZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    FZoomBox->setEditable(true);
    FZoomBox->setInsertPolicy(QComboBox::NoInsert);
    FZoomBox->setMinimumContentsLength(10);
    for (const char* step : kZoomSteps)
        FZoomBox->addItem(QString::fromLatin1(step));
    FZoomBox->addItem(tr("Page width"));
    FZoomBox->addItem(tr("Whole page"));
    FZoomBox->setCurrentText(QStringLiteral("100%"));
    FZoomBox->setToolTip(tr("Zoom"));
    FStandardBar->addWidget(FZoomBox);
    connect(FZoomBox, &QComboBox::textActivated, this, &TfrxDesignerForm::ApplyZoomText);
}

// An empty class name from the palette means the user cancelled the insertion; any other name puts
// the canvas into placement mode and shows a hint for four seconds.
void TfrxDesignerForm::CreatePalette() {
    FPaletteBar = new designer::ObjectPalette(this);
    addToolBar(Qt::LeftToolBarArea, FPaletteBar);
    connect(FPaletteBar, &designer::ObjectPalette::insertRequested, this, [this](const QString& ClassName) {
        if (ClassName.isEmpty()) {
            FCanvas->cancelInsert();
            return;
        }
        FCanvas->beginInsert(ClassName);
        statusBar()->showMessage(tr("Click or drag on the page to place the new object"), 4000);
    });
}

// The sort choice is read from settings before the tree is filled, and it is written back whenever
// the box is toggled.
void TfrxDesignerForm::CreateDocks() {
    FDataDock = new QDockWidget(tr("Data"), this);
    FDataDock->setObjectName(QStringLiteral("DataDock"));
    auto* dataPanel = new QWidget(FDataDock);
    auto* dataLayout = new QVBoxLayout(dataPanel);
    dataLayout->setContentsMargins(4, 4, 4, 4);
    FDataTree = new DataTreeWidget(dataPanel);
    FSortFields = new QCheckBox(tr("&Sort fields"), dataPanel);
    FSortFields->setObjectName(QStringLiteral("SortFields"));
    FSortFields->setChecked(FSettings->sortDataTree());
    FDataTree->setSortFields(FSortFields->isChecked());
    connect(FSortFields, &QCheckBox::toggled, this, [this](bool On) {
        FDataTree->setSortFields(On);
        FSettings->setSortDataTree(On);
    });
    dataLayout->addWidget(FDataTree);
    dataLayout->addWidget(FSortFields);
    FDataDock->setWidget(dataPanel);
    addDockWidget(Qt::RightDockWidgetArea, FDataDock);

    FInspectorDock = new QDockWidget(tr("Properties"), this);
    FInspectorDock->setObjectName(QStringLiteral("InspectorDock"));
    FInspector = new ObjectInspector(FInspectorDock);
    FInspectorDock->setWidget(FInspector);
    addDockWidget(Qt::RightDockWidgetArea, FInspectorDock);
    splitDockWidget(FDataDock, FInspectorDock, Qt::Vertical);
    // Room for property names and their values side by side.
    resizeDocks({FDataDock}, {300}, Qt::Horizontal);

    // The dock toggle actions get object names so FindAction can reach them like the others.
    QAction* dataToggle = FDataDock->toggleViewAction();
    dataToggle->setObjectName(QStringLiteral("actShowDataTree"));
    dataToggle->setText(tr("&Data Tree"));
    QAction* inspectorToggle = FInspectorDock->toggleViewAction();
    inspectorToggle->setObjectName(QStringLiteral("actShowInspector"));
    inspectorToggle->setText(tr("&Properties"));
    FViewMenu->addAction(dataToggle);
    FViewMenu->addAction(inspectorToggle);
    QMenu* bars = FViewMenu->addMenu(tr("&Toolbars"));
    bars->addAction(FStandardBar->toggleViewAction());
    bars->addAction(FPaletteBar->toggleViewAction());
    FViewMenu->addSeparator();
    for (const char* name : {"actZoomIn", "actZoomOut", "actZoom100", "actFitPage", "actFitWidth"})
        FViewMenu->addAction(FindAction(QString::fromLatin1(name)));

    // One unit for the rulers and for lengths in the inspector.
    QMenu* units = FViewMenu->addMenu(tr("&Units"));
    units->setObjectName(QStringLiteral("UnitsMenu"));
    // A QActionGroup is exclusive by default, so only one unit stays checked. The canvas gets the
    // stored unit at the end, so the rulers match the menu before the first show.
    auto* unitGroup = new QActionGroup(this);
    const canvas::MeasureUnit chosen = canvas::unitFromKey(FSettings->units());
    for (canvas::MeasureUnit unit : {canvas::MeasureUnit::Millimetres, canvas::MeasureUnit::Centimetres,
                                     canvas::MeasureUnit::Inches, canvas::MeasureUnit::Pixels}) {
        QAction* a = units->addAction(canvas::unitName(unit));
        a->setObjectName(QStringLiteral("actUnits_") + canvas::unitKey(unit));
        a->setCheckable(true);
        a->setChecked(unit == chosen);
        unitGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, unit] {
            FCanvas->setUnit(unit);
            FSettings->setUnits(canvas::unitKey(unit));
        });
    }
    FCanvas->setUnit(chosen);
}

// The field and sample providers are lambdas evaluated on demand, so they always see the data tree
// as the last UpdateDataTree left it.
void TfrxDesignerForm::ConnectCanvas() {
    connect(FCanvas, &PageCanvas::modelChanged, this,
            [this](const QString& Text) { RunGuarded(this, [this, Text] { ReportChanged(Text); }); });
    connect(FCanvas, &PageCanvas::selectionChanged, this, [this] { UpdateActions(); });
    connect(FCanvas, &PageCanvas::zoomChanged, this, [this](double) { UpdateStatus(); });
    FCanvas->setFieldProvider([this] { return FDataTree->tables(); });
    FCanvas->setSampleSource([this] { return ExpressionSamples(); });
    // The canvas keeps the inspector on the selection (or the page) and redraws after its
    // changes; the window records them.
    FCanvas->connectInspector(FInspector);
    FInspector->setFieldProvider([this] { return FDataTree->tables(); });
    FInspector->setSampleSource([this] { return ExpressionSamples(); });
    connect(FInspector, &ObjectInspector::modelChanged, this,
            [this](const QString& Text) { RunGuarded(this, [this, Text] { ReportChanged(Text); }); });
}

// The two fit entries are matched by their translated text. Anything else is read as a percentage:
// "150 %" becomes 150 and a zoom of 1.5. Values outside 10 to 800, or text that is not a number,
// leave the zoom unchanged.
void TfrxDesignerForm::ApplyZoomText(const QString& Text) {
    if (Text == tr("Page width")) {
        FCanvas->fitWidth();
    } else if (Text == tr("Whole page")) {
        FCanvas->fitPage();
    } else {
        QString digits = Text;
        digits.remove(u'%');
        bool ok = false;
        const double percent = digits.trimmed().toDouble(&ok);
        if (ok && percent >= 10 && percent <= 800) FCanvas->setZoom(percent / 100.0);
    }
    // Runs even when the zoom did not change; when the box lacks focus this writes the actual zoom
    // back into it.
    UpdateStatus();
}

// The dock split and OnShow happen only on the first show.
void TfrxDesignerForm::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
    if (!FShownOnce) {
        FShownOnce = true;
        if (FDefaultDockSplit) {
            // Laid out now: most of the side's height for the properties, the rest for the data
            // and object trees.
            const int height = FDataDock->height() + FInspectorDock->height();
            // For example, a combined height of 1000 gives 400 to the data dock and 600 to the
            // inspector.
            resizeDocks({FDataDock, FInspectorDock}, {height * 2 / 5, height - height * 2 / 5}, Qt::Vertical);
        }
        if (OnShow) RunGuarded(this, [this] { OnShow(this); });
    }
    // An OnShow handler can close the window, in which case Closed has already fired and a loop
    // started now would never end, so the call returns instead.
    if (FClosed) return;
    QEventLoop loop;
    connect(this, &TfrxDesignerForm::Closed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

// If ConfirmDiscard throws, discard stays false and the window stays open. The layout is saved
// only when the close goes ahead.
void TfrxDesignerForm::closeEvent(QCloseEvent* Event) {
    bool discard = false;
    RunGuarded(this, [this, &discard] { discard = ConfirmDiscard(); });
    if (!discard) {
        Event->ignore();
        return;
    }
    SaveLayout();
    Event->accept();
    FClosed = true;
    emit Closed();
}

void TfrxDesignerForm::SaveLayout() {
    // The state is tagged with kLayoutVersion, and restoreState refuses a state saved under any
    // other version.
    FSettings->setWindowLayout(saveGeometry(), saveState(kLayoutVersion));
}

// The 1280×860 default shrinks to the available area less the frame and title bar. On a 1920×1040
// area it keeps its size and is placed at x 320 and y (1040−860−32)/2 = 74 from the area's corner.
// On a 1366×728 area it becomes 1280×688, placed at y 4.
void TfrxDesignerForm::FitToScreen() {
    // The first window fits the screen it opens on, title bar and frame included.
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    QSize size(1280, 860);
    if (where) {
        const QRect room = where->availableGeometry();
        constexpr int kFrame = 8, kTitleBar = 32;
        size = size.boundedTo(QSize(room.width() - 2 * kFrame, room.height() - kTitleBar - kFrame));
        resize(size);
        move(room.left() + (room.width() - size.width()) / 2,
             room.top() + std::max(0, (room.height() - size.height() - kTitleBar) / 2));
    } else {
        resize(size);
    }
}

void TfrxDesignerForm::RestoreLayout() {
    const QByteArray geometry = FSettings->windowGeometry();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    const QByteArray state = FSettings->windowState();
    // With no stored state, or one restoreState rejects, FDefaultDockSplit is set so the first
    // ShowModal applies the default split.
    FDefaultDockSplit = state.isEmpty() || !restoreState(state, kLayoutVersion);
    UpdateRecentMenu();
}

void TfrxDesignerForm::UpdateDataTree() {
    FDataTree->fill(FReport);
}

void TfrxDesignerForm::ShowStatusMessage(const QString& Text) {
    statusBar()->showMessage(Text, 8000);
}

// PageIndex -1 marks a fresh load, which always opens on a page tab. An index at or beyond
// PagesCount() is treated the same way. With pages [data, Page1], this opens on index 1.
void TfrxDesignerForm::AfterLoad(int PageIndex) {
    // A reload of the same design (undo, redo, preview) stays on the code tab.
    const bool code = FCodeShown && PageIndex >= 0;
    FScriptPage->setReport(FReport);
    RebuildTabs();
    int index = PageIndex;
    if (index < 0 || index >= FReport->PagesCount()) {
        // Open on the first printable page rather than on the data page.
        index = 0;
        for (int i = 0; i < FReport->PagesCount(); ++i)
            if (!IsDataPage(FReport->Pages(i))) {
                index = i;
                break;
            }
    }
    // If the report has no pages, ShowPage returns early and FCurrentPage stays -1, so no index
    // from the previous report points into this one.
    FCurrentPage = -1;
    ShowPage(index);
    if (code) ShowCode();
    UpdateDataTree();
    UpdateObjectTree();
    UpdateTitle();
    UpdateActions();
}

// Page tabs are at the same indices as the report's pages, and the code tab is appended last,
// which CodeTabIndex depends on. Signals are blocked so the clearing and refilling do not switch
// pages.
void TfrxDesignerForm::RebuildTabs() {
    const QSignalBlocker block(FTabs);
    while (FTabs->count() > 0)
        FTabs->removeTab(0);
    for (int i = 0; i < FReport->PagesCount(); ++i) {
        TfrxPage* page = FReport->Pages(i);
        const int tab = FTabs->addTab(PageTitle(page, i));
        FTabs->setTabToolTip(tab, page->ElementName());
    }
    const int code = FTabs->addTab(tr("Code"));
    FTabs->setTabToolTip(code, tr("The report's script"));
}

int TfrxDesignerForm::CodeTabIndex() const {
    return FTabs->count() - 1;
}

// FCurrentPage is kept. Going back to that same page tab still switches to it, because the tab
// handler also checks FCodeShown.
void TfrxDesignerForm::ShowCode(int Line) {
    FCodeShown = true;
    {
        // Blocked so setting the tab does not call the tab handler and run ShowCode again.
        const QSignalBlocker block(FTabs);
        FTabs->setCurrentIndex(CodeTabIndex());
    }
    FCentralStack->setCurrentWidget(FScriptPage);
    FScriptPage->revealLine(Line);
    UpdateStatus();
    UpdateActions();
}

// Changes tab titles in place without rebuilding, so the current tab and the code tab stay as they
// are. The loop stops at whichever count is smaller.
void TfrxDesignerForm::RenameTabs() {
    for (int i = 0; i < FReport->PagesCount() && i < FTabs->count(); ++i)
        FTabs->setTabText(i, PageTitle(FReport->Pages(i), i));
}

// An index outside the pages does nothing and leaves FCurrentPage and FCodeShown as they were.
// Stack index 0 is the canvas, added first in the constructor.
void TfrxDesignerForm::ShowPage(int Index) {
    if (Index < 0 || Index >= FReport->PagesCount()) return;
    FCurrentPage = Index;
    FCodeShown = false;
    FCentralStack->setCurrentIndex(0);
    {
        const QSignalBlocker block(FTabs);
        FTabs->setCurrentIndex(Index);
    }
    FCanvas->setPage(FReport, FReport->Pages(Index));
    UpdateStatus();
    UpdateActions();
}

void TfrxDesignerForm::SetCurrentPage(int Index) {
    ShowPage(Index);
}

// Only report pages have paper settings. A cancelled dialog, or an apply that returns false,
// records nothing.
void TfrxDesignerForm::PageSetup() {
    if (FCurrentPage < 0 || FCurrentPage >= FReport->PagesCount()) return;
    auto* page = dynamic_cast<TfrxReportPage*>(FReport->Pages(FCurrentPage));
    if (!page) return;
    PageSetupDialog dialog(page, FCanvas->unit(), this);
    if (dialog.exec() != QDialog::Accepted || !dialog.apply()) return;
    // The page redraws at its new size; the inspector shows the new values.
    FCanvas->refresh();
    ReportChanged(tr("Page Setup"));
}

void TfrxDesignerForm::EditReportData() {
    designer::ReportDataDialog dialog(FReport, this);
    if (dialog.exec() != QDialog::Accepted) return;
    if (dialog.apply()) ReportChanged(tr("Report data"));
}

void TfrxDesignerForm::EditReportOptions() {
    designer::ReportOptionsDialog dialog(FReport, this);
    if (dialog.exec() != QDialog::Accepted) return;
    if (dialog.apply()) {
        // A non-empty new password from the options dialog is passed to the load prompts before
        // the change is recorded.
        if (!dialog.newPassword().isEmpty()) FLoadPrompts->remember(dialog.newPassword());
        ReportChanged(tr("Report options"));
    }
}

// The name check ignores case and also looks at every named report object. With pages Page1 and
// page2, the new page is Page3.
void TfrxDesignerForm::AddPage() {
    // A name no page has yet: Page1, Page2, ...
    int n = 1;
    auto taken = [this](const QString& Name) {
        for (int i = 0; i < FReport->PagesCount(); ++i)
            if (FReport->Pages(i)->Name().compare(Name, Qt::CaseInsensitive) == 0) return true;
        return FReport->FindObject(Name) != nullptr;
    };
    while (taken(QStringLiteral("Page%1").arg(n)))
        ++n;
    auto page = std::make_unique<TfrxReportPage>();
    page->SetName(QStringLiteral("Page%1").arg(n));
    page->SetPaperSize(FDefaults.page.PaperSize);
    page->SetPaperWidth(FDefaults.page.PaperWidth);
    page->SetPaperHeight(FDefaults.page.PaperHeight);
    page->SetLeftMargin(FDefaults.page.LeftMargin);
    page->SetRightMargin(FDefaults.page.RightMargin);
    page->SetTopMargin(FDefaults.page.TopMargin);
    page->SetBottomMargin(FDefaults.page.BottomMargin);
    page->SetOrientation(FDefaults.page.Orientation);
    // The page takes the designer's default paper and margins, then the change is recorded before
    // the tabs are rebuilt and the last page is shown.
    FReport->Root()->AddObject(std::move(page));
    ReportChanged(tr("Add page"));
    RebuildTabs();
    ShowPage(FReport->PagesCount() - 1);
}

// The two refusals throw, and the RunGuarded wrapper around every caller handles them. The last
// remaining report page cannot be deleted.
void TfrxDesignerForm::DeletePage(int Index) {
    if (Index < 0 || Index >= FReport->PagesCount()) return;
    TfrxPage* page = FReport->Pages(Index);
    if (IsDataPage(page)) throw Exception(tr("The data page cannot be deleted"));
    int printable = 0;
    for (int i = 0; i < FReport->PagesCount(); ++i)
        if (dynamic_cast<TfrxReportPage*>(FReport->Pages(i))) ++printable;
    if (dynamic_cast<TfrxReportPage*>(page) && printable == 1)
        throw Exception(tr("A report needs at least one report page"));
    // The inspector is emptied before the page leaves the report, so it no longer shows the page's
    // objects.
    FInspector->setObjects(FReport, {});
    FReport->Root()->TakeObject(page);
    ReportChanged(tr("Delete page"));
    RebuildTabs();
    // Deleting index 3 of four pages leaves three, so index 2 is shown next. Deleting a middle
    // page shows the page that moved into its place.
    ShowPage(std::min(Index, FReport->PagesCount() - 1));
}

// ---- look ------------------------------------------------------------------------------------

QString TfrxDesignerForm::DocumentName() const {
    return FReport->FileName().isEmpty() ? tr("Untitled") : QFileInfo(FReport->FileName()).fileName();
}

void TfrxDesignerForm::UpdateTitle() {
    // Qt shows the "[*]" placeholder only while windowModified is true.
    setWindowTitle(QStringLiteral("%1[*] - %2").arg(DocumentName(), QCoreApplication::applicationName()));
    setWindowModified(IsModified());
    FStatusFile->setText(FReport->FileName().isEmpty() ? tr("New report") : FReport->FileName());
}

// Besides enabling Undo and Redo, the texts name the step. When nothing is left to undo because
// older steps were dropped, the Undo text says how many. The budget is in bytes and is shifted by
// 20 into megabytes, so 67108864 shows as 64.
void TfrxDesignerForm::UpdateActions() {
    QAction* undo = FindAction(QStringLiteral("actUndo"));
    undo->setEnabled(FUndo.canUndo());
    if (FUndo.canUndo())
        undo->setText(tr("&Undo %1").arg(FUndo.undoText()));
    else if (FUndo.droppedCount() > 0)
        // The bottom of a history that had to give up its oldest steps: say so.
        undo->setText(tr("&Undo (%n older step(s) dropped to save memory)", nullptr, FUndo.droppedCount()));
    else
        undo->setText(tr("&Undo"));
    undo->setStatusTip(FUndo.droppedCount() > 0
                           ? tr("The history keeps within %1 MB: its %n oldest step(s) were dropped", nullptr,
                                FUndo.droppedCount())
                                 .arg(FUndo.budget() >> 20)
                           : QString());
    QAction* redo = FindAction(QStringLiteral("actRedo"));
    redo->setEnabled(FUndo.canRedo());
    redo->setText(FUndo.canRedo() ? tr("&Redo %1").arg(FUndo.redoText()) : tr("&Redo"));
    // The page commands are off on the code tab and on the data page.
    const bool dataPage =
        FCurrentPage >= 0 && FCurrentPage < FReport->PagesCount() && IsDataPage(FReport->Pages(FCurrentPage));
    FindAction(QStringLiteral("actDeletePage"))->setEnabled(FCurrentPage >= 0 && !dataPage && !FCodeShown);
    FindAction(QStringLiteral("actPageSetup"))
        ->setEnabled(!FCodeShown && FCurrentPage >= 0 && FCurrentPage < FReport->PagesCount() &&
                     dynamic_cast<TfrxReportPage*>(FReport->Pages(FCurrentPage)));
    // On the code tab the editor takes the keys itself (it overrides the shortcuts); the
    // menu's clipboard commands go to it, the canvas's own commands stay off.
    const bool selected = FCodeShown || FCanvas->hasSelection();
    for (const char* name : {"actCut", "actCopy"})
        FindAction(QString::fromLatin1(name))->setEnabled(selected);
    FindAction(QStringLiteral("actPaste"))->setEnabled(true);
    FindAction(QStringLiteral("actDelete"))->setEnabled(!FCodeShown && FCanvas->hasSelection());
    FindAction(QStringLiteral("actSelectAll"))->setEnabled(!FCodeShown);
}

// A report page shows its paper size in millimetres, and any other page shows its element name
// minus the first four characters. On the code tab, the report's script language is shown instead,
// defaulting to PascalScript.
void TfrxDesignerForm::UpdateStatus() {
    QString pageText;
    if (FCurrentPage >= 0 && FCurrentPage < FReport->PagesCount()) {
        if (auto* page = dynamic_cast<TfrxReportPage*>(FReport->Pages(FCurrentPage)))
            pageText = tr("%1 × %2 mm").arg(page->PaperWidth()).arg(page->PaperHeight());
        else
            pageText = FReport->Pages(FCurrentPage)->ElementName().mid(4);
    }
    if (FCodeShown)
        pageText = FReport->Root()->Prop(report::attr::ScriptLanguage, QStringLiteral("PascalScript"));
    FStatusPage->setText(pageText);
    // The zoom is rounded to a whole percent, so 0.755 shows as 76%. The box is left alone while
    // it has focus so the user's typing is not overwritten.
    const QString zoom = QStringLiteral("%1%").arg(qRound(FCanvas->zoom() * 100));
    FStatusZoom->setText(zoom);
    if (!FZoomBox->hasFocus()) FZoomBox->setCurrentText(zoom);
}
