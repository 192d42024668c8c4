#pragma once

#include "render/RenderWarning.h"
#include "script/Host.h"
#include "script/ScriptError.h"

#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

class DialogPageForm;
class QWidget;
class TfrxComponent;
class TfrxReport;

namespace script {
class Interpreter;
struct Program;
struct Routine;
} // namespace script

// The template's dialog pages, asked before the preview runs the report: each is shown as a
// real dialog built from its controls, its OnShow, OnActivate and buttons' OnClick handlers
// run, and what the user leaves in the controls is handed to the run by control name.
class ReportDialogs final : public script::Host {
public:
    ReportDialogs(const TfrxReport& report, QWidget* parent);
    ~ReportDialogs() override;

    bool hasDialogs() const { return !m_pages.empty(); }
    // Shows each dialog in turn; false when one was cancelled.
    bool run();
    // Each control's values, for the run's given values (Edit1, Edit1.Text, CheckBox1.Checked).
    const QVariantMap& answers() const { return m_answers; }
    // The script's global variables as the dialogs' handlers left them, those they changed
    // (Period := Edit1.Text), for the run's code and texts.
    QVariantMap changedGlobals() const;
    // Script errors of the dialogs' handlers, as the run's own are told.
    const QList<render::RenderWarning>& errors() const { return m_errors; }
    // The dialog being shown (for tests and handlers), or null.
    DialogPageForm* current() const { return m_current; }

    // script::Host.
    std::optional<QVariant> name(const QString& key) override;
    std::optional<QVariant> call(const QString& key, QVariantList& args) override;
    QVariant field(const QString& text) override;
    std::optional<QVariant> property(const script::ObjectRef& object, const QString& key) override;
    bool setProperty(const script::ObjectRef& object, const QString& key, const QVariant& value) override;
    std::optional<QVariant> method(const script::ObjectRef& object, const QString& key,
                                   const QVariantList& args) override;
    std::optional<QVariant> indexed(const script::ObjectRef& object, const QVariantList& index) override;
    bool setIndexed(const script::ObjectRef& object, const QVariantList& index,
                    const QVariant& value) override;
    QString text(const QVariant& value) override;

private:
    struct Control {
        const TfrxComponent* source = nullptr;
        int page = -1; // index in m_pages
        bool isPage = false;
    };
    void fire(const TfrxComponent& source, const char* event, qint64 id);
    void recordError(const script::ScriptError& error, const QString& handler);
    int showPage(int index);
    QVariant ref(qint64 id) const;

    QWidget* m_parent = nullptr;
    const TfrxComponent* m_root = nullptr;
    std::unique_ptr<script::Program> m_program;
    std::unique_ptr<script::Interpreter> m_interpreter;
    std::vector<std::unique_ptr<DialogPageForm>> m_pages;
    std::vector<Control> m_controls;
    QHash<QString, qint64> m_byName;      // folded
    QHash<QString, QVariant> m_variables; // Set/Get from the dialogs' code
    DialogPageForm* m_current = nullptr;
    QVariantMap m_answers;
    QVariantMap m_initialGlobals; // before any handler ran
    QList<render::RenderWarning> m_errors;
    class Context;
    std::unique_ptr<Context> m_context; // what functions called from the dialogs' code see
    qint64 m_modalResult = 0;           // set by code on the dialog being shown
};
