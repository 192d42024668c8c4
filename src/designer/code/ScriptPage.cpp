/*
 * Builds the script tab: a toolbar with find, replace and go-to actions plus language and cursor
 * labels, the code editor, a problem list, and the two bars underneath. setReport loads the
 * report's script into the editor through ScriptLines. Typing marks the page dirty, and an idle
 * timer then calls commitPending, which rebuilds the script with its line ends, writes it to the
 * report root and emits modelChanged. A second timer runs the Pascal checker on the editor's
 * lines, then lists and underlines what it finds. The m_loading flag stops a reload from counting
 * as an edit.
 */
#include "ScriptPage.h"

#include "CodeEditor.h"
#include "CodeFindBar.h"
#include "GoToLineBar.h"
#include "PascalHighlighter.h"
#include "ScriptOutline.h"
#include "report/AttributeNames.h"
#include "report/Report.h"
#include "script/Checker.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Idle time after the last change before the edits are committed as one history step.
constexpr int kIdleCommitMs = 600;
// Delay after a change before the code is checked again.
constexpr int kCheckMs = 300;
// Item data role that holds a problem's 1-based line.
constexpr int kLineRole = Qt::UserRole;
constexpr QStringView kScriptAttribute = report::attr::ScriptTextText;

// A report with no language set is treated as PascalScript.
bool isPascal(const QString& language) {
    return language.isEmpty() || language.compare(u"PascalScript", Qt::CaseInsensitive) == 0;
}

// Names of script procedures that objects use as event handlers (OnBeforePrint="...").
QStringList eventHandlers(const TfrxComponent* root) {
    QStringList names;
    auto collect = [&names](const TfrxComponent* c) {
        c->ForEachAttribute([&names](const TfrxAttribute& a) {
            // Any attribute named On followed by at least one more character counts, on the root
            // and on every descendant. A modified attribute gives its Value and an unmodified one
            // its raw bytes decoded as UTF-8. Duplicate names are kept.
            if (a.Name.size() > 2 && a.Name.startsWith("On"))
                names.append(a.Modified ? a.Value : QString::fromUtf8(a.Raw));
            return true;
        });
        return true;
    };
    collect(root);
    root->ForEachDescendant([&](TfrxComponent* c) { return collect(c); });
    return names;
}

} // namespace

