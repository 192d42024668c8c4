/*
 * Drives the designer's memo text editor and its Report Variables dialog as a user would, then
 * checks the result in the report, the undo stack and the saved template. Each test starts the
 * designer through RunDesigner and arms a ModalWatcher whose callback acts on the dialog once it
 * opens. It then fires the action or click that opens the dialog and afterwards checks that the
 * callback ran. ReportWithData puts a writable copy of the kupci.fr3 fixture in a temporary
 * directory next to an SQLite file and a kupci.data.json that names it, so the editor can show
 * live first-record values. Entry finds a category's entry in the editor's field tree.
 */
#include "../DesignerTestSupport.h"
#include "../canvas/CanvasTestSupport.h"
#include "DesignerDM.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/MemoEditorDialog.h"
#include "designer/canvas/ObjectInspector.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/canvas/PageLayout.h"
#include "designer/tools/BandSetupDialog.h"
#include "designer/tools/VariablesDialog.h"
#include "report/Report.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <span>

namespace {

class ExpressionEditorWindow : public ::testing::Test {
protected:
    // Runs once before the suite: Qt's standard-path test mode sends settings and other standard
    // locations to test directories, so these runs neither read nor overwrite a user's own
    // designer settings.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

// Gives an empty array when the file cannot be opened, so a missing save makes the later contains
// checks fail instead of stopping the test.
QByteArray ReadAll(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// kupci.fr3 in Dir with its data: an SQLite file whose first customer is Alfa of Zagreb.
QString ReportWithData(const QTemporaryDir& Dir) {
    // The permissions are set after the copy so the designer can write to the copy whatever mode
    // the fixture's file has.
    const QString report = Dir.filePath("kupci.fr3");
    QFile::copy(Fixture("kupci.fr3"), report);
    QFile::setPermissions(report, QFile::ReadOwner | QFile::WriteOwner);
    {
        // A named connection keeps this setup away from Qt's default connection. The enclosing
        // block ends db and q before removeDatabase runs, because Qt warns when a connection is
        // removed while objects still use it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kupci-data"));
        db.setDatabaseName(Dir.filePath("kupci.sqlite"));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("CREATE TABLE kupci (Naziv TEXT, Grad TEXT, Popust REAL)"));
        // Row order matters: the value tests read the first record, Alfa of Zagreb with Popust
        // 0.1, and never expect Beta to be shown.
        EXPECT_TRUE(q.exec("INSERT INTO kupci VALUES ('Alfa', 'Zagreb', 0.1), ('Beta', 'Split', 0.2)"));
        // Assigning an empty query releases the query's hold on the connection before close.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kupci-data"));
    // The data configuration is written beside the report under the report's base name. Connection
    // db opens kupci.sqlite by its bare file name, and table Kupci reads the kupci table. The
    // value label later cites this file by name, and the file is closed when json goes out of
    // scope at return.
    QFile json(Dir.filePath("kupci.data.json"));
    EXPECT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(R"({"connections": [{"name": "db", "driver": "sqlite", "database": "kupci.sqlite"}],
                  "tables": [{"name": "Kupci", "connection": "db", "source": "kupci"}]})");
    return report;
}

// Looks only two levels deep and compares column 0 exactly: top-level rows are categories and
// their children are the entries. Returns the first matching child, moving on to a later category
// of the same name if an earlier one lacks it. Returns nullptr when nothing matches, which the
// callers assert on.
QTreeWidgetItem* Entry(QTreeWidget* Tree, const QString& Category, const QString& Name) {
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* c = Tree->topLevelItem(i);
        if (c->text(0) != Category) continue;
        for (int j = 0; j < c->childCount(); ++j)
            if (c->child(j)->text(0) == Name) return c->child(j);
    }
    return nullptr;
}

// The text editor of a memo offers fields, system values, aggregates and functions, each
// described; what is chosen goes in at the cursor; a broken expression is underlined and
// told; the edit is saved as one step.
TEST_F(ExpressionEditorWindow, OffersTheLanguageChecksWhatIsTypedAndSaves) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        // Napomena's text starts as "Stranica [Page#]"; every insertion below is appended after
        // it, as the final expectation spells out.
        TfrxComponent* memo = form.Report()->FindObject("Napomena");
        // Counted before the dialog so the end can require exactly one new history step for all
        // the edits.
        const int before = form.UndoStack().undoCount();
        // Set only by the callback, so the ASSERT after editText catches a dialog that never
        // opened.
        bool seen = false;
        ModalWatcher watcher([&](QWidget* w) {
            auto* d = qobject_cast<MemoEditorDialog*>(w);
            if (!d) return;
            seen = true;
            QTreeWidget* tree = d->fieldTree();
            // An empty check text on opening means the memo's current text holds no broken
            // expression.
            EXPECT_TRUE(d->checkText().isEmpty()) << d->checkText().toStdString();
            struct Case {
                const char* category;
                const char* name;
                const char* inserted;
            };
            // Each case names a field tree entry and the text the editor must end with after that
            // entry is activated outside any brackets. There the entry goes in wrapped in
            // brackets: COUNT arrives with the master band as its argument, and IIF as a template
            // with placeholder arguments.
            const Case cases[] = {
                {"System values", "TotalPages#", " of [TotalPages#]"},
                {"Aggregates", "COUNT", " [COUNT(MasterData1)]"},
                {"Functions", "IIF", " [IIF(<Table.\"Field\"> > 0, 'yes', 'no')]"},
            };
            QPlainTextEdit* editor = d->editor();
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                QTreeWidgetItem* item =
                    Entry(tree, QString::fromLatin1(c.category), QString::fromLatin1(c.name));
                ASSERT_NE(item, nullptr);
                // Selecting the entry fills the description label, which must carry an example of
                // its use.
                tree->setCurrentItem(item);
                EXPECT_TRUE(d->descriptionLabel()->text().contains("Example: "))
                    << d->descriptionLabel()->text().toStdString();
                // Activation inserts at the cursor, so the cursor goes to the end first and the
                // separator is typed there: " of " before TotalPages#, a space before the others.
                editor->moveCursor(QTextCursor::End);
                if (QByteArray(c.name) == "TotalPages#")
                    editor->insertPlainText(QStringLiteral(" of "));
                else
                    editor->insertPlainText(QStringLiteral(" "));
                // Emitting itemActivated directly stands in for a double-click or Enter on the
                // entry.
                emit tree->itemActivated(item, 0);
                EXPECT_TRUE(editor->toPlainText().endsWith(QString::fromUtf8(c.inserted)))
                    << editor->toPlainText().toStdString();
            }
            // Inside brackets an entry goes in bare.
            editor->moveCursor(QTextCursor::End);
            // The bracket is left open, so the cursor stands inside an expression when Line# is
            // activated.
            editor->insertPlainText(QStringLiteral(" [Page# + "));
            QTreeWidgetItem* line = Entry(tree, "System values", "Line#");
            tree->setCurrentItem(line);
            emit tree->itemActivated(line, 0);
            EXPECT_TRUE(editor->toPlainText().endsWith(" [Page# + Line#"))
                << editor->toPlainText().toStdString();
            // Unclosed: literal text, not an error. A broken expression is.
            editor->insertPlainText(QStringLiteral(" * ]"));
            // The text now holds "[Page# + Line# * ]", whose dangling operator keeps it from
            // parsing. The check text must start with that expression, and exactly one extra
            // selection, the underline, must be present.
            EXPECT_FALSE(d->checkText().isEmpty());
            EXPECT_TRUE(d->checkText().startsWith("[Page# + Line# * ]")) << d->checkText().toStdString();
            EXPECT_EQ(editor->extraSelections().size(), 1);
            // Selecting the last four characters, " * ]", and replacing them with "]" leaves
            // "[Page# + Line#]", which parses, so both the message and the underline must go.
            QTextCursor cursor = editor->textCursor();
            cursor.movePosition(QTextCursor::End);
            cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 4);
            cursor.insertText(QStringLiteral("]"));
            EXPECT_TRUE(d->checkText().isEmpty()) << d->checkText().toStdString();
            EXPECT_TRUE(editor->extraSelections().isEmpty());
            d->accept();
        });
        form.Canvas()->editText(memo);
        ASSERT_TRUE(seen);
        // The saved text traces every edit: the starting "Stranica [Page#]", then " of
        // [TotalPages#]", " [COUNT(MasterData1)]", the IIF template and finally " [Page# +
        // Line#]".
        EXPECT_EQ(memo->Prop(u"Text"),
                  QStringLiteral("Stranica [Page#] of [TotalPages#] [COUNT(MasterData1)] "
                                 "[IIF(<Table.\"Field\"> > 0, 'yes', 'no')] [Page# + Line#]"));
        // However many inserts were typed, accepting stores the whole edit as one undo step.
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);
    });
}

