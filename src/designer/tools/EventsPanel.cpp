/*
 * Lists the selected object's script events with their handler names, and keeps those names and
 * the report script in step. setObject stores the report and object and refills the rows.
 * Double-click or Enter runs createHandler, which finds or writes the procedure through
 * handlerLine and scriptWithHandler, then asks for its body line. Editing the Handler column runs
 * onItemChanged, which attaches, replaces or detaches a name. m_filling marks rows that fill()
 * builds itself, so onItemChanged ignores them.
 */
#include "EventsPanel.h"

#include "designer/canvas/ObjectCatalog.h"
#include "designer/canvas/PageLayout.h"
#include "report/AttributeNames.h"
#include "report/Component.h"
#include "report/Exception.h"
#include "report/Report.h"
#include "ui/DefaultErrorDisplay.h"

#include <QHeaderView>
#include <QRegularExpression>

namespace tools {

namespace {

constexpr QStringView kScript = report::attr::ScriptTextText;

} // namespace

// The list depends only on where the object sits and its catalog kind: the root (no parent) gets
// the report's start and stop events, pages split into dialog and printed ones, and data
// components get none. A null object also gives an empty list, so fill() is harmless before any
// object is set.
QStringList EventsPanel::eventsOf(const TfrxComponent* o) {
    if (!o) return {};
    if (!o->Parent()) return {report::attr::OnStartReport.toString(), report::attr::OnStopReport.toString()};
    if (canvas::isPageObject(o)) {
        if (canvas::pageKindOf(o) == canvas::PageKind::Dialog)
            return {QStringLiteral("OnActivate"), QStringLiteral("OnShow"), QStringLiteral("OnClick")};
        return {QStringLiteral("OnBeforePrint"), QStringLiteral("OnAfterPrint"),
                QStringLiteral("OnManualBuild")};
    }
    switch (canvas::kindOf(o)) {
    case canvas::ObjectKind::Band:
        return {QStringLiteral("OnBeforePrint"), QStringLiteral("OnAfterCalcHeight"),
                QStringLiteral("OnAfterPrint")};
    case canvas::ObjectKind::DialogControl:
        return {QStringLiteral("OnClick"), QStringLiteral("OnChange"), QStringLiteral("OnEnter"),
                QStringLiteral("OnExit")};
    case canvas::ObjectKind::DataComponent:
        return {};
    default:
        return {QStringLiteral("OnBeforePrint"), QStringLiteral("OnAfterData"),
                QStringLiteral("OnAfterPrint"), QStringLiteral("OnClick")};
    }
}

EventsPanel::EventsPanel(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("EventsPanel"));
    setColumnCount(2);
    setHeaderLabels({tr("Event"), tr("Handler")});
    setRootIsDecorated(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (item) RunGuarded(this, [&] { createHandler(item->text(0)); });
    });
    connect(this, &QTreeWidget::itemChanged, this, &EventsPanel::onItemChanged);
}

void EventsPanel::setObject(TfrxReport* report, TfrxComponent* object) {
    m_report = report;
    m_object = object;
    fill();
}

