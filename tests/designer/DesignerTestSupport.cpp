/*
 * Helpers that run the real designer program inside a test. RunDesigner calls the program's main
 * function with a ScriptedDialogs object as its dialog service. A 10 ms timer waits until the
 * designer form is visible, runs the body once against the form and its data module, then closes
 * the form. ScriptedDialogs answers each question from the function the test set: empty, cancel or
 * refuse when unset. It also keeps every load error list and error message it is handed.
 * ModalWatcher polls every 15 ms for other modal windows, and the rest read memos, registry tables
 * and the data tree.
 */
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

// ORLINDE_SOURCE_DIR is pasted as a string literal, so the path points into the source tree fixed
// at build time.
QString ExampleReport() {
    return QStringLiteral(ORLINDE_SOURCE_DIR "/examples/orders.fr3");
}

QString Fixture(const QString& Name) {
    return QStringLiteral(ORLINDE_SOURCE_DIR "/tests/designer/fixtures/") + Name;
}

// With no scripted fileName the answer is an empty name; the parent and extension arguments are
// ignored.
QString ScriptedDialogs::reportFileName(QWidget*, bool save, const QString& current, const QString&) {
    return fileName ? fileName(save, current) : QString();
}

// Cancel when unscripted: an unexpected question about unsaved changes keeps them, as OpenReport
// and NewReport returning false show in the window tests.
int ScriptedDialogs::askToSaveChanges(QWidget*, const QString& text) {
    return saveChanges ? saveChanges(text) : int(QMessageBox::Cancel);
}

std::optional<QString> ScriptedDialogs::reportPassword(QWidget*) {
    return password ? password() : std::nullopt;
}

void ScriptedDialogs::showLoadErrors(QWidget*, const QStringList& shown) {
    loadErrors.push_back(shown);
}

void ScriptedDialogs::showError(QWidget*, const QString& message) {
    errors << message;
}

std::optional<QString> ScriptedDialogs::databasePassword(const render::DataConnectionConfig& connection,
                                                         const QString&) {
    // The server message is ignored; with no scripted answer the result is nullopt, the cancelled
    // case.
    return databasePasswordFor ? databasePasswordFor(connection) : std::nullopt;
}

bool ScriptedDialogs::approveDatabaseServer(const render::DataConnectionConfig& connection) {
    // The && means an unset approveServer refuses without being called.
    return approveServer && approveServer(connection);
}

void RunDesigner(const QStringList& Arguments,
                 const std::function<void(TfrxDesignerForm& Form, TDesignerDM& dm)>& Body) {
    ScriptedDialogs dialogs;
    RunDesigner(Arguments, dialogs, Body);
}

// Dialogs is used by reference for the whole run, so answers a body sets take effect at once.
void RunDesigner(const QStringList& Arguments, ScriptedDialogs& Dialogs,
                 const std::function<void(TfrxDesignerForm& Form, TDesignerDM& dm)>& Body) {
    app::DesktopDesignerPlatform platform(Dialogs);
    // ran is read after OrlindeMain returns to tell a body that never ran from one that passed.
    bool ran = false;
    QTimer timer;
    timer.setInterval(10);
    // OrlindeMain blocks in its own event loop, so this callback fires from inside the program,
    // after the program built and showed its form.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        TfrxDesignerForm* form = platform.designerForm();
        // Ticks before the form exists or is shown just return and wait for the next one.
        if (!form || !form->isVisible() || ran) return;
        ran = true;
        // Stopped before Body runs, because Body may spin nested event loops (modal dialogs,
        // qWaitFor) in which another tick would otherwise fire.
        timer.stop();
        // The report belongs to the data module the program made.
        if (auto* dm = dynamic_cast<TDesignerDM*>(form->Report()->Owner()))
            Body(*form, *dm);
        else
            ADD_FAILURE() << "the report has no data module";
        // For the close only, unsaved changes are discarded, so a test's edits cannot make the
        // window refuse to close and keep the program running. The test's own answer is put back
        // afterwards.
        const auto previous = Dialogs.saveChanges;
        Dialogs.saveChanges = [](const QString&) { return int(QMessageBox::Discard); };
        form->close();
        Dialogs.saveChanges = previous;
    });
    timer.start();
    // The program must return 0, and only then are the body's run and the termination request
    // checked.
    EXPECT_EQ(OrlindeMain(Arguments, &platform), 0);
    EXPECT_TRUE(ran) << "the designer window never showed";
    EXPECT_TRUE(platform.terminateRequested());
}

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> Handle)
    : m_handle(std::move(Handle)), m_timer(new QTimer) {
    m_timer->setInterval(15);
    QObject::connect(m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer->start();
}

ModalWatcher::~ModalWatcher() {
    delete m_timer;
}

void ModalWatcher::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // The designer form, itself modal during the run, and hidden widgets are skipped, so only
    // windows the designer opens are recorded.
    if (!modal || qobject_cast<TfrxDesignerForm*>(modal) || !modal->isVisible()) return;
    SeenModal seen;
    seen.className = QString::fromLatin1(modal->metaObject()->className());
    seen.title = modal->windowTitle();
    // Only message boxes fill text, icon and buttons; other windows keep icon -1 and buttons 0.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = int(box->standardButtons());
    }
    m_seen.push_back(seen);
    if (m_handle) m_handle(modal);
    // Closed only if the handler left it open; reject() ends the dialog's exec with a rejected
    // result, so the code that opened it carries on.
    if (modal->isVisible()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

QString MemoText(TfrxDesignerForm& Form, const QString& Name) {
    // A missing object and one that is not a memo both give an empty string.
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(Form.Report()->FindObject(Name));
    return memo ? memo->Text() : QString();
}

void SetMemoText(TfrxDesignerForm& Form, const QString& Name, const QString& Text) {
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(Form.Report()->FindObject(Name));
    // An ASSERT in a void helper returns only from this helper; the calling test body keeps
    // running, with the failure recorded.
    ASSERT_NE(memo, nullptr) << Name.toStdString();
    memo->SetText(Text);
}

QStringList registryFields(TDesignerDM& dm, const QString& Table) {
    // A missing table gives an empty list, the same as a table with no fields.
    TfrxUserDataSet* ds = dm.tables->frxUserDataSetByName(Table);
    return ds ? ds->Fields() : QStringList();
}

bool RegistryHas(TDesignerDM& dm, const QString& Table) {
    return dm.tables->frxUserDataSetByName(Table) != nullptr;
}

QStringList DataTreeLines(TfrxDesignerForm& Form) {
    QStringList lines;
    // One line per table, in the order the tree's tables() gives them. For example Kupci with
    // Naziv and Grad gives "Kupci: Naziv, Grad".
    for (const auto& [table, fields] : Form.DataTree()->tables())
        lines << table + QStringLiteral(": ") + fields.join(QStringLiteral(", "));
    return lines;
}
