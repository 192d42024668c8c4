/*
 * Builds one DialogPageForm for each dialog page of the report and indexes every page and every
 * descendant control by lowercased name. When the script is PascalScript, or no language is set,
 * and it parses, its main block runs once in an interpreter that calls back into this object as
 * its host. run() shows each visible page modally in order and fires OnShow and OnActivate, while
 * button clicks fire OnClick. Handlers read and change controls through property, setProperty and
 * method, which map a script object's id to its entry in m_controls. Once every shown page is
 * accepted, the forms' answers and the variables made by Set are merged into m_answers.
 * changedGlobals compares the interpreter's globals with a snapshot taken right after the main
 * block.
 */
#include "ReportDialogs.h"
#include "report/AttributeNames.h"

#include "DialogPageForm.h"
#include "render/Expression.h"
#include "render/FormatSettings.h"
#include "render/Value.h"
#include "report/Page.h"
#include "report/Report.h"
#include "script/Constants.h"
#include "script/Interpreter.h"
#include "script/Parser.h"
#include "script/ValueOps.h"

#include <QDateTime>
#include <QMessageBox>
#include <QTimer>

using script::ObjectRef;

namespace {

// Modal result codes. Only kMrCancel makes showPage and setProperty reject a dialog; kMrOk and any
// other nonzero value count as accepted.
constexpr qint64 kMrOk = 1;
constexpr qint64 kMrCancel = 2;

// Every name stored in m_byName and m_variables passes through here, so a lookup matches only when
// its key is in the same lowercase form.
QString fold(const QString& s) {
    return s.toLower();
}

} // namespace

// Functions called from the dialogs' code (FormatDateTime, IntToStr) run before any data:
// no fields, no aggregates.
class ReportDialogs::Context final : public render::EvalContext {
public:
    // The settings are default-constructed and nothing in this file changes them, so the functions
    // and text() format with those defaults.
    const render::FormatSettings& formatSettings() const override { return m_format; }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // Field reads, unknown names and aggregates all throw EvalError; call() turns that into a
    // HostError for the script.
    QVariant field(const QString& table, const QString& fieldName, bool) override {
        throw render::EvalError{
            render::WarningCause::UnknownField,
            QStringLiteral("%1.%2 is not read before the report runs").arg(table, fieldName)};
    }
    QVariant name(const QString& key) override {
        throw render::EvalError{render::WarningCause::ExpressionError,
                                QStringLiteral("unknown name %1").arg(key)};
    }
    QVariant aggregate(const render::ExprNode&) override {
        throw render::EvalError{render::WarningCause::ExpressionError,
                                QStringLiteral("aggregates are counted while the report runs")};
    }

private:
    render::FormatSettings m_format;
};

