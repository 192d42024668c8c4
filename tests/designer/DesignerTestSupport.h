#pragma once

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

// Runs the program on the arguments, through the function main calls. Body runs inside the
// designer's modal run; then the window is closed, dropping unsaved changes.
void RunDesigner(const QStringList& Arguments,
                 const std::function<void(TfrxDesignerForm& Form, TDesignerDM& DM)>& Body);

// Answers password prompts for as long as it lives.
class TPasswordAsk {
public:
    explicit TPasswordAsk(std::function<std::optional<QString>()> Ask);
    ~TPasswordAsk();

private:
    std::function<std::optional<QString>()> FPrevious;
};

// A modal window seen while a watcher was active.
struct TSeenModal {
    QString ClassName;
    QString Title;
    QString Text;  // a message box's text
    int Icon = -1; // a message box's icon
    int Buttons = 0;
};

// Watches for modal windows other than the designer itself: each one found is recorded,
// handed to Handle (which may act on it, e.g. tick and accept), and closed if still open.
class TModalWatcher {
public:
    explicit TModalWatcher(std::function<void(QWidget*)> Handle = {});
    ~TModalWatcher();
    const std::vector<TSeenModal>& Seen() const { return FSeen; }

private:
    void Poll();
    std::function<void(QWidget*)> FHandle;
    std::vector<TSeenModal> FSeen;
    QTimer* FTimer;
};

// The text of the report's first memo with that name.
QString MemoText(TfrxDesignerForm& Form, const QString& Name);
void SetMemoText(TfrxDesignerForm& Form, const QString& Name, const QString& Text);
// Fields of a registry table, or empty when there is no such table.
QStringList RegistryFields(TDesignerDM& DM, const QString& Table);
bool RegistryHas(TDesignerDM& DM, const QString& Table);
// The data tree as "Table: Field, Field" lines.
QStringList DataTreeLines(TfrxDesignerForm& Form);
