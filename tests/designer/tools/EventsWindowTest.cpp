/*
 * Checks how event handlers reach the report script. scriptWithHandler inserts an empty procedure
 * ahead of the main block and reports its body line, and handlerLine finds a procedure's header.
 * The Events tab, driven here by activating and editing its rows, writes handlers into the Code
 * tab, attaches existing ones by name and detaches them, each change as one undo step that is
 * saved with the report.
 */
#include "../DesignerTestSupport.h"
#include "DesignerDM.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/code/CodeEditor.h"
#include "designer/code/ScriptPage.h"
#include "designer/tools/EventsPanel.h"
#include "report/Report.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

class EventsWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

// Finds a top-level row by its event name in column 0, returning nullptr when the panel lists no
// such event.
QTreeWidgetItem* EventRow(tools::EventsPanel& Panel, const QString& Event) {
    for (int i = 0; i < Panel.topLevelItemCount(); ++i)
        if (Panel.topLevelItem(i)->text(0) == Event) return Panel.topLevelItem(i);
    return nullptr;
}

TEST(EventHandlers, AnEmptyProcedureGoesBeforeTheMainBlock) {
    const struct {
        const char* script;
        const char* expected;
        int line;
    } cases[] = {
        {"begin\r\n\r\nend.",
         "procedure XOnBeforePrint(Sender: TfrxComponent);\r\nbegin\r\n  \r\nend;\r\n\r\nbegin\r\n\r\nend.",
         3},
        {"procedure A(Sender: TfrxComponent);\nbegin\nend;\n\nbegin\n  A(nil);\nend.",
         "procedure A(Sender: TfrxComponent);\nbegin\nend;\n\nprocedure XOnBeforePrint(Sender: "
         "TfrxComponent);\n"
         "begin\n  \nend;\n\nbegin\n  A(nil);\nend.",
         7},
        {"", "procedure XOnBeforePrint(Sender: TfrxComponent);\r\nbegin\r\n  \r\nend;\r\n\r\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        int line = 0;
        EXPECT_EQ(tools::scriptWithHandler(QString::fromLatin1(c.script), "XOnBeforePrint", &line),
                  QString::fromLatin1(c.expected));
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(tools::handlerLine(QString::fromLatin1(c.expected), "XOnBeforePrint"), c.line - 2);
    }
}

// The Events tab beside the properties: a double-click writes the handler into the Code tab
// and shows it; a typed name attaches an existing one, an empty one detaches.
TEST_F(EventsWindow, EventsTabAttachesHandlersInTheCodeTab) {
    QTemporaryDir dir;
    const QString saved = dir.filePath("events.fr3");
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        auto* panel = form.findChild<tools::EventsPanel*>();
        ASSERT_NE(panel, nullptr);
        auto* tabs = form.findChild<QTabWidget*>("InspectorTabs");
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentWidget(panel);
        TfrxComponent* naziv = form.Report()->FindObject("Naziv");
        form.Canvas()->setSelectedObjects({naziv});
        QTreeWidgetItem* row = EventRow(*panel, "OnBeforePrint");
        ASSERT_NE(row, nullptr);
        const int before = form.UndoStack().undoCount();
        // Emitting itemActivated stands in for a double-click on the row.
        emit panel->itemActivated(row, 0);
        EXPECT_TRUE(form.IsCodeShown());
        EXPECT_EQ(naziv->Prop(u"OnBeforePrint"), QStringLiteral("NazivOnBeforePrint"));
        const QString script = form.Report()->Root()->Prop(u"ScriptText.Text");
        EXPECT_TRUE(script.contains("procedure NazivOnBeforePrint(Sender: TfrxComponent);"))
            << script.toStdString();
        // Attaching the handler and writing its procedure make a single undo step.
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);
        // The cursor is left on the body's indented empty line, ready for typing.
        EXPECT_EQ(form.CodeTab()->editor()->textCursor().block().text(), QStringLiteral("  "));

        // Again: the same handler is shown, nothing is added.
        form.SetCurrentPage(1);
        form.Canvas()->setSelectedObjects({form.Report()->FindObject("Naziv")});
        emit panel->itemActivated(EventRow(*panel, "OnBeforePrint"), 0);
        // Activating the same event again only shows the handler: the name still appears once in
        // the script and no undo step is added.
        EXPECT_EQ(form.Report()->Root()->Prop(u"ScriptText.Text").count("NazivOnBeforePrint"), 1);
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);

        // Another object takes the same handler by name; an empty name detaches it.
        form.SetCurrentPage(1);
        form.Canvas()->setSelectedObjects({form.Report()->FindObject("Grad")});
        // Editing the value column attaches a handler by name. processEvents lets the panel's
        // reaction to the edit run before the object is checked.
        EventRow(*panel, "OnAfterData")->setText(1, QStringLiteral("NazivOnBeforePrint"));
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Report()->FindObject("Grad")->Prop(u"OnAfterData"),
                  QStringLiteral("NazivOnBeforePrint"));
        EXPECT_EQ(form.UndoStack().undoCount(), before + 2);
        // The report is saved while Grad still has the handler, so the file reflects the attached
        // state; detaching and undoing come afterwards.
        form.SaveAs(saved);
        EventRow(*panel, "OnAfterData")->setText(1, QString());
        QCoreApplication::processEvents();
        EXPECT_FALSE(form.Report()->FindObject("Grad")->HasProp(u"OnAfterData"));
        form.Undo();
        EXPECT_EQ(form.Report()->FindObject("Grad")->Prop(u"OnAfterData"),
                  QStringLiteral("NazivOnBeforePrint"));
    });
    // The file is read after the designer has closed, and must hold both objects' handler
    // attributes.
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("OnBeforePrint=\"NazivOnBeforePrint\""));
    EXPECT_TRUE(bytes.contains("OnAfterData=\"NazivOnBeforePrint\""));
}

} // namespace