// Report > Variables: categories and variables with checked expressions, one history step,
// kept in the template's list; the text editor offers them.
TEST_F(ExpressionEditorWindow, VariablesAreEditedCheckedSavedAndOffered) {
    // The temporary directory outlives RunDesigner, so the saved file can be read after the
    // designer has closed.
    QTemporaryDir dir;
    const QString saved = dir.filePath("variables.fr3");
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        const int before = form.UndoStack().undoCount();
        // Arms a watcher for the Variables dialog, hands the dialog to body, triggers the Report
        // Variables action and checks that the dialog appeared; each call gets a watcher of its
        // own.
        auto run = [&](const std::function<void(tools::VariablesDialog*)>& body) {
            bool seen = false;
            ModalWatcher watcher([&](QWidget* w) {
                if (auto* d = qobject_cast<tools::VariablesDialog*>(w)) {
                    seen = true;
                    body(d);
                }
            });
            form.FindAction(QStringLiteral("actReportVariables"))->trigger();
            EXPECT_TRUE(seen);
        };
        run([](tools::VariablesDialog* d) {
            // Naslov is added before the category and PDV after it. A value is checked as an
            // expression, so 'Kupci' is quoted as a string literal.
            d->addVariable(QStringLiteral("Naslov"), QStringLiteral("'Kupci'"));
            d->addCategory(QStringLiteral("Porezi"));
            d->addVariable(QStringLiteral("PDV"), QStringLiteral("0.25"));
            EXPECT_TRUE(d->problems().isEmpty()) << d->problems().toStdString();
            // "1 +" lacks an operand, so problems names this variable first. removeCurrent drops
            // it, the current row after adding, and the list of problems clears.
            d->addVariable(QStringLiteral("Krivo"), QStringLiteral("1 +"));
            EXPECT_TRUE(d->problems().startsWith("Krivo: ")) << d->problems().toStdString();
            d->removeCurrent();
            EXPECT_TRUE(d->problems().isEmpty());
            d->accept();
        });
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);
        // Unchanged: no step.
        run([](tools::VariablesDialog* d) {
            // Reopened without changes, the dialog must hold two top-level rows, and accepting
            // must add no history step.
            EXPECT_EQ(d->tree()->topLevelItemCount(), 2);
            d->accept();
        });
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);
        bool offered = false;
        ModalWatcher watcher([&](QWidget* w) {
            if (auto* d = qobject_cast<MemoEditorDialog*>(w)) {
                // Variables reach the text editor's field tree under their own category; reject
                // leaves the memo as it was.
                offered = Entry(d->fieldTree(), "Variables", "PDV") != nullptr;
                d->reject();
            }
        });
        form.Canvas()->editText(form.Report()->FindObject("Napomena"));
        EXPECT_TRUE(offered);
        form.SaveAs(saved);
    });
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The save is checked in its raw bytes. A category is stored as a value-less item whose name
    // begins with a space, and the quotes around Kupci may be written as character references or
    // as they are. The Variables block must come before the first TfrxDataPage element.
    EXPECT_TRUE(bytes.contains("<Variables>")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("<item Name=\"Naslov\" Value=\"&#39;Kupci&#39;\"/>") ||
                bytes.contains("<item Name=\"Naslov\" Value=\"'Kupci'\"/>"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("<item Name=\" Porezi\"/>"));
    EXPECT_TRUE(bytes.contains("<item Name=\"PDV\" Value=\"0.25\"/>"));
    EXPECT_LT(bytes.indexOf("<Variables>"), bytes.indexOf("<TfrxDataPage"));
}

