#pragma once

#include "designer/DialogService.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;
class QTimer;
class TDesignerDM;
class TfrxDesignerForm;

QString ExampleReport();
QString Fixture(const QString& Name);

// The designer's questions answered by the test. RunDesigner hands it to the program as
// its dialogs. An unset answer is the user cancelling.
class ScriptedDialogs : public designer::DialogService {
public:
    // A report file to open (save false) or to save to.
    std::function<QString(bool save, const QString& current)> fileName;
    // QMessageBox::Save, Discard or Cancel for unsaved changes.
    std::function<int(const QString& text)> saveChanges;
    std::function<std::optional<QString>()> password;
    // Every load's errors, as the error box would show them.
    std::vector<QStringList> loadErrors;
    // A database's password question and the approval of a server; unset: cancel, refuse.
    std::function<std::optional<QString>(const render::DataConnectionConfig& connection)> databasePasswordFor;
    std::function<bool(const render::DataConnectionConfig& connection)> approveServer;
    // Every failure the windows showed, as the error display got it.
    QStringList errors;

    QString reportFileName(QWidget* parent, bool save, const QString& current,
                           const QString& extension) override;
    int askToSaveChanges(QWidget* parent, const QString& text) override;
    std::optional<QString> reportPassword(QWidget* parent) override;
    void showLoadErrors(QWidget* parent, const QStringList& errors) override;
    std::optional<QString> databasePassword(const render::DataConnectionConfig& connection,
                                            const QString& serverMessage) override;
    bool approveDatabaseServer(const render::DataConnectionConfig& connection) override;
    void showError(QWidget* parent, const QString& message) override;
};

// Runs the program on the arguments, through the function main calls, with Dialogs as its
// dialogs. Body runs inside the designer's modal run; then the window is closed, dropping
// unsaved changes.
void RunDesigner(const QStringList& Arguments, ScriptedDialogs& Dialogs,
                 const std::function<void(TfrxDesignerForm& Form, TDesignerDM& dm)>& Body);
// The same with dialogs that cancel.
void RunDesigner(const QStringList& Arguments,
                 const std::function<void(TfrxDesignerForm& Form, TDesignerDM& dm)>& Body);

// A modal window seen while a watcher was active.
struct SeenModal {
    QString className;
    QString title;
    QString text;  // a message box's text
    int icon = -1; // a message box's icon
    int buttons = 0;
};

// Watches for modal windows other than the designer itself: each one found is recorded,
// handed to Handle (which may act on it, e.g. tick and accept), and closed if still open.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> Handle = {});
    ~ModalWatcher();
    const std::vector<SeenModal>& seen() const { return m_seen; }

private:
    void poll();
    std::function<void(QWidget*)> m_handle;
    std::vector<SeenModal> m_seen;
    QTimer* m_timer;
};

// The text of the report's first memo with that name.
QString MemoText(TfrxDesignerForm& Form, const QString& Name);
void SetMemoText(TfrxDesignerForm& Form, const QString& Name, const QString& Text);
// Fields of a registry table, or empty when there is no such table.
QStringList registryFields(TDesignerDM& dm, const QString& Table);
bool RegistryHas(TDesignerDM& dm, const QString& Table);
// The data tree as "Table: Field, Field" lines.
QStringList DataTreeLines(TfrxDesignerForm& Form);
