// The designer window's authoring tools: formatting and alignment toolbars, the object tree
// and the user guide.
#include "designer/TfrxDesignerForm.h"

#include "designer/DataTreeWidget.h"
#include "designer/canvas/ObjectInspector.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/code/ScriptPage.h"
#include "designer/tools/AlignToolBar.h"
#include "designer/tools/BandSetupDialog.h"
#include "designer/tools/EventsPanel.h"
#include "designer/tools/FormatToolBar.h"
#include "designer/tools/ObjectTreeWidget.h"
#include "designer/tools/StylesDialog.h"
#include "designer/tools/UserGuideWindow.h"
#include "designer/tools/VariablesDialog.h"
#include "ui/DefaultErrorDisplay.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QTabWidget>

// Dereferences the canvas, the inspector, both side docks, the View, Report and Help menus and the
// Report > Data action, so it must run after they are created.
void TfrxDesignerForm::CreateAuthoringTools() {
    auto* formatBar = new tools::FormatToolBar(FCanvas, this);
    FFormatBar = formatBar;
    // The alignment bar beside the short standard bar, the formatting bar on a row of its
    // own: both whole at 1366 pixels.
    FAlignBar = new tools::AlignToolBar(FCanvas, this);
    // Added in this order, the alignment bar shares the first top row with the standard bar, and
    // the break puts the formatting bar alone on the next row.
    addToolBar(Qt::TopToolBarArea, FAlignBar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, FFormatBar);
    // The inspector's edits change what the toolbar shows.
    connect(FInspector, &ObjectInspector::modelChanged, formatBar,
            &tools::FormatToolBar::updateFromSelection);

    FObjectTreeDock = new QDockWidget(tr("Objects"), this);
    FObjectTreeDock->setObjectName(QStringLiteral("ObjectTreeDock"));
    FObjectTree = new tools::ObjectTreeWidget(FObjectTreeDock);
    FObjectTreeDock->setWidget(FObjectTree);
    addDockWidget(Qt::RightDockWidgetArea, FObjectTreeDock);
    // The object tree becomes a tab beside the data tree, and raise() keeps the data tab in front.
    tabifyDockWidget(FDataDock, FObjectTreeDock);
    // The properties get most of the height (again once the window is shown and laid out).
    resizeDocks({FDataDock, FInspectorDock}, {280, 420}, Qt::Vertical);
    FDataDock->raise();
    connect(FObjectTree, &tools::ObjectTreeWidget::objectChosen, this,
            [this](int PageIndex, TfrxComponent* Object) {
                RunGuarded(this, [&] {
                    // The page is switched only when it differs or the Code tab is in front.
                    // Choosing the page itself clears the selection, and any other object becomes
                    // the only one selected.
                    if (PageIndex != FCurrentPage || FCodeShown) ShowPage(PageIndex);
                    FCanvas->setSelectedObjects(Object == FReport->Pages(FCurrentPage)
                                                    ? QList<TfrxComponent*>()
                                                    : QList<TfrxComponent*>{Object});
                });
            });
    connect(FObjectTree, &tools::ObjectTreeWidget::modelChanged, this, [this](const QString& Text) {
        RunGuarded(this, [this, &Text] {
            // The canvas redraws the changed objects first. ReportChanged then records the step
            // and rebuilds this tree and the inspector.
            FCanvas->refresh();
            ReportChanged(Text);
        });
    });
    connect(FCanvas, &PageCanvas::selectionChanged, FObjectTree,
            [this] { FObjectTree->showSelection(FCanvas->selectedObjects()); });

    // A new data band asks for its data set, a new group header for its condition.
    FCanvas->setBandSetup([this](TfrxComponent* Band) {
        // Returns true to keep the new band, false when its dialog is cancelled. Bands that ask
        // for nothing are kept without a dialog.
        if (!tools::BandSetupDialog::asksFor(Band)) return true;
        tools::BandSetupDialog dialog(Band, FDataTree->tables(), this);
        // The expression editor gets the data tree's tables and the preview's samples through
        // callbacks, so they are only built when the editor asks for them.
        dialog.editExpression = [this, &dialog, Band](QString& Condition) {
            return MemoEditorDialog::editExpression(
                &dialog, Condition, Band->Name(), Band, [this] { return FDataTree->tables(); },
                [this] { return ExpressionSamples(); });
        };
        if (dialog.exec() != QDialog::Accepted) return false;
        dialog.apply();
        return true;
    });

    // The inspector's Events tab.
    FEvents = new tools::EventsPanel;
    auto* inspectorTabs = new QTabWidget(FInspectorDock);
    inspectorTabs->setObjectName(QStringLiteral("InspectorTabs"));
    inspectorTabs->setDocumentMode(true);
    inspectorTabs->addTab(FInspector, tr("Properties"));
    inspectorTabs->addTab(FEvents, tr("Events"));
    FInspectorDock->setWidget(inspectorTabs);
    auto showEvents = [this] {
        const QList<TfrxComponent*> selected = FCanvas->selectedObjects();
        // One selected object goes to the Events panel as it is, no selection shows the page, and
        // a selection of several shows nothing.
        FEvents->setObject(FReport, selected.size() == 1 ? selected.first()
                                    : selected.isEmpty() ? static_cast<TfrxComponent*>(FCanvas->page())
                                                         : nullptr);
    };
    connect(FCanvas, &PageCanvas::selectionChanged, FEvents, showEvents);
    connect(FCanvas, &PageCanvas::modelChanged, FEvents, showEvents);
    connect(FEvents, &tools::EventsPanel::aboutToEdit, this, [this] { FScriptPage->commitPending(); });
    connect(FEvents, &tools::EventsPanel::modelChanged, this, [this](const QString& Text) {
        RunGuarded(this, [this, &Text] {
            FScriptPage->setReport(FReport);
            ReportChanged(Text);
        });
    });
    connect(FEvents, &tools::EventsPanel::handlerRequested, this, [this](int Line) { ShowCode(Line); });

    QAction* treeToggle = FObjectTreeDock->toggleViewAction();
    treeToggle->setObjectName(QStringLiteral("actShowObjectTree"));
    treeToggle->setText(tr("&Object Tree"));
    const QList<QAction*> viewItems = FViewMenu->actions();
    // The tree toggle goes before the third View item, or at the end when View has two items or
    // fewer. The toolbar toggles are added only if a submenu titled "&Toolbars" exists.
    FViewMenu->insertAction(viewItems.size() > 2 ? viewItems.at(2) : nullptr, treeToggle);
    for (QAction* a : viewItems)
        if (a->menu() && a->menu()->title() == tr("&Toolbars")) {
            a->menu()->addAction(FFormatBar->toggleViewAction());
            a->menu()->addAction(FAlignBar->toggleViewAction());
        }

    QAction* variables = AddAction(QStringLiteral("actReportVariables"), tr("&Variables..."), {}, [this] {
        tools::VariablesDialog dialog(FReport, this);
        dialog.editExpression = [this, &dialog](const QString& Name, QString& Expression) {
            return MemoEditorDialog::editExpression(
                &dialog, Expression, Name, FReport->Root(), [this] { return FDataTree->tables(); },
                [this] { return ExpressionSamples(); });
        };
        // A step is recorded only when the dialog is accepted and apply reports a change.
        if (dialog.exec() == QDialog::Accepted && dialog.apply()) ReportChanged(tr("Variables"));
    });
    QAction* styles = AddAction(QStringLiteral("actReportStyles"), tr("&Styles..."), {}, [this] {
        tools::StylesDialog dialog(FReport, this);
        if (dialog.exec() == QDialog::Accepted && dialog.apply()) ReportChanged(tr("Styles"));
    });
    const QList<QAction*> reportItems = FReportMenu->actions();
    const qsizetype dataItem = reportItems.indexOf(FindAction(QStringLiteral("actReportData")));
    // Both are inserted before the item that followed Report > Data, so the order is Data,
    // Variables, Styles. Without that action indexOf gives -1 and value(0) puts both first. When
    // Data is last, value() gives null and both are appended.
    FReportMenu->insertAction(reportItems.value(dataItem + 1), variables);
    FReportMenu->insertAction(reportItems.value(dataItem + 1), styles);

    QAction* guide = AddAction(QStringLiteral("actUserGuide"), tr("&User Guide"), QKeySequence::HelpContents,
                               [this] { ShowUserGuide(); });
    FHelpMenu->insertAction(FHelpMenu->actions().value(0), guide);
    // The guide becomes the first Help item, and a separator goes right after it. In an otherwise
    // empty Help menu value(1) is null, so the separator is appended.
    FHelpMenu->insertSeparator(FHelpMenu->actions().value(1));
}

void TfrxDesignerForm::UpdateObjectTree() {
    // The tree is rebuilt from the report, and then the canvas selection is marked in it again.
    FObjectTree->setReport(FReport);
    FObjectTree->showSelection(FCanvas->selectedObjects());
}

void TfrxDesignerForm::ForgetObjects() {
    // Only the Events panel lets go here. LoadBytes clears the inspector itself before calling
    // this.
    FEvents->setObject(FReport, nullptr);
}

void TfrxDesignerForm::ShowUserGuide() {
    // Created once, on the first call, as a child of the window. Later calls show and raise the
    // same window.
    if (!FUserGuide) FUserGuide = new tools::UserGuideWindow(this);
    FUserGuide->show();
    FUserGuide->raise();
    FUserGuide->activateWindow();
}
