// A report built from nothing through the canvas and the inspector, with undo and redo
// as the designer window does them, survives save and reopen.
#include "CanvasTestSupport.h"
#include "InspectorTestSupport.h"
#include "ObjectInspector.h"
#include "PageScene.h"
#include "report/Report.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace canvastest;

namespace {

struct Fixture : OrdersCanvasTest {
    void SetUp() override {
        OrdersCanvasTest::SetUp();
        canvas.connectInspector(&inspector);
    }
    ObjectInspector inspector;
};

TfrxComponent* findIn(TfrxReport& r, const char* name) {
    return r.FindObject(QString::fromLatin1(name));
}

TEST_F(Fixture, BuildMoveFontUndoRedoSaveReopen) {
    UndoHarness undo(report, canvas);
    undo.watch(&inspector);
    const QPointF printable = canvas.scene()->geometry().printable.topLeft();

    // 1. A master data band from the palette, placed by a click on the page.
    canvas.beginInsert(QStringLiteral("TfrxMasterData"));
    click(canvas, printable + QPointF(100, 100));
    ASSERT_EQ(undo.edits, 1);
    TfrxComponent* band = findIn(report, "MasterData1");
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->DataSetName().isEmpty());

    // 2, 3. Two fields dragged from the data tree onto the band.
    const QPointF bandAt = printable + QPointF(0, band->Top());
    ASSERT_TRUE(dropPayload(canvas, "Orders\nCustomer", bandAt + QPointF(10, 2)));
    ASSERT_TRUE(dropPayload(canvas, "Orders\nTotal", bandAt + QPointF(300, 2)));
    ASSERT_EQ(undo.edits, 3);
    band = findIn(report, "MasterData1");
    EXPECT_EQ(band->DataSetName(), u"Orders"); // the unbound band took the table
    TfrxComponent* customer = findIn(report, "Memo1");
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->Parent(), band);
    EXPECT_EQ(customer->Prop(u"Text"), u"[Orders.\"Customer\"]");
    EXPECT_NEAR(customer->Left(), 10, 0.5);
    const double dropLeft = customer->Left();
    EXPECT_GE(customer->Height(), 18.8);
    EXPECT_GT(customer->Width(), 60); // sized to its text

    // 4. Move the first field 50 px right with the mouse.
    const QPointF grab = bandAt + QPointF(customer->Left() + 5, customer->Top() + 5);
    drag(canvas, grab, grab + QPointF(50, 0));
    ASSERT_EQ(undo.edits, 4);
    customer = findIn(report, "Memo1");
    EXPECT_NEAR(customer->Left(), dropLeft + 50, 0.01);

    // 5. Bold in the inspector.
    ASSERT_EQ(inspector.objects().size(), 1);
    inspector.resize(360, 600);
    inspector.show();
    inspectortest::clickCheck(inspector, "Font", "Bold");
    ASSERT_EQ(undo.edits, 5);
    EXPECT_EQ(findIn(report, "Memo1")->PropInt(u"Font.Style"), 1);

    // Undo twice (bold, move), redo once (move).
    ASSERT_TRUE(undo.undo());
    ASSERT_TRUE(undo.undo());
    EXPECT_NEAR(findIn(report, "Memo1")->Left(), dropLeft, 0.01);
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(canvas.drawnObjectCount(), 3);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("built.fr3"));
    report.SaveToFile(path);
    TfrxReport reopened;
    reopened.LoadFromFile(path);
    TfrxComponent* b = findIn(reopened, "MasterData1");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->RawElementName(), "TfrxMasterData");
    EXPECT_EQ(b->DataSetName(), u"Orders");
    TfrxComponent* m1 = findIn(reopened, "Memo1");
    TfrxComponent* m2 = findIn(reopened, "Memo2");
    ASSERT_NE(m1, nullptr);
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m1->Parent(), b);
    EXPECT_EQ(m2->Parent(), b);
    EXPECT_EQ(m1->Prop(u"Text"), u"[Orders.\"Customer\"]");
    EXPECT_EQ(m2->Prop(u"Text"), u"[Orders.\"Total\"]");
    EXPECT_NEAR(m1->Left(), dropLeft + 50, 0.01);
    EXPECT_EQ(m1->PropInt(u"Font.Style"), 0); // the bold step was undone
    EXPECT_EQ(m1->Prop(u"Font.Name"), u"Arial");
}

} // namespace
