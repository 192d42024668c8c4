#include "DesignerTestSupport.h"

#include "DesignerDM.h"
#include "DesktopDesignerPlatform.h"
#include "OrlindeMain.h"
#include "designer/DataTreeWidget.h"
#include "designer/TfrxDesignerForm.h"
#include "report/Report.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

QString ExampleReport() {
    return QStringLiteral(ORLINDE_SOURCE_DIR "/examples/orders.fr3");
}

QString Fixture(const QString& Name) {
    return QStringLiteral(ORLINDE_SOURCE_DIR "/tests/designer/fixtures/") + Name;
}

QString ScriptedDialogs::reportFileName(QWidget*, bool save, const QString& current, const QString&) {
    return fileName ? fileName(save, current) : QString();
}

int ScriptedDialogs::askToSaveChanges(QWidget*, const QString& text) {
    return saveChanges ? saveChanges(text) : int(QMessageBox::Cancel);
}

std::optional<QString> ScriptedDialogs::reportPassword(QWidget*) {
    return password ? password() : std::nullopt;
}

void ScriptedDialogs::showLoadErrors(QWidget*, const QStringList& errors) {
    loadErrors.push_back(errors);
}

std::optional<QString> ScriptedDialogs::databasePassword(const render::DataConnectionConfig& connection,
                                                         const QString&) {
    return databasePasswordFor ? databasePasswordFor(connection) : std::nullopt;
}

bool ScriptedDialogs::approveDatabaseServer(const render::DataConnectionConfig& connection) {
    return approveServer && approveServer(connection);
}

void RunDesigner(const QStringList& Arguments,
                 const std::function<void(TfrxDesignerForm& Form, TDesignerDM& DM)>& Body) {
    ScriptedDialogs dialogs;
    RunDesigner(Arguments, dialogs, Body);
}

void RunDesigner(const QStringList& Arguments, ScriptedDialogs& Dialogs,
                 const std::function<void(TfrxDesignerForm& Form, TDesignerDM& DM)>& Body) {
    app::DesktopDesignerPlatform platform(Dialogs);
    bool ran = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        TfrxDesignerForm* form = platform.Form();
        if (!form || !form->isVisible() || ran) return;
        ran = true;
        timer.stop();
        // The report belongs to the data module the program made.
        if (auto* dm = dynamic_cast<TDesignerDM*>(form->Report()->Owner()))
            Body(*form, *dm);
        else
            ADD_FAILURE() << "the report has no data module";
        const auto previous = Dialogs.saveChanges;
        Dialogs.saveChanges = [](const QString&) { return int(QMessageBox::Discard); };
        form->close();
        Dialogs.saveChanges = previous;
    });
    timer.start();
    EXPECT_EQ(OrlindeMain(Arguments, &platform), 0);
    EXPECT_TRUE(ran) << "the designer window never showed";
    EXPECT_TRUE(platform.TerminateRequested());
}

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> Handle)
    : FHandle(std::move(Handle)), FTimer(new QTimer) {
    FTimer->setInterval(15);
    QObject::connect(FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer->start();
}

ModalWatcher::~ModalWatcher() {
    delete FTimer;
}

void ModalWatcher::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || qobject_cast<TfrxDesignerForm*>(modal) || !modal->isVisible()) return;
    SeenModal seen;
    seen.ClassName = QString::fromLatin1(modal->metaObject()->className());
    seen.Title = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.Text = box->text();
        seen.Icon = box->icon();
        seen.Buttons = int(box->standardButtons());
    }
    FSeen.push_back(seen);
    if (FHandle) FHandle(modal);
    if (modal->isVisible()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

QString MemoText(TfrxDesignerForm& Form, const QString& Name) {
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(Form.Report()->FindObject(Name));
    return memo ? memo->Text() : QString();
}

void SetMemoText(TfrxDesignerForm& Form, const QString& Name, const QString& Text) {
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(Form.Report()->FindObject(Name));
    ASSERT_NE(memo, nullptr) << Name.toStdString();
    memo->SetText(Text);
}

QStringList RegistryFields(TDesignerDM& DM, const QString& Table) {
    TfrxUserDataSet* ds = DM.tables->frxUserDataSetByName(Table);
    return ds ? ds->Fields() : QStringList();
}

bool RegistryHas(TDesignerDM& DM, const QString& Table) {
    return DM.tables->frxUserDataSetByName(Table) != nullptr;
}

QStringList DataTreeLines(TfrxDesignerForm& Form) {
    QStringList lines;
    for (const auto& [table, fields] : Form.DataTree()->tables())
        lines << table + QStringLiteral(": ") + fields.join(QStringLiteral(", "));
    return lines;
}
