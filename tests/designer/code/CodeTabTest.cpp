#include "../../support/TestFiles.h"
#include "../DesignerTestSupport.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/code/CodeEditor.h"
#include "designer/code/CodeFindBar.h"
#include "designer/code/GoToLineBar.h"
#include "designer/code/ScriptLines.h"
#include "designer/code/ScriptPage.h"
#include "report/Report.h"
#include "report/ReportHooks.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

class CodeTab : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

// ORLINDE_SCREENSHOT_DIR=/tmp/shots saves what a widget shows, to look at.
void ScreenshotIfAsked(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->window()->grab().save(dir + u'/' + name + QStringLiteral(".png")));
}

QByteArray ReadAll(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Clicks the last page tab, as a user opens the code.
ScriptPage* OpenCodeTab(TfrxDesignerForm& Form) {
    QTabBar* tabs = Form.PageTabs();
    EXPECT_EQ(tabs->tabText(tabs->count() - 1), QStringLiteral("Code"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tabs->count() - 1).center());
    EXPECT_TRUE(Form.IsCodeShown());
    EXPECT_TRUE(Form.CodeTab()->isVisible());
    return Form.CodeTab();
}

// Saves through File > Save As to Path, named in the dialogs the designer runs with.
void SaveAs(TfrxDesignerForm& Form, ScriptedDialogs& Dialogs, const QString& Path) {
    Dialogs.fileName = [Path](bool, const QString&) { return Path; };
    Form.FindAction("actSaveAs")->trigger();
}

const QStringList kFixtureScript = {
    "var",
    "  Total: Extended; // running sum",
    "",
    "procedure PageHeader1OnBeforePrint(Sender: TfrxComponent);",
    "begin",
    "\tNaslov.Text := 'Kupci – Čćž' + #13#10;",
    "end;",
    "",
    "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);",
    "begin",
    "  Total := Total + <Kupci.\"Iznos\">;",
    "  if (Total > 0) and (Total < 100) then Napomena.Visible := True;",
    "end;",
    "",
    "begin",
    "  Total := 0;",
    "end.",
};

bool HasFormat(const QTextBlock& Block, int Start, bool (*Test)(const QTextCharFormat&)) {
    for (const QTextLayout::FormatRange& r : Block.layout()->formats())
        if (r.start <= Start && Start < r.start + r.length && Test(r.format)) return true;
    return false;
}

TEST_F(CodeTab, ShowsTheScriptColouredAndTypingIsOneUndoableStepSavedExactly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("edited.fr3");
    ScriptedDialogs dialogs;
    RunDesigner({Fixture("script.fr3")}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        ScriptPage* code = OpenCodeTab(form);
        CodeEditor* editor = code->editor();
        EXPECT_EQ(editor->lines(), kFixtureScript);
        // Reserved words bold, comments italic.
        const QTextBlock heading = editor->document()->findBlockByNumber(3);
        EXPECT_TRUE(
            HasFormat(heading, 0, [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; }));
        const QTextBlock comment = editor->document()->findBlockByNumber(1);
        EXPECT_TRUE(HasFormat(comment, 20, [](const QTextCharFormat& f) { return f.fontItalic(); }));

        // Type at the end of line 2; nothing is in the history until the burst ends.
        editor->goToLine(2);
        editor->moveCursor(QTextCursor::EndOfLine);
        QTest::keyClicks(editor, " // note");
        EXPECT_TRUE(code->hasPendingEdit());
        EXPECT_EQ(form.UndoStack().undoCount(), 0);

        // Saving makes it one step first; only those characters of the file change.
        SaveAs(form, dialogs, path);
        EXPECT_EQ(form.UndoStack().undoCount(), 1);
        EXPECT_EQ(form.UndoStack().undoText(), QStringLiteral("Edit code"));
        QByteArray expected = ReadAll(Fixture("script.fr3"));
        expected.replace("// running sum", "// running sum // note");
        // Apart from the change date that every save of an edited report stamps.
        const auto undated = [](QByteArray bytes) {
            static const QRegularExpression stamp(QStringLiteral(R"( ReportOptions\.LastChange="[^"]*")"));
            return QString::fromUtf8(bytes).remove(stamp).toUtf8();
        };
        EXPECT_EQ(undated(ReadAll(path)), undated(expected));

        // Ctrl+Z in the editor is the window's Undo: the report and the editor go back.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(form.UndoStack().undoCount(), 0);
        EXPECT_TRUE(form.IsCodeShown());
        EXPECT_EQ(editor->lines(), kFixtureScript);
        EXPECT_EQ(editor->currentLine(), 2); // the cursor is where the change was undone
        EXPECT_EQ(ScriptLines(form.Report()->Root()->Prop(u"ScriptText.Text")).texts(), kFixtureScript);
        QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(editor->lines().at(1), QStringLiteral("  Total: Extended; // running sum // note"));
        EXPECT_FALSE(form.IsModified()); // back at the saved state

        // Leaving for a page tab and coming back keeps the editor where it was.
        form.PageTabs()->setCurrentIndex(1);
        EXPECT_FALSE(form.IsCodeShown());
        EXPECT_FALSE(code->isVisible());
        OpenCodeTab(form);
        EXPECT_EQ(editor->currentLine(), 2);
    });
}

TEST_F(CodeTab, UntouchedCodeSavesByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath("same.fr3");
    ScriptedDialogs dialogs;
    RunDesigner({Fixture("script.fr3")}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        ScriptPage* code = OpenCodeTab(form);
        // Typed and taken back: no step, no change.
        code->editor()->goToLine(6);
        QTest::keyClicks(code->editor(), "x");
        QTest::keyClick(code->editor(), Qt::Key_Backspace);
        EXPECT_FALSE(code->commitPending());
        EXPECT_FALSE(form.IsModified());
        SaveAs(form, dialogs, path);
        EXPECT_EQ(form.UndoStack().undoCount(), 0);
    });
    EXPECT_EQ(ReadAll(path), ReadAll(Fixture("script.fr3")));
}

TEST_F(CodeTab, FindReplaceAndGoToLine) {
    RunDesigner({Fixture("script.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        ScriptPage* code = OpenCodeTab(form);
        CodeEditor* editor = code->editor();
        CodeFindBar* find = code->findBar();
        code->findAction()->trigger();
        ASSERT_TRUE(find->isVisible());
        find->findEdit()->setText("total");
        EXPECT_EQ(find->status(), QStringLiteral("6 matches"));
        find->matchCase()->setChecked(true);
        EXPECT_EQ(find->status(), QStringLiteral("Not found"));
        find->matchCase()->setChecked(false);
        EXPECT_TRUE(find->findNext());
        EXPECT_EQ(editor->currentLine(), 2);
        EXPECT_TRUE(find->findPrevious()); // wraps around to the last one
        EXPECT_EQ(editor->currentLine(), 16);

        // Replace All is one step of the history.
        code->replaceAction()->trigger();
        find->findEdit()->setText("Total");
        find->replaceEdit()->setText("Sum");
        EXPECT_EQ(find->replaceAll(), 6);
        EXPECT_EQ(form.UndoStack().undoCount(), 1);
        EXPECT_EQ(form.UndoStack().undoText(), QStringLiteral("Replace all"));
        EXPECT_TRUE(form.Report()->Root()->Prop(u"ScriptText.Text").contains("Sum := Sum + <Kupci."));
        // Replace one at a time: the selected match, then on to the next.
        find->findEdit()->setText("Sum");
        find->replaceEdit()->setText("Total");
        editor->goToLine(1);
        find->replaceOne(); // selects the first
        find->replaceOne(); // replaces it
        EXPECT_EQ(editor->lines().at(1), QStringLiteral("  Total: Extended; // running sum"));
        EXPECT_EQ(form.UndoStack().undoCount(), 2);
        form.Undo();
        form.Undo();
        EXPECT_EQ(editor->lines(), kFixtureScript);

        // Esc closes the bar and gives the editor the focus back.
        QTest::keyClick(find->findEdit(), Qt::Key_Escape);
        EXPECT_FALSE(find->isVisible());

        code->goToLineAction()->trigger();
        ASSERT_TRUE(code->goToLineBar()->isVisible());
        EXPECT_EQ(code->goToLineBar()->lineBox()->maximum(), kFixtureScript.size());
        code->goToLineBar()->lineBox()->setValue(12);
        code->goToLineBar()->go();
        EXPECT_EQ(editor->currentLine(), 12);
        EXPECT_FALSE(code->goToLineBar()->isVisible());
    });
}

TEST_F(CodeTab, OpensAtTheFirstHandlerTheReportUses) {
    RunDesigner({Fixture("script.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.ShowCode();
        // PageHeader1OnBeforePrint comes first but no object names it.
        EXPECT_EQ(form.CodeTab()->revealFirstHandler(), 9);
        EXPECT_EQ(form.CodeTab()->editor()->currentLine(), 9);
    });
}

TEST_F(CodeTab, TheCodeIsCheckedAsTheAuthorTypes) {
    RunDesigner({Fixture("script.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        ScriptPage* code = OpenCodeTab(form);
        CodeEditor* editor = code->editor();
        QListWidget* problems = code->problemList();
        QTest::qWait(400);
        EXPECT_FALSE(problems->isVisible()) << "the fixture's code reads";
        EXPECT_TRUE(editor->problemRanges().isEmpty());

        // A statement left half written on line 11.
        editor->goToLine(11);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, " if then");
        QTRY_VERIFY(problems->isVisible());
        ASSERT_EQ(problems->count(), 1);
        EXPECT_TRUE(problems->item(0)->text().startsWith("Line 11:"))
            << problems->item(0)->text().toStdString();
        ASSERT_EQ(editor->problemRanges().size(), 1);
        EXPECT_EQ(editor->problemRanges().front().block().blockNumber(), 10);
        ScreenshotIfAsked(code, "code-problems");

        // A click on the problem goes to its line.
        editor->goToLine(1);
        QTest::mouseClick(problems->viewport(), Qt::LeftButton, {},
                          problems->visualItemRect(problems->item(0)).center());
        EXPECT_EQ(editor->currentLine(), 11);

        // Mended, the list goes away.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(editor, Qt::Key_Backspace);
        QTRY_VERIFY(!problems->isVisible());
        EXPECT_TRUE(editor->problemRanges().isEmpty());
    });
}

TEST(CodeEditorLines, SplitAsTheScriptIsSplit) {
    CodeEditor editor;
    for (const QString& script : {QStringLiteral("a\r\nb\nc\rd"), QStringLiteral("x\u2029y\u2028z\u00a0\t"),
                                  QStringLiteral("\r\n\r\n"), QString()}) {
        editor.setPlainText(script);
        EXPECT_EQ(editor.lines(), ScriptLines(script).texts()) << script.toStdString();
    }
}

// Every corpus script: a line changed in the code tab changes that line's bytes only.
TEST(CodeTabCorpus, AnEditedLineIsTheOnlyChangeInTheFile) {
    ORLINDE_REQUIRE_CORPUS();
    int checked = 0;
    for (const QString& name : testfiles::corpusFiles()) {
        const QByteArray bytes = ReadAll(name);
        TfrxReport report;
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        if (!report.LoadFromStream(in)) continue; // refused files have no script to edit
        const QString script = report.Root()->Prop(u"ScriptText.Text");
        if (script.isEmpty()) continue;
        SCOPED_TRACE(name.toStdString());
        ScriptPage page;
        page.setReport(&report);
        CodeEditor* editor = page.editor();
        const int line = editor->blockCount() / 2 + 1;
        editor->goToLine(line);
        editor->insertPlainText("{}");
        ASSERT_TRUE(page.commitPending());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        report.SaveToStream(out);

        // The attribute's bytes: the old ones with "{}" at the start of that line.
        const qsizetype at = bytes.toLower().indexOf(" scripttext.text=\"") + 18;
        const QByteArray oldRaw = bytes.mid(at, bytes.indexOf('"', at) - at);
        qsizetype lineStart = 0;
        for (int n = 1; n < line; ++n) {
            const qsizetype cr = oldRaw.indexOf("&#13;", lineStart), lf = oldRaw.indexOf("&#10;", lineStart);
            if (cr >= 0 && (lf < 0 || cr < lf))
                lineStart = cr + 5 + (oldRaw.mid(cr + 5, 5) == "&#10;" ? 5 : 0);
            else
                lineStart = lf + 5;
        }
        QByteArray expected = bytes;
        expected.insert(at + lineStart, "{}");
        EXPECT_EQ(out.data(), expected);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

} // namespace
