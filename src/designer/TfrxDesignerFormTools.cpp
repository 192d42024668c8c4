// The designer window's authoring tools: formatting and alignment toolbars, the object tree
// and the user guide.
#include "designer/TfrxDesignerForm.h"

#include "designer/DataTreeWidget.h"
#include "designer/canvas/ObjectInspector.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/tools/AlignToolBar.h"
#include "designer/tools/BandSetupDialog.h"
#include "designer/tools/FormatToolBar.h"
#include "designer/tools/ObjectTreeWidget.h"
#include "designer/tools/UserGuideWindow.h"
#include "designer/tools/VariablesDialog.h"
#include "ui/DefaultErrorDisplay.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>

void TfrxDesignerForm::CreateAuthoringTools() {
    FFormatBar = new tools::FormatToolBar(FCanvas, this);
    addToolBar(Qt::TopToolBarArea, FFormatBar);
    addToolBarBreak(Qt::TopToolBarArea);
    FAlignBar = new tools::AlignToolBar(FCanvas, this);
    addToolBar(Qt::TopToolBarArea, FAlignBar);
    // The inspector's edits change what the toolbar shows.
    connect(FInspector, &ObjectInspector::modelChanged, FFormatBar,
            &tools::FormatToolBar::updateFromSelection);

    FObjectTreeDock = new QDockWidget(tr("Objects"), this);
    FObjectTreeDock->setObjectName(QStringLiteral("ObjectTreeDock"));
    FObjectTree = new tools::ObjectTreeWidget(FObjectTreeDock);
    FObjectTreeDock->setWidget(FObjectTree);
    addDockWidget(Qt::RightDockWidgetArea, FObjectTreeDock);
    tabifyDockWidget(FDataDock, FObjectTreeDock);
    FDataDock->raise();
    connect(FObjectTree, &tools::ObjectTreeWidget::objectChosen, this,
            [this](int PageIndex, TfrxComponent* Object) {
                RunGuarded(this, [&] {
                    if (PageIndex != FCurrentPage || FCodeShown) ShowPage(PageIndex);
                    FCanvas->setSelectedObjects(Object == FReport->Pages(FCurrentPage)
                                                    ? QList<TfrxComponent*>()
                                                    : QList<TfrxComponent*>{Object});
                });
            });
    connect(FObjectTree, &tools::ObjectTreeWidget::modelChanged, this, [this](const QString& Text) {
        RunGuarded(this, [this, &Text] {
            FCanvas->refresh();
            ReportChanged(Text);
        });
    });
    connect(FCanvas, &PageCanvas::selectionChanged, FObjectTree,
            [this] { FObjectTree->showSelection(FCanvas->selectedObjects()); });

    // A new data band asks for its data set, a new group header for its condition.
    FCanvas->setBandSetup([this](TfrxComponent* Band) {
        if (!tools::BandSetupDialog::asksFor(Band)) return true;
        tools::BandSetupDialog dialog(Band, FDataTree->tables(), this);
        if (dialog.exec() != QDialog::Accepted) return false;
        dialog.apply();
        return true;
    });

    QAction* treeToggle = FObjectTreeDock->toggleViewAction();
    treeToggle->setObjectName(QStringLiteral("actShowObjectTree"));
    treeToggle->setText(tr("&Object Tree"));
    const QList<QAction*> viewItems = FViewMenu->actions();
    FViewMenu->insertAction(viewItems.size() > 2 ? viewItems.at(2) : nullptr, treeToggle);
    for (QAction* a : viewItems)
        if (a->menu() && a->menu()->title() == tr("&Toolbars")) {
            a->menu()->addAction(FFormatBar->toggleViewAction());
            a->menu()->addAction(FAlignBar->toggleViewAction());
        }

    QAction* variables = AddAction(QStringLiteral("actReportVariables"), tr("&Variables..."), {}, [this] {
        tools::VariablesDialog dialog(FReport, this);
        if (dialog.exec() == QDialog::Accepted && dialog.apply()) ReportChanged(tr("Variables"));
    });
    const QList<QAction*> reportItems = FReportMenu->actions();
    const qsizetype data = reportItems.indexOf(FindAction(QStringLiteral("actReportData")));
    FReportMenu->insertAction(reportItems.value(data + 1), variables);

    QAction* guide = AddAction(QStringLiteral("actUserGuide"), tr("&User Guide"), QKeySequence::HelpContents,
                               [this] { ShowUserGuide(); });
    FHelpMenu->insertAction(FHelpMenu->actions().value(0), guide);
    FHelpMenu->insertSeparator(FHelpMenu->actions().value(1));
}

void TfrxDesignerForm::UpdateObjectTree() {
    FObjectTree->setReport(FReport);
    FObjectTree->showSelection(FCanvas->selectedObjects());
}

void TfrxDesignerForm::ShowUserGuide() {
    if (!FUserGuide) FUserGuide = new tools::UserGuideWindow(this);
    FUserGuide->show();
    FUserGuide->raise();
    FUserGuide->activateWindow();
}