ScriptPage::ScriptPage(QWidget* parent)
    : QWidget(parent), m_problems(new QListWidget(this)), m_editor(new CodeEditor(this)) {
    setObjectName(QStringLiteral("ScriptPage"));
    m_editor->setObjectName(QStringLiteral("CodeEditor"));
    m_findBar = new CodeFindBar(m_editor, this);
    m_goToLine = new GoToLineBar(m_editor, this);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("CodeToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setIconSize(QSize(16, 16));
    auto makeAction = [this, bar](const QString& name, const QString& text, const QList<QKeySequence>& keys) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcuts(keys);
        // These shortcuts act only while focus is in this page or its children.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The tooltip drops the ampersand and the ellipsis and adds the first shortcut, so
        // "&Find..." becomes Find with its key. Each call passes at least one key.
        a->setToolTip(QStringLiteral("%1 (%2)").arg(QString(text).remove(u'&').remove(QStringLiteral("...")),
                                                    keys.first().toString(QKeySequence::NativeText)));
        QWidget::addAction(a);
        bar->addAction(a);
        return a;
    };
    m_find = makeAction(QStringLiteral("actCodeFind"), tr("&Find..."), {QKeySequence::Find});
    m_replace = makeAction(QStringLiteral("actCodeReplace"), tr("&Replace..."),
                           {QKeySequence(Qt::CTRL | Qt::Key_H), QKeySequence(Qt::CTRL | Qt::Key_R)});
    m_goTo = makeAction(QStringLiteral("actCodeGoToLine"), tr("&Go to Line..."),
                        {QKeySequence(Qt::CTRL | Qt::Key_G)});
    auto* next = new QAction(tr("Find Next"), this);
    next->setShortcuts(QKeySequence::FindNext);
    next->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QWidget::addAction(next);
    auto* previous = new QAction(tr("Find Previous"), this);
    previous->setShortcuts(QKeySequence::FindPrevious);
    previous->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QWidget::addAction(previous);

    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    m_language = new QLabel(bar);
    m_language->setObjectName(QStringLiteral("ScriptLanguage"));
    m_position = new QLabel(bar);
    m_position->setObjectName(QStringLiteral("CursorPosition"));
    m_position->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Line 00000, Column 000")));
    m_position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(m_language);
    bar->addWidget(m_position);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_editor, 1);
    m_problems->setObjectName(QStringLiteral("CodeProblems"));
    m_problems->hide();
    layout->addWidget(m_problems);
    layout->addWidget(m_findBar);
    layout->addWidget(m_goToLine);

    // Find and Replace hide the go-to bar and Go to line hides the find bar, so at most one bar
    // shows at a time.
    connect(m_find, &QAction::triggered, this, [this] {
        m_goToLine->hide();
        m_findBar->openFind();
    });
    connect(m_replace, &QAction::triggered, this, [this] {
        m_goToLine->hide();
        m_findBar->openReplace();
    });
    connect(m_goTo, &QAction::triggered, this, [this] {
        m_findBar->hide();
        m_goToLine->open();
    });
    // Find Next with nothing to find opens the bar instead.
    connect(next, &QAction::triggered, this, [this] {
        if (m_findBar->findEdit()->text().isEmpty())
            m_findBar->openFind();
        else
            m_findBar->findNext();
    });
    connect(previous, &QAction::triggered, this, [this] { m_findBar->findPrevious(); });
    // The replace's edits have already set m_dirty through textChanged. Committing now records
    // them as one step named after the replace, without waiting for the idle timer.
    connect(m_findBar, &CodeFindBar::replaced, this, [this](const QString& text) {
        m_pendingText = text;
        commitPending();
    });

    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleCommitMs);
    connect(&m_idle, &QTimer::timeout, this, [this] { commitPending(); });
    m_check.setSingleShot(true);
    m_check.setInterval(kCheckMs);
    connect(&m_check, &QTimer::timeout, this, &ScriptPage::checkNow);
    // Every change, including loads, restarts the check. Only typed changes set the dirty flag and
    // restart the idle timer, so a commit follows 600 ms after the last change.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_check.start();
        if (m_loading) return;
        m_dirty = true;
        m_idle.start();
    });
    auto goToProblem = [this](QListWidgetItem* item) { revealLine(item->data(kLineRole).toInt()); };
    connect(m_problems, &QListWidget::itemClicked, this, goToProblem);
    connect(m_problems, &QListWidget::itemActivated, this, goToProblem);
    connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this, &ScriptPage::updatePosition);
    updatePosition();
}

QString ScriptPage::readScript() const {
    // Without a report the script is empty.
    return m_report ? m_report->Root()->Prop(QStringView(kScriptAttribute)) : QString();
}

void ScriptPage::writeScript(const QString& text) {
    TfrxComponent* root = m_report->Root();
    // An empty script is not written to a root that has no script attribute, so such a report does
    // not gain an empty one. m_report must be set.
    if (!root->HasProp(QStringView(kScriptAttribute)) && text.isEmpty()) return;
    root->SetProp(kScriptAttribute.toString(), text);
}

void ScriptPage::setReport(TfrxReport* report) {
    // Stopping the timer and clearing m_dirty drops any edits not yet committed to the previous
    // report.
    m_idle.stop();
    m_dirty = false;
    m_report = report;
    const QString language = report ? report->Root()->Prop(report::attr::ScriptLanguage) : QString();
    m_language->setText(language.isEmpty() ? QStringLiteral("PascalScript") : language);
    // Other script languages are shown plain rather than coloured wrongly.
    if (isPascal(language) && !m_highlighter) {
        // The highlighter is created once and kept while the language stays Pascal; deleting it on
        // a switch leaves the text plain.
        m_highlighter = new PascalHighlighter(m_editor->document());
    } else if (!isPascal(language) && m_highlighter) {
        delete m_highlighter;
        m_highlighter = nullptr;
    }

    m_script = ScriptLines(readScript());
    const QStringList shown = m_editor->lines();
    // If the editor already shows exactly these lines, nothing is reloaded, so the cursor, scroll
    // position and selection stay as they are.
    const int changed = m_script.firstDifference(shown);
    m_check.start();
    if (changed < 0) return;
    const int scroll = m_editor->verticalScrollBar()->value();
    // m_loading stops setLines from marking the page dirty.
    m_loading = true;
    m_editor->setLines(m_script.texts());
    m_loading = false;
    // The scroll position is restored first. The cursor then goes to the first changed line,
    // clamped to the last block when lines were removed: a first difference at 40 with 30 blocks
    // goes to block 29.
    m_editor->verticalScrollBar()->setValue(scroll);
    QTextCursor cursor(
        m_editor->document()->findBlockByNumber(std::min(changed, m_editor->blockCount() - 1)));
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
}