// The text editor shows what the text prints over the first record, as it is typed: from the
// data configuration beside the report, else from the sample rows.
TEST_F(ExpressionEditorWindow, ShowsTheFirstRecordsValueAsTyped) {
    QTemporaryDir dir;
    struct Case {
        const char* typed;
        const char* shown; // what the value line ends with
    };
    // Each case replaces the whole text and says how the value line must end: the data file's name
    // and what the first record prints. The Popust row traces 0.1 × 100 = 10, formatted by #n%2.0n
    // with no decimals, then the literal % after the bracket, giving 10%. An unknown field is
    // reported next to its expression, and an unparsable text shows no value.
    const Case withData[] = {
        {"Stranica [Page#]", "of kupci.data.json: Stranica 1"},
        {"[Kupci.\"Naziv\"], [Kupci.\"Grad\"]", "of kupci.data.json: Alfa, Zagreb"},
        {"[<Kupci.\"Popust\"> * 100 #n%2.0n]%", "of kupci.data.json: 10%"},
        {"[UpperCase(Grad)]", "of kupci.data.json: ZAGREB"}, // the band's table
        {"[Kupci.\"Nema\"]", "[Kupci.\"Nema\"]: the table Kupci has no field Nema"},
        {"[1 +]", "none while an expression does not read."},
    };
    // Runs a whole designer session on Report and opens the text editor on the Grad memo;
    // rejecting at the end leaves the report unchanged.
    auto look = [](const QString& Report, std::span<const Case> Cases) {
        RunDesigner({Report}, [&](TfrxDesignerForm& form, TDesignerDM&) {
            bool seen = false;
            ModalWatcher watcher([&](QWidget* w) {
                auto* d = qobject_cast<MemoEditorDialog*>(w);
                if (!d) return;
                seen = true;
                for (const Case& c : Cases) {
                    SCOPED_TRACE(c.typed);
                    // selectAll followed by insertPlainText replaces the editor's whole text, so
                    // each case is checked on its own.
                    d->editor()->selectAll();
                    d->editor()->insertPlainText(QString::fromUtf8(c.typed));
                    EXPECT_TRUE(d->valueLabel()->text().endsWith(QString::fromUtf8(c.shown)))
                        << d->valueLabel()->text().toStdString();
                }
                d->reject();
            });
            form.Canvas()->editText(form.Report()->FindObject("Grad"));
            EXPECT_TRUE(seen);
        });
    };
    look(ReportWithData(dir), withData);
    // The bare fixture has no data configuration beside it, so values come from the sample rows;
    // with one page, Page# and TotalPages# both print 1.
    const Case sample[] = {{"Stranica [Page#] of [TotalPages#]", "of the sample rows: Stranica 1 of 1"}};
    look(Fixture("kupci.fr3"), sample);
}

