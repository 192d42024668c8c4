#include "MainDesignerShow.h"

#include "DesignerDM.h"
#include "designer/TfrxDesignerForm.h"
#include "report/Exception.h"
#include "ui/DefaultErrorDisplay.h"

#include <QMenu>
#include <QMenuBar>

namespace {
// A menu item bound to an action of the data module: its caption, and its execute
// handler with escaping failures sent to the default error display.
QAction* BindTo(TAction* Action, TfrxDesignerForm* Owner) {
    auto* item = new QAction(Action->Caption, Owner);
    item->setObjectName(Action->Name());
    item->setEnabled(Action->Enabled);
    QObject::connect(item, &QAction::triggered, Owner,
                     [Action, Owner] { RunGuarded(Owner, [Action] { Action->Execute(); }); });
    return item;
}
} // namespace

void MainDesignerShow(TDesignerDM& dm, void* Sender) {
    if (!Sender) return;
    auto* form = qobject_cast<TfrxDesignerForm*>(static_cast<QObject*>(Sender));
    if (!form) throw Exception(QStringLiteral("Invalid class typecast"));

    QMenuBar* mainMenu = form->MainMenu();
    QMenu* designer = new QMenu(QStringLiteral("Designer"), form);
    designer->setObjectName(QStringLiteral("DesignerMenu"));
    mainMenu->insertMenu(form->HelpMenu()->menuAction(), designer);
    designer->addAction(BindTo(dm.aiSkeniranje, form));
    designer->addAction(BindTo(dm.aiTablice, form));
    form->HelpMenu()->addAction(BindTo(dm.aiAbout, form));
    // The preview's sample tables and the data connection's "Add to designer tables".
    form->SetDesignerTables(dm.tables, &dm);
}