ReportDialogs::ReportDialogs(const TfrxReport& report, QWidget* parent)
    : m_parent(parent), m_root(report.Root()), m_context(std::make_unique<Context>()) {
    // Only top-level objects of the root are looked at, and only dialog pages get a form. Each
    // page gets a Control with isPage true, followed by one for each of its descendants. Example:
    // Dialog1 holding Edit1 and Button1 gives ids 0, 1 and 2.
    for (int i = 0; i < m_root->ObjectCount(); ++i) {
        const TfrxComponent* page = m_root->Objects(i);
        if (!dynamic_cast<const TfrxDialogPage*>(page)) continue;
        const int index = static_cast<int>(m_pages.size());
        m_pages.push_back(std::make_unique<DialogPageForm>(*page, parent));
        // insert replaces an earlier id for the same folded name, so a page's name wins over a
        // control met before it. Descendants are checked with contains() and keep the first id
        // their name got.
        m_byName.insert(fold(page->Name()), static_cast<qint64>(m_controls.size()));
        m_controls.push_back({page, index, true});
        page->ForEachDescendant([&](TfrxComponent* c) {
            if (!m_byName.contains(fold(c->Name())))
                m_byName.insert(fold(c->Name()), static_cast<qint64>(m_controls.size()));
            // Every descendant is appended even when its name is taken, so ids stay positions in
            // m_controls; the duplicate is just unreachable by name.
            m_controls.push_back({c, index, false});
            return true;
        });
    }
    // With no dialog pages nothing is parsed, and hasDialogs() is false.
    if (m_pages.empty()) return;
    const QString language = m_root->Prop(report::attr::ScriptLanguage);
    // For any other language m_interpreter stays null: fire() then does nothing and
    // changedGlobals() is empty, while the dialogs are still shown.
    if (!language.isEmpty() && language.compare(u"PascalScript", Qt::CaseInsensitive) != 0) return;
    script::ScriptError error;
    m_program = script::Parser::parseProgram(m_root->Prop(report::attr::ScriptTextText), &error);
    // Code that does not parse is reported by the run; the dialogs still ask.
    if (!m_program) return;
    // This object is the interpreter's host, so names, calls and property accesses made by the
    // script land in the overrides below.
    m_interpreter = std::make_unique<script::Interpreter>(*m_program, *this);
    try {
        // A failure here is recorded under "main block" and drops the interpreter, so no handler
        // runs later. The snapshot taken after reset is the baseline for changedGlobals().
        m_interpreter->reset();
        m_initialGlobals = m_interpreter->globalVariables();
    } catch (const script::ScriptException& e) {
        recordError(e.error, QStringLiteral("main block"));
        m_interpreter.reset();
    }
    for (size_t i = 0; i < m_pages.size(); ++i)
        QObject::connect(m_pages[i].get(), &DialogPageForm::clicked, m_pages[i].get(),
                         [this](const TfrxComponent* button) {
                             // The connection's context is the form, so it ends with the form. A
                             // button whose name is not indexed gets id -1, which ref() turns into
                             // an object with no class name.
                             fire(*button, "OnClick", m_byName.value(fold(button->Name()), -1));
                         });
}

ReportDialogs::~ReportDialogs() = default;

// Pages whose Visible is false (it defaults to true) are skipped. The first shown page that is
// rejected returns false and leaves m_answers empty.
bool ReportDialogs::run() {
    m_answers.clear();
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const TfrxComponent& page = m_pages[i]->page();
        if (!page.PropBool(report::attr::Visible, true)) continue;
        if (showPage(static_cast<int>(i)) != QDialog::Accepted) return false;
    }
    // Answers are gathered from every page, hidden ones included. A later page overwrites an
    // earlier key of the same name, and Set variables overwrite both.
    for (const auto& page : m_pages) {
        const QVariantMap a = page->answers();
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            m_answers.insert(it.key(), it.value());
    }
    // Set('Period', ...) in a handler gives the run a report variable.
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it)
        m_answers.insert(it.key(), it.value());
    return true;
}

// A global missing from the snapshot is compared with an invalid QVariant, so it counts as changed
// unless sameValue treats the two as equal.
QVariantMap ReportDialogs::changedGlobals() const {
    QVariantMap changed;
    if (!m_interpreter) return changed;
    const QVariantMap now = m_interpreter->globalVariables();
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!script::sameValue(it.value(), m_initialGlobals.value(it.key())))
            changed.insert(it.key(), it.value());
    return changed;
}

int ReportDialogs::showPage(int index) {
    DialogPageForm* form = m_pages[static_cast<size_t>(index)].get();
    const TfrxComponent& page = form->page();
    const qint64 id = m_byName.value(fold(page.Name()), -1);
    // m_current is saved and restored so that a ShowModal called from another dialog's handler
    // nests.
    DialogPageForm* saved = m_current;
    m_current = form;
    m_modalResult = 0;
    fire(page, "OnShow", id);
    // If OnShow set ModalResult, the form never opens. Example: ModalResult := 1 in OnShow skips
    // the dialog and counts as accepted, while 2 counts as rejected.
    int result = m_modalResult == kMrCancel ? QDialog::Rejected : QDialog::Accepted;
    if (m_modalResult == 0) {
        // Activated once it is on screen.
        QTimer::singleShot(0, form, [this, &page, id] { fire(page, "OnActivate", id); });
        result = form->exec();
    }
    m_current = saved;
    return result;
}

