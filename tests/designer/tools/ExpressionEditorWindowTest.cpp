#include "../DesignerTestSupport.h"
#include "../canvas/CanvasTestSupport.h"
#include "DesignerDM.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/MemoEditorDialog.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/canvas/PageLayout.h"
#include "designer/tools/VariablesDialog.h"
#include "report/Report.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class ExpressionEditorWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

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
        TfrxComponent* memo = form.Report()->FindObject("Napomena");
        const int before = form.UndoStack().UndoCount();
        bool seen = false;
        ModalWatcher watcher([&](QWidget* w) {
            auto* d = qobject_cast<MemoEditorDialog*>(w);
            if (!d) return;
            seen = true;
            QTreeWidget* tree = d->fieldTree();
            EXPECT_TRUE(d->checkText().isEmpty()) << d->checkText().toStdString();
            struct Case {
                const char* category;
                const char* name;
                const char* inserted;
            };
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
                tree->setCurrentItem(item);
                EXPECT_TRUE(d->descriptionLabel()->text().contains("Example: "))
                    << d->descriptionLabel()->text().toStdString();
                editor->moveCursor(QTextCursor::End);
                if (QByteArray(c.name) == "TotalPages#")
                    editor->insertPlainText(QStringLiteral(" of "));
                else
                    editor->insertPlainText(QStringLiteral(" "));
                emit tree->itemActivated(item, 0);
                EXPECT_TRUE(editor->toPlainText().endsWith(QString::fromUtf8(c.inserted)))
                    << editor->toPlainText().toStdString();
            }
            // Inside brackets an entry goes in bare.
            editor->moveCursor(QTextCursor::End);
            editor->insertPlainText(QStringLiteral(" [Page# + "));
            QTreeWidgetItem* line = Entry(tree, "System values", "Line#");
            tree->setCurrentItem(line);
            emit tree->itemActivated(line, 0);
            EXPECT_TRUE(editor->toPlainText().endsWith(" [Page# + Line#"))
                << editor->toPlainText().toStdString();
            // Unclosed: literal text, not an error. A broken expression is.
            editor->insertPlainText(QStringLiteral(" * ]"));
            EXPECT_FALSE(d->checkText().isEmpty());
            EXPECT_TRUE(d->checkText().startsWith("[Page# + Line# * ]")) << d->checkText().toStdString();
            EXPECT_EQ(editor->extraSelections().size(), 1);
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
        EXPECT_EQ(memo->Prop(u"Text"),
                  QStringLiteral("Stranica [Page#] of [TotalPages#] [COUNT(MasterData1)] "
                                 "[IIF(<Table.\"Field\"> > 0, 'yes', 'no')] [Page# + Line#]"));
        EXPECT_EQ(form.UndoStack().UndoCount(), before + 1);
    });
}

// Report > Variables: categories and variables with checked expressions, one history step,
// kept in the template's list; the text editor offers them.
TEST_F(ExpressionEditorWindow, VariablesAreEditedCheckedSavedAndOffered) {
    QTemporaryDir dir;
    const QString saved = dir.filePath("variables.fr3");
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        const int before = form.UndoStack().UndoCount();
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
            d->addVariable(QStringLiteral("Naslov"), QStringLiteral("'Kupci'"));
            d->addCategory(QStringLiteral("Porezi"));
            d->addVariable(QStringLiteral("PDV"), QStringLiteral("0.25"));
            EXPECT_TRUE(d->problems().isEmpty()) << d->problems().toStdString();
            d->addVariable(QStringLiteral("Krivo"), QStringLiteral("1 +"));
            EXPECT_TRUE(d->problems().startsWith("Krivo: ")) << d->problems().toStdString();
            d->removeCurrent();
            EXPECT_TRUE(d->problems().isEmpty());
            d->accept();
        });
        EXPECT_EQ(form.UndoStack().UndoCount(), before + 1);
        // Unchanged: no step.
        run([](tools::VariablesDialog* d) {
            EXPECT_EQ(d->tree()->topLevelItemCount(), 2);
            d->accept();
        });
        EXPECT_EQ(form.UndoStack().UndoCount(), before + 1);
        bool offered = false;
        ModalWatcher watcher([&](QWidget* w) {
            if (auto* d = qobject_cast<MemoEditorDialog*>(w)) {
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
    EXPECT_TRUE(bytes.contains("<Variables>")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("<item Name=\"Naslov\" Value=\"&#39;Kupci&#39;\"/>") ||
                bytes.contains("<item Name=\"Naslov\" Value=\"'Kupci'\"/>"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("<item Name=\" Porezi\"/>"));
    EXPECT_TRUE(bytes.contains("<item Name=\"PDV\" Value=\"0.25\"/>"));
    EXPECT_LT(bytes.indexOf("<Variables>"), bytes.indexOf("<TfrxDataPage"));
}

} // namespace