bool ScriptPage::commitPending() {
    m_idle.stop();
    if (!m_dirty || !m_report) return false;
    m_dirty = false;
    const QStringList lines = m_editor->lines();
    // The step name comes from a replace, otherwise it is Edit code. It is cleared either way, so
    // it names only one commit.
    const QString text = m_pendingText.isEmpty() ? tr("Edit code") : m_pendingText;
    m_pendingText.clear();
    // Edits that bring the text back to the loaded lines write nothing and emit nothing.
    if (m_script.firstDifference(lines) < 0) return false;
    const QString script = m_script.rebuild(lines);
    writeScript(script);
    // The written script becomes the base for the next comparison and rebuild.
    m_script = ScriptLines(script);
    emit modelChanged(text);
    return true;
}

void ScriptPage::checkNow() {
    m_check.stop();
    m_problems->clear();
    QList<QTextCursor> ranges;
    const QString language = m_report ? m_report->Root()->Prop(report::attr::ScriptLanguage) : QString();
    if (isPascal(language)) {
        // The checker sees the lines joined by LF, so its 1-based lines match the editor's blocks
        // whatever line ends the script itself uses.
        for (const script::ScriptError& e : script::Checker::check(m_editor->lines().join(u'\n'))) {
            auto* item = new QListWidgetItem(tr("Line %1: %2").arg(e.line).arg(e.message), m_problems);
            item->setData(kLineRole, e.line);
            item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
            // The word where the problem was found, or the rest of its line.
            const QTextBlock block = m_editor->document()->findBlockByNumber(e.line - 1);
            // A line past the end keeps its list item but gets no underline.
            if (!block.isValid()) continue;
            QTextCursor cursor(block);
            // The column is 1-based and clamped into the block, whose length counts the line
            // break. Column 9 on a 3-character line therefore lands at position 3, the end of the
            // line.
            const int column = std::clamp(e.column - 1, 0, std::max(0, block.length() - 1));
            cursor.setPosition(block.position() + column);
            cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
            // At a space or at the end of a line no word follows, so the rest of the line is
            // taken; at the very end, the previous character is taken.
            if (!cursor.hasSelection()) cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            if (!cursor.hasSelection())
                cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            ranges << cursor;
        }
    }
    m_editor->setProblemRanges(ranges);
    // The list shows only while there are problems.
    m_problems->setVisible(m_problems->count() > 0);
    // As tall as its lines, up to four: the code keeps the rest.
    if (m_problems->count() > 0)
        m_problems->setFixedHeight(m_problems->sizeHintForRow(0) * std::min(m_problems->count(), 4) +
                                   2 * m_problems->frameWidth() + 2);
}

void ScriptPage::revealLine(int line) {
    // Lines below 1 only give focus to the editor.
    if (line > 0) m_editor->goToLine(line);
    m_editor->setFocus();
}

int ScriptPage::revealFirstHandler() {
    const ScriptOutline outline(m_editor->lines());
    // The outline's line is 0-based and goToLine's is 1-based, so 1 is added and the result is at
    // least 1. Without a report no handlers are known, so the first routine or the main block is
    // used.
    const int line = outline.firstHandlerLine(m_report ? eventHandlers(m_report->Root()) : QStringList()) + 1;
    revealLine(line);
    return line;
}

void ScriptPage::updatePosition() {
    const QTextCursor cursor = m_editor->textCursor();
    // Both numbers are shown 1-based.
    m_position->setText(
        tr("Line %1, Column %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
}