void ReportDialogs::fire(const TfrxComponent& source, const char* event, qint64 id) {
    if (!m_interpreter) return;
    // The handler's name is the component's property named after the event. An empty or unknown
    // name finds no routine, and nothing runs.
    const QString handler = source.Prop(QString::fromLatin1(event));
    const script::Routine* r = m_interpreter->routine(fold(handler));
    if (!r) return;
    try {
        // A routine that takes parameters gets the source as an object reference; a parameterless
        // one is called with no arguments.
        m_interpreter->call(*r, r->params.empty() ? QVariantList() : QVariantList{ref(id)});
    } catch (const script::ScriptException& e) {
        // Script errors are recorded instead of being propagated, so the dialogs keep running.
        recordError(e.error, r->name);
    }
}

void ReportDialogs::recordError(const script::ScriptError& error, const QString& handler) {
    const QString where =
        error.line > 0 ? QStringLiteral("line %1, column %2").arg(error.line).arg(error.column) : QString();
    m_errors.append({render::WarningCause::Script, error.routine.isEmpty() ? handler : error.routine, where,
                     (where.isEmpty() ? QString() : where + QStringLiteral(": ")) + error.message});
}

QVariant ReportDialogs::ref(qint64 id) const {
    ObjectRef r{id, {}, {}};
    // The class name is filled in only for ids in range; -1 and stale ids give an empty class
    // name.
    if (id >= 0 && static_cast<size_t>(id) < m_controls.size())
        r.className = QString::fromLatin1(m_controls[static_cast<size_t>(id)].source->RawElementName());
    return QVariant::fromValue(r);
}

// ---- script::Host ------------------------------------------------------------------------------

std::optional<QVariant> ReportDialogs::name(const QString& key) {
    // Controls and pages are looked up first, so a variable made by Set under a control's name
    // cannot be reached through name().
    if (const auto it = m_byName.constFind(key); it != m_byName.cend()) return ref(*it);
    if (const auto it = m_variables.constFind(key); it != m_variables.cend()) return *it;
    return std::nullopt;
}

std::optional<QVariant> ReportDialogs::call(const QString& key, QVariantList& args) {
    // ShowMessage, Set, Get and IIf are handled here only with exactly these argument counts; any
    // other call goes to render::callFunction with the no-data context. ShowMessage's parent is
    // the dialog on screen, or the constructor's parent when none is.
    if (key == u"showmessage" && args.size() == 1) {
        QMessageBox::information(m_current ? static_cast<QWidget*>(m_current) : m_parent,
                                 QStringLiteral("Message"), text(args[0]));
        return QVariant();
    }
    if (key == u"set" && args.size() == 2) {
        m_variables.insert(fold(text(args[0])), args[1]);
        return QVariant();
    }
    // Get of a name never set returns an invalid QVariant.
    if (key == u"get" && args.size() == 1) return m_variables.value(fold(text(args[0])));
    if (key == u"iif" && args.size() == 3) {
        try {
            // Both branches are already evaluated as arguments; only the chosen one is returned.
            return script::truthOf(args[0]) ? args[1] : args[2];
        } catch (const script::ValueError& e) {
            throw script::HostError{e.message};
        }
    }
    try {
        return render::callFunction(key, args, *m_context);
    } catch (const render::EvalError& e) {
        throw script::HostError{e.message};
    }
}

QVariant ReportDialogs::field(const QString& text) {
    // Every field read fails, since no data is open while the dialogs are asked.
    throw script::HostError{QStringLiteral("<%1> is not read before the report runs").arg(text)};
}