// A group's condition (in the new band's setup and in the inspector) and a report variable
// open the same editor with its first-record value; what is chosen there is what the saved
// template holds, each change one history step.
TEST_F(ExpressionEditorWindow, GroupConditionsAndVariablesOpenTheExpressionEditor) {
    QTemporaryDir dir;
    const QString report = ReportWithData(dir);
    const QString saved = dir.filePath("saved.fr3");
    RunDesigner({report}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        // Each editor opened: the value it shows for what it starts with, then the new text.
        struct Step {
            // starts is the text the editor must open with, shows is how its value line must end,
            // and typed is the text that replaces it before OK.
            const char* starts;
            const char* shows;
            const char* typed;
        };
        std::vector<Step> steps;
        size_t opened = 0;
        // Consumes steps in order; ASSERT_LT stops an editor opened beyond the planned steps from
        // reading past the vector's end.
        auto answer = [&](MemoEditorDialog* d) {
            ASSERT_LT(opened, steps.size());
            const Step& s = steps[opened++];
            EXPECT_EQ(d->text(), QString::fromUtf8(s.starts));
            EXPECT_TRUE(d->valueLabel()->text().endsWith(QString::fromUtf8(s.shows)))
                << d->valueLabel()->text().toStdString();
            d->editor()->selectAll();
            d->editor()->insertPlainText(QString::fromUtf8(s.typed));
            d->accept();
        };
        const int before = form.UndoStack().undoCount();

        // A new group header: "…" beside the condition.
        steps = {{"[Kupci.\"Naziv\"]", ": Alfa", "[Kupci.\"Grad\"]"}};
        {
            // The condition typed in the band setup, Kupci."Naziv", opens in the editor wrapped in
            // brackets and shows the first record's Alfa. The bracketed text chosen there returns
            // to the combo without brackets.
            ModalWatcher watcher([&](QWidget* w) {
                if (auto* d = qobject_cast<tools::BandSetupDialog*>(w)) {
                    d->source()->setEditText(QStringLiteral("Kupci.\"Naziv\""));
                    ASSERT_NE(d->expressionButton(), nullptr);
                    // A watcher of its own: a timer does not fire again inside its own handler.
                    ModalWatcher inner([&](QWidget* e) {
                        if (auto* m = qobject_cast<MemoEditorDialog*>(e)) answer(m);
                    });
                    d->expressionButton()->click();
                    EXPECT_EQ(d->source()->currentText(), QStringLiteral("Kupci.\"Grad\""));
                    d->accept();
                }
            });
            // Inserting a group header by clicking the page opens the band setup dialog handled
            // above.
            form.Canvas()->beginInsert(QStringLiteral("TfrxGroupHeader"));
            canvastest::click(*form.Canvas(), QPointF(200, 400));
        }
        EXPECT_EQ(opened, 1u);
        // The inserted band is looked up by its generated name, GroupHeader1.
        TfrxComponent* group = form.Report()->FindObject("GroupHeader1");
        ASSERT_NE(group, nullptr);

        // The inspector's Condition row.
        steps.push_back({"[Kupci.\"Grad\"]", ": Zagreb", "[UpperCase(<Kupci.\"Grad\">)]"});
        form.Canvas()->setSelectedObjects({group});
        ObjectInspector& inspector = *form.findChild<ObjectInspector*>();
        // edit returns the inspector's editor widget for the Data group's Condition row; its tool
        // button is the "…" that opens the expression editor.
        QWidget* editor = inspector.edit("Data", "Condition");
        ASSERT_NE(editor, nullptr);
        auto* more = editor->findChild<QToolButton*>();
        ASSERT_NE(more, nullptr);
        {
            ModalWatcher watcher([&](QWidget* w) {
                if (auto* d = qobject_cast<MemoEditorDialog*>(w)) answer(d);
            });
            more->click();
        }
        EXPECT_EQ(opened, 2u);
        // The inspector shows the condition without the brackets the editor works with.
        EXPECT_EQ(inspector.value("Data", "Condition"), QStringLiteral("UpperCase(<Kupci.\"Grad\">)"));

        // A report variable: its Expression... button.
        steps.push_back({"[25]", ": 25", "[<Kupci.\"Popust\"> * 2]"});
        {
            // The variable's value 25 opens as "[25]" and shows 25; the Popust expression chosen
            // there replaces it.
            ModalWatcher watcher([&](QWidget* w) {
                if (auto* d = qobject_cast<tools::VariablesDialog*>(w)) {
                    d->addVariable(QStringLiteral("Porez"), QStringLiteral("25"));
                    // The button is looked up by object name and must be enabled while the new
                    // variable is current.
                    auto* button = d->findChild<QPushButton*>(QStringLiteral("EditVariableExpression"));
                    ASSERT_NE(button, nullptr);
                    ASSERT_TRUE(button->isEnabled());
                    ModalWatcher inner([&](QWidget* e) {
                        if (auto* m = qobject_cast<MemoEditorDialog*>(e)) answer(m);
                    });
                    button->click();
                    EXPECT_TRUE(d->problems().isEmpty()) << d->problems().toStdString();
                    d->accept();
                }
            });
            form.FindAction(QStringLiteral("actReportVariables"))->trigger();
        }
        EXPECT_EQ(opened, 3u);
        // Three history steps: the inserted group with its condition, the inspector's change and
        // the Variables dialog's OK.
        EXPECT_EQ(form.UndoStack().undoCount(), before + 3);
        form.SaveAs(saved);
    });
    const QByteArray file = ReadAll(saved);
    // In the saved template, <, " and > are written as the character references &#60;, &#34; and
    // &#62;.
    EXPECT_TRUE(file.contains("Condition=\"UpperCase(&#60;Kupci.&#34;Grad&#34;&#62;)\""))
        << file.toStdString();
    EXPECT_TRUE(file.contains("<item Name=\"Porez\" Value=\"&#60;Kupci.&#34;Popust&#34;&#62; * 2\"/>"))
        << file.toStdString();
}

} // namespace