void EventsPanel::fill() {
    // Set while the rows are built, so any itemChanged that creating and flagging items raises is
    // not taken for a user edit.
    m_filling = true;
    clear();
    for (const QString& event : eventsOf(m_object)) {
        auto* item = new QTreeWidgetItem(this, {event, m_object->Prop(event)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        item->setToolTip(0, tr("Double-click to write a handler for %1 in the Code tab").arg(event));
    }
    m_filling = false;
}

bool EventsPanel::createHandler(const QString& event) {
    if (!m_report || !m_object) return false;
    // Emitted before the script is read, so text still being typed in the Code tab reaches the
    // report and the write below does not overwrite it.
    emit aboutToEdit();
    TfrxComponent* root = m_report->Root();
    const QString script = root->Prop(kScript);
    QString handler = m_object->Prop(event);
    if (!handler.isEmpty()) {
        // Attached already: show it, if the script has it.
        if (const int line = handlerLine(script, handler); line > 0) {
            // Two lines past the declaration is where scriptWithHandler puts the empty body line.
            // Nothing was written, so the result is false.
            emit handlerRequested(line + 2);
            return false;
        }
    } else {
        // The root has no parent and is named Report here; e.g. Memo1 with OnBeforePrint gives
        // Memo1OnBeforePrint. An attached name whose procedure the script lacks falls through and
        // is written.
        const QString owner = m_object->Parent() ? m_object->Name() : QStringLiteral("Report");
        handler = owner + event;
    }
    // A procedure of that name may already be in the script without being attached; it is then
    // reused, not written twice.
    int line = handlerLine(script, handler);
    bool changed = false;
    if (line == 0) {
        root->SetProp(report::attr::ScriptTextText.toString(), scriptWithHandler(script, handler, &line));
        changed = true;
    } else {
        line += 2;
    }
    if (m_object->Prop(event) != handler) {
        m_object->SetProp(event, handler);
        changed = true;
    }
    fill();
    if (changed) emit modelChanged(tr("Event handler"));
    // Emitted even when nothing changed, so an existing procedure is still shown.
    emit handlerRequested(line);
    return changed;
}

void EventsPanel::onItemChanged(QTreeWidgetItem* item, int column) {
    if (m_filling || column != 1 || !m_object) return;
    const QString event = item->text(0);
    const QString handler = item->text(1).trimmed();
    if (handler == m_object->Prop(event)) return;
    bool changed = false;
    RunGuarded(this, [&] {
        // A name that is not an identifier is refused. The cell gets the stored name back with
        // signals blocked, so the reset does not re-enter this slot. The throw skips the write and
        // leaves changed false.
        if (!handler.isEmpty() && !TComponent::IsValidIdent(handler)) {
            const QSignalBlocker block(this);
            item->setText(1, m_object->Prop(event));
            throw Exception(tr("'%1' is not a procedure name").arg(handler));
        }
        // An empty name detaches the handler; its procedure stays in the script.
        if (handler.isEmpty())
            m_object->RemoveProp(event);
        else
            m_object->SetProp(event, handler);
        changed = true;
    });
    if (changed) emit modelChanged(tr("Event handler"));
}

QString scriptWithHandler(const QString& script, const QString& procedure, int* line) {
    // CRLF when the script has any CRLF or is empty, otherwise LF.
    const QString eol = script.contains(QStringLiteral("\r\n")) || script.isEmpty() ? QStringLiteral("\r\n")
                                                                                    : QStringLiteral("\n");
    const QString body =
        QStringLiteral("procedure %1(Sender: TfrxComponent);%2begin%2  %2end;%2%2").arg(procedure, eol);
    // Before the main block: the last "begin" that starts a line.
    static const QRegularExpression mainBlock(QStringLiteral("^begin\\b"),
                                              QRegularExpression::MultilineOption |
                                                  QRegularExpression::CaseInsensitiveOption);
    // at ends on the start of the last begin in column 0, or on the script's end when there is
    // none. Taking the last match passes over column-0 begins of procedures above the main block,
    // including those this function wrote.
    qsizetype at = script.size();
    QRegularExpressionMatchIterator it = mainBlock.globalMatch(script);
    while (it.hasNext())
        at = it.next().capturedStart();
    QString out = script;
    if (at == script.size() && !script.isEmpty() && !script.endsWith(u'\n')) out += eol;
    if (at == script.size()) at = out.size();
    // The newlines before at count the lines above the insertion, so +3 lands on the empty body
    // line. E.g. for "begin\nend." at is 0 and line is 3: procedure, begin, then the empty line.
    out.insert(at, body);
    *line = static_cast<int>(out.left(at).count(u'\n')) + 3;
    return out;
}

// The name is escaped and must be followed by ( or ;, so a declaration of Memo1OnClick2 does not
// match Memo1OnClick. Leading blanks are allowed and case is ignored. Only the first declaration
// counts.
int handlerLine(const QString& script, const QString& procedure) {
    const QRegularExpression declaration(
        QStringLiteral("^[ \\t]*procedure\\s+%1\\s*[(;]").arg(QRegularExpression::escape(procedure)),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = declaration.match(script);
    return m.hasMatch() ? static_cast<int>(script.left(m.capturedStart()).count(u'\n')) + 1 : 0;
}

} // namespace tools