std::optional<QVariant> ReportDialogs::property(const ObjectRef& object, const QString& key) {
    if (object.id < 0 || static_cast<size_t>(object.id) >= m_controls.size()) return std::nullopt;
    const Control& c = m_controls[static_cast<size_t>(object.id)];
    DialogPageForm* form = m_pages[static_cast<size_t>(c.page)].get();
    if (key == u"name") return c.source->Name();
    if (c.isPage) {
        // A page's ModalResult is the one shared value set on the dialog being shown. A control's
        // ModalResult is read from its template attribute instead.
        if (key == u"modalresult") return m_modalResult;
        if (key == u"caption") return form->windowTitle();
        if (key == u"visible") return form->isVisible();
        return std::nullopt;
    }
    if (key == u"modalresult") return qlonglong(c.source->PropInt(report::attr::ModalResult));
    // Every other property comes from the form by folded control name; an invalid value means the
    // property is not known.
    const QVariant v = form->value(fold(c.source->Name()), key);
    if (v.isValid()) return v;
    return std::nullopt;
}

bool ReportDialogs::setProperty(const ObjectRef& object, const QString& key, const QVariant& value) {
    if (object.id < 0 || static_cast<size_t>(object.id) >= m_controls.size()) return false;
    const Control& c = m_controls[static_cast<size_t>(object.id)];
    DialogPageForm* form = m_pages[static_cast<size_t>(c.page)].get();
    if (c.isPage) {
        // Only ModalResult and Caption can be set on a page. A value that does not convert to an
        // integer becomes 0 and closes nothing.
        if (key == u"modalresult") {
            // Setting it closes the dialog with that answer, as a button with one does.
            m_modalResult = script::toInt(value).value_or(0);
            // The form is closed only while visible. Set from OnShow, before exec(), the value is
            // left for showPage to act on.
            if (m_modalResult != 0 && form->isVisible())
                form->done(m_modalResult == kMrCancel ? QDialog::Rejected : QDialog::Accepted);
            return true;
        }
        if (key == u"caption") {
            form->setWindowTitle(text(value));
            return true;
        }
        return false;
    }
    // A control's properties go to its form; setValue's result says whether the key was taken.
    return form->setValue(fold(c.source->Name()), key, value);
}

std::optional<QVariant> ReportDialogs::method(const ObjectRef& object, const QString& key,
                                              const QVariantList& args) {
    Q_UNUSED(args);
    if (object.id < 0 || static_cast<size_t>(object.id) >= m_controls.size()) return std::nullopt;
    const Control& c = m_controls[static_cast<size_t>(object.id)];
    // ShowModal maps Accepted to kMrOk and anything else to kMrCancel; Close rejects the form;
    // SetFocus does nothing when the form has no widget under the name.
    if (c.isPage && key == u"showmodal") {
        // Shown again from code: its answer is the modal result.
        return qlonglong(showPage(c.page) == QDialog::Accepted ? kMrOk : kMrCancel);
    }
    if (c.isPage && key == u"close") {
        m_pages[static_cast<size_t>(c.page)]->reject();
        return QVariant();
    }
    if (!c.isPage && key == u"setfocus") {
        if (QWidget* w = m_pages[static_cast<size_t>(c.page)]->widget(fold(c.source->Name()))) w->setFocus();
        return QVariant();
    }
    return std::nullopt;
}

// Dialog objects have no indexed properties: reads are missing and writes are refused.
std::optional<QVariant> ReportDialogs::indexed(const ObjectRef&, const QVariantList&) {
    return std::nullopt;
}

bool ReportDialogs::setIndexed(const ObjectRef&, const QVariantList&, const QVariant&) {
    return false;
}

QString ReportDialogs::text(const QVariant& value) {
    // An object reference prints as its control's name, so ShowMessage(Edit1) shows "Edit1". An
    // out-of-range id gives an empty string.
    if (script::isObjectRef(value)) {
        const qint64 id = script::toObjectRef(value).id;
        return id >= 0 && static_cast<size_t>(id) < m_controls.size()
                   ? m_controls[static_cast<size_t>(id)].source->Name()
                   : QString();
    }
    return render::toText(value, m_context->formatSettings());
}
