// Direct editing on the canvas: selection, moving, resizing, nudging, the arrange
// commands, bands, clipboard, drops, dialog pages, zoom and the text editor. Every edit
// is exactly one modelChanged.
#include "CanvasTestSupport.h"
#include "MemoEditorDialog.h"
#include "ObjectItem.h"
#include "PageLayout.h"
#include "PageScene.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace canvastest;
using canvas::edit::Alignment;
using canvas::edit::SizeMatch;

namespace {

// Each test starts with a page header and a master data band inserted by the canvas, two memos (a,
// b) drawn with the mouse into the master band and one (c) into the header.
class Editing : public OrdersCanvasTest {
protected:
    void SetUp() override {
        OrdersCanvasTest::SetUp();
        // lastEdit keeps the text of the latest modelChanged, which names the edit, such as "Move"
        // or "Resize".
        QObject::connect(&canvas, &PageCanvas::modelChanged, [this](const QString& t) {
            ++edits;
            lastEdit = t;
        });
        QObject::connect(&canvas, &PageCanvas::selectionChanged, [this] { ++selectionSignals; });
        // An empty rectangle leaves the placement to the canvas; the header goes in before the
        // master band.
        header = canvas.insertAt(QStringLiteral("TfrxPageHeader"), {});
        master = canvas.insertAt(QStringLiteral("TfrxMasterData"), {});
        a = addMemo(master, QRectF(10, 2, 80, 18.9));
        b = addMemo(master, QRectF(200, 2, 120, 18.9));
        c = addMemo(header, QRectF(50, 0, 60, 18.9));
        // Both counters are reset after the five inserts, so each test counts only its own edits
        // and selection signals.
        edits = 0;
        selectionSignals = 0;
    }
    // r is relative to the band: the drag runs from the band's scene origin plus r's corners. The
    // new memo is taken from the selection, and value(0) gives null if nothing ended up selected.
    TfrxComponent* addMemo(TfrxComponent* band, const QRectF& r) {
        const QPointF origin = scenePos(band);
        canvas.beginInsert(QStringLiteral("TfrxMemoView"));
        drag(canvas, origin + r.topLeft(), origin + r.bottomRight());
        return canvas.selectedObjects().value(0);
    }
    // Scene coordinates are page pixels, so pageRect gives scene positions directly.
    QPointF scenePos(const TfrxComponent* o) { return canvas::pageRect(o).topLeft(); }
    QPointF centre(const TfrxComponent* o) { return canvas::pageRect(o).center(); }
    // Key presses go to the view itself, not to its viewport.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(canvas.view(), &e);
    }

    TfrxComponent *header = nullptr, *master = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
    int edits = 0, selectionSignals = 0;
    QString lastEdit;
};

TEST_F(Editing, SetUpInsertedWhatWasAskedFor) {
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Parent(), master);
    EXPECT_EQ(c->Parent(), header);
    // Mouse positions are whole screen pixels.
    EXPECT_NEAR(a->Left(), 10, 1);
    EXPECT_NEAR(b->Width(), 120, 1);
    // Five drawn objects: the two bands and the three memos.
    EXPECT_EQ(canvas.drawnObjectCount(), 5);
}

// Click selects one object, Shift adds to the selection and Ctrl toggles an object out; none of
// this may count as an edit.
TEST_F(Editing, ClickShiftCtrlAndRubberBandSelect) {
    click(canvas, centre(a));
    EXPECT_EQ(canvas.selectedObjects(), QList<TfrxComponent*>{a});
    click(canvas, centre(b), Qt::ShiftModifier);
    EXPECT_EQ(canvas.selectedObjects(), (QList<TfrxComponent*>{a, b}));
    click(canvas, centre(a), Qt::ControlModifier);
    EXPECT_EQ(canvas.selectedObjects(), QList<TfrxComponent*>{b});
    // A rubber band from empty paper over the header's memo and the first data memo.
    const QRectF r = canvas::pageRect(c).united(canvas::pageRect(a));
    drag(canvas, r.topLeft() - QPointF(5, 20), r.bottomRight() + QPointF(2, 2));
    EXPECT_EQ(canvas.selectedObjects().size(), 2);
    EXPECT_TRUE(canvas.selectedObjects().contains(a) && canvas.selectedObjects().contains(c));
    click(canvas, QPointF(5, 5)); // the paper's corner, outside everything
    EXPECT_TRUE(canvas.selectedObjects().isEmpty());
    EXPECT_EQ(edits, 0);
    // At least one selectionChanged for each of the five selection steps: click, Shift, Ctrl,
    // rubber band and the click on empty paper.
    EXPECT_GE(selectionSignals, 5);
}

TEST_F(Editing, ClickOnBandSelectsIt) {
    // x = 500 lies right of every memo (b ends near 320) and 3 pixels above the band's bottom, so
    // the click hits the band itself.
    click(canvas, scenePos(master) + QPointF(500, master->Height() - 3));
    EXPECT_EQ(canvas.selectedObjects(), QList<TfrxComponent*>{master});
}

// Without a modifier the arrows move by one grid step, with Shift by one pixel; both selected
// objects move, and each key press is exactly one edit.
TEST_F(Editing, ArrowKeysNudgeByGridOrOnePixel) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        double dx, dy;
    };
    // The step is read from the view, so the cases follow whatever grid the view uses.
    const double g = canvas.view()->gridStep();
    const Case cases[] = {{Qt::Key_Right, Qt::NoModifier, g, 0},
                          {Qt::Key_Left, Qt::NoModifier, -g, 0},
                          {Qt::Key_Down, Qt::ShiftModifier, 0, 1},
                          {Qt::Key_Up, Qt::ShiftModifier, 0, -1},
                          {Qt::Key_Right, Qt::ShiftModifier, 1, 0}};
    canvas.setSelectedObjects({a, b});
    for (const Case& k : cases) {
        const double ax = a->Left(), ay = a->Top(), bx = b->Left();
        const int before = edits;
        key(k.key, k.mods);
        EXPECT_EQ(edits, before + 1);
        // Coordinates are written with five decimals.
        EXPECT_NEAR(a->Left(), ax + k.dx, 1e-4);
        EXPECT_NEAR(a->Top(), ay + k.dy, 1e-4);
        EXPECT_NEAR(b->Left(), bx + k.dx, 1e-4);
    }
    EXPECT_EQ(lastEdit, u"Move");
}

// drag sends four move events, yet the whole gesture must be one edit and must move both selected
// objects by the same 30 pixels.
TEST_F(Editing, DragMovesTheSelectionTogetherAsOneEdit) {
    canvas.setSelectedObjects({a, b});
    const double ax = a->Left(), bx = b->Left();
    drag(canvas, centre(a), centre(a) + QPointF(30, 0));
    EXPECT_EQ(edits, 1);
    EXPECT_NEAR(a->Left(), ax + 30, 0.01);
    EXPECT_NEAR(b->Left(), bx + 30, 0.01);
}

// 17.3 is not a whole grid step, so only snapping can leave Left on the grid; the remainder is
// accepted near 0 or near g, allowing float error on either side.
TEST_F(Editing, SnapPutsTheMovedObjectOnTheGrid) {
    canvas.setSnapToGrid(true);
    click(canvas, centre(a));
    drag(canvas, centre(a), centre(a) + QPointF(17.3, 0));
    const double g = canvas.view()->gridStep();
    const double rest = std::fmod(a->Left(), g);
    EXPECT_LT(std::min(rest, g - rest), 1e-4);
}

// Dropping c inside the master band re-parents it there, appends it last in the band's order, and
// puts its centre within a pixel of the release point.
TEST_F(Editing, DraggingAnObjectOntoAnotherBandMovesItThere) {
    click(canvas, centre(c));
    const QPointF to = scenePos(master) + QPointF(300, 8);
    drag(canvas, centre(c), to);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(c->Parent(), master);
    EXPECT_EQ(master->IndexOfObject(c), master->ObjectCount() - 1);
    const QRectF shown = canvas::pageRect(c);
    EXPECT_NEAR(shown.center().x(), to.x(), 1.0);
}

// The press lands on b's bottom-right corner, its resize handle, so the size grows by the drag
// while the left edge stays put.
TEST_F(Editing, ResizeHandleChangesSizeOnly) {
    click(canvas, centre(b));
    const QRectF r = canvas::pageRect(b);
    const double w = b->Width(), h = b->Height();
    drag(canvas, r.bottomRight(), r.bottomRight() + QPointF(40, 10));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(lastEdit, u"Resize");
    EXPECT_NEAR(b->Width(), w + 40, 1);
    EXPECT_NEAR(b->Height(), h + 10, 1);
    EXPECT_NEAR(canvas::pageRect(b).left(), r.left(), 0.01);
}

// For each alignment c is brought to b, the first selected; an edit is expected only when the
// measure actually differed, since earlier cases may already have lined the two up.
TEST_F(Editing, AlignAndSameSizeFollowTheFirstSelected) {
    struct Case {
        Alignment how;
        double (*measure)(const QRectF&);
    };
    const Case cases[] = {
        {Alignment::Lefts, [](const QRectF& r) { return r.left(); }},
        {Alignment::Rights, [](const QRectF& r) { return r.right(); }},
        {Alignment::Tops, [](const QRectF& r) { return r.top(); }},
        {Alignment::Bottoms, [](const QRectF& r) { return r.bottom(); }},
        {Alignment::HorizontalCentres, [](const QRectF& r) { return r.center().x(); }},
        {Alignment::VerticalCentres, [](const QRectF& r) { return r.center().y(); }},
    };
    for (const Case& k : cases) {
        canvas.setSelectedObjects({b, c}); // across two bands
        const int before = edits;
        // apart is measured before aligning; afterwards the measures are always equal.
        const bool apart = std::abs(k.measure(canvas::pageRect(c)) - k.measure(canvas::pageRect(b))) > 1e-6;
        canvas.alignSelection(k.how);
        EXPECT_EQ(edits, before + (apart ? 1 : 0));
        EXPECT_NEAR(k.measure(canvas::pageRect(c)), k.measure(canvas::pageRect(b)), 0.01);
        EXPECT_EQ(c->Parent(), header); // aligning does not move objects between bands
    }
    // b comes first, so a takes b's width and height.
    canvas.setSelectedObjects({b, a});
    canvas.matchSelectionSize(SizeMatch::Both);
    EXPECT_NEAR(a->Width(), b->Width(), 1e-6);
    EXPECT_NEAR(a->Height(), b->Height(), 1e-6);
    const int before = edits;
    // After matching both dimensions the widths are already equal, so no edit is sent.
    canvas.matchSelectionSize(SizeMatch::Width); // nothing left to change: no edit
    EXPECT_EQ(edits, before);
}

// Front and back move the object to the last and first index of its band; each call is its own
// edit.
TEST_F(Editing, FrontAndBackChangeTheOrderInTheBand) {
    canvas.setSelectedObjects({a});
    canvas.bringToFront();
    EXPECT_EQ(master->IndexOfObject(a), master->ObjectCount() - 1);
    canvas.sendToBack();
    EXPECT_EQ(master->IndexOfObject(a), 0);
    EXPECT_EQ(edits, 2);
}

// Bands inserted in any order are laid out in print order (title, header, master, summary,
// footer), each starting at or below the bottom of the one before.
TEST_F(Editing, BandsGoInPrintOrderAndCanBeReordered) {
    TfrxComponent* footer = canvas.insertAt(QStringLiteral("TfrxPageFooter"), {});
    TfrxComponent* title = canvas.insertAt(QStringLiteral("TfrxReportTitle"), {});
    TfrxComponent* summary = canvas.insertAt(QStringLiteral("TfrxReportSummary"), {});
    EXPECT_EQ(edits, 3);
    const QList<TfrxComponent*> expected = {title, header, master, summary, footer};
    for (int i = 1; i < expected.size(); ++i) {
        EXPECT_GE(expected[i]->Top(), expected[i - 1]->Top() + expected[i - 1]->Height())
            << expected[i]->Name().toStdString();
    }
    // Objects go with their band.
    const double aTop = a->Top();
    // Moving the master band above the header leaves a's Top, which is relative to its band,
    // unchanged.
    canvas.setSelectedObjects({master});
    canvas.moveBandUp();
    EXPECT_LT(master->Top(), header->Top());
    EXPECT_DOUBLE_EQ(a->Top(), aTop);
    EXPECT_EQ(edits, 4);
    canvas.setSelectedObjects({title});
    canvas.moveBandUp(); // already first: no edit
    EXPECT_EQ(edits, 4);
}

// Deleting a band together with one of its memos is still one edit; b (Memo2) goes with the band,
// leaving the header and c as the two drawn objects.
TEST_F(Editing, DeleteRemovesObjectsAndBandsWithTheirContents) {
    canvas.setSelectedObjects({a, master});
    canvas.deleteSelection();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(page->FindObject(QStringLiteral("MasterData1")), nullptr);
    EXPECT_EQ(page->FindObject(QStringLiteral("Memo2")), nullptr);
    EXPECT_EQ(canvas.drawnObjectCount(), 2);
    EXPECT_TRUE(canvas.selectedObjects().isEmpty());
}

// The cut band is bound to the Orders data set; after cutting, only the header and c remain drawn.
TEST_F(Editing, CutAndPasteIntoAnotherReportAfterTheFirstIsGone) {
    canvas.setSelectedObjects({master});
    master->SetDataSet(orders);
    canvas.cut();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(canvas.drawnObjectCount(), 2);

    // The first report and its data set go away (as on a reload); the copy stays usable.
    TfrxReport other;
    other.Clear();
    other.EnsureDesignPages();
    TfrxPage* otherPage = other.Pages(other.PagesCount() - 1);
    canvas.setPage(&other, otherPage);
    // The data set is deleted only after the canvas has left the first report, so the clipboard
    // copy must not depend on that object.
    delete orders;
    orders = nullptr;
    canvas.paste();
    canvas.paste(); // twice: the second copy gets new names
    EXPECT_EQ(edits, 3);
    // Each paste brings the band and its two memos, so two pastes give six drawn objects; the
    // binding survives as DataSetName even though the data set object is gone.
    EXPECT_EQ(canvas.drawnObjectCount(), 6);
    TfrxComponent* first = otherPage->FindObject(QStringLiteral("MasterData1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->DataSetName(), u"Orders");
    EXPECT_EQ(first->ObjectCount(), 2);
    EXPECT_NE(otherPage->FindObject(QStringLiteral("MasterData2")), nullptr);
    EXPECT_NE(otherPage->FindObject(QStringLiteral("Memo4")), nullptr);
    // The binding is also written when the second report is saved.
    const QByteArray saved = reportbytes::save(other);
    EXPECT_TRUE(saved.contains("DataSetName=\"Orders\""));
}

// Copy is not an edit; paste is one, and the copy stays in a's band under a new name, to the right
// of a.
TEST_F(Editing, CopyPasteOfAnObjectLandsBesideIt) {
    canvas.setSelectedObjects({a});
    canvas.copy();
    EXPECT_EQ(edits, 0);
    canvas.paste();
    EXPECT_EQ(edits, 1);
    ASSERT_EQ(canvas.selectedObjects().size(), 1);
    TfrxComponent* copy = canvas.selectedObjects().first();
    EXPECT_EQ(copy->Parent(), master);
    EXPECT_NE(copy->Name(), a->Name());
    EXPECT_GT(copy->Left(), a->Left());
}

// A payload without a newline is a table; dropped on the page, it yields a master data band bound
// by name and resolved to the orders object.
TEST_F(Editing, DropsOfFieldsAndTables) {
    // A table onto the page: a master data band bound to it.
    ASSERT_TRUE(dropPayload(canvas, "Orders", QPointF(300, 600)));
    TfrxComponent* bound = canvas.selectedObjects().value(0);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->RawElementName(), "TfrxMasterData");
    EXPECT_EQ(bound->DataSetName(), u"Orders");
    EXPECT_EQ(bound->DataSet(), orders);
    // A field onto a band bound elsewhere keeps the band's binding.
    master->SetProp(QStringLiteral("DataSetName"), QStringLiteral("Other"));
    ASSERT_TRUE(dropPayload(canvas, "Orders\nTotal", scenePos(master) + QPointF(400, 3)));
    EXPECT_EQ(master->DataSetName(), u"Other");
    TfrxComponent* memo = canvas.selectedObjects().value(0);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Parent(), master);
    EXPECT_EQ(memo->Prop(u"Text"), u"[Orders.\"Total\"]");
    EXPECT_EQ(edits, 2);
    // Plain text is not ours.
    QMimeData plain;
    plain.setText(QStringLiteral("Orders\nTotal"));
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(canvas), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// On a dialog page, memos and bands are refused (null, no edit) while a button control is placed
// on the page and gets a caption equal to its name.
TEST_F(Editing, DialogPagesTakeControlsOnly) {
    auto dialog = frxCreateObject("TfrxDialogPage");
    dialog->SetName(QStringLiteral("DialogPage1"));
    dialog->SetProp(QStringLiteral("ClientWidth"), QStringLiteral("300"));
    dialog->SetProp(QStringLiteral("ClientHeight"), QStringLiteral("200"));
    auto* dp = static_cast<TfrxPage*>(report.Root()->AddObject(std::move(dialog)));
    canvas.setPage(&report, dp);
    EXPECT_EQ(canvas.insertAt(QStringLiteral("TfrxMemoView"), QRectF(20, 40, 0, 0)), nullptr);
    EXPECT_EQ(canvas.insertAt(QStringLiteral("TfrxMasterData"), QRectF(20, 40, 0, 0)), nullptr);
    TfrxComponent* button = canvas.insertAt(QStringLiteral("TfrxButtonControl"), QRectF(20, 60, 0, 0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Parent(), dp);
    EXPECT_EQ(button->Prop(u"Caption"), u"Button1");
    EXPECT_EQ(edits, 1);
    // Back on the report page, the dialog control is refused in turn.
    canvas.setPage(&report, page);
    EXPECT_EQ(canvas.insertAt(QStringLiteral("TfrxButtonControl"), QRectF(20, 60, 0, 0)), nullptr);
}

// Each palette kind is placed 20 pixels further right inside the master band; each insert is one
// edit, the saved bytes hold an element per kind, and a fresh canvas on the reloaded report draws
// as many objects.
TEST_F(Editing, PaletteKindsInsertAndSurviveSaveAndReload) {
    const char* kinds[] = {"TfrxLineView",     "TfrxShapeView",    "TfrxPictureView", "TfrxChartView",
                           "TfrxBarCodeView",  "TfrxOLEView",      "TfrxRichView",    "TfrxDBCrossView",
                           "TfrxCheckBoxView", "TfrxGradientView", "TfrxSubreport"};
    double x = 0;
    for (const char* k : kinds) {
        TfrxComponent* o =
            canvas.insertAt(QString::fromLatin1(k), QRectF(scenePos(master) + QPointF(x, 1), QSizeF()));
        ASSERT_NE(o, nullptr) << k;
        EXPECT_EQ(o->Parent(), master) << k;
        x += 20;
    }
    EXPECT_EQ(edits, static_cast<int>(std::size(kinds)));
    const QByteArray bytes = reportbytes::save(report);
    TfrxReport reread;
    reportbytes::load(reread, bytes);
    for (const char* k : kinds)
        EXPECT_TRUE(bytes.contains(QByteArray("<") + k + " Name=")) << k;
    PageCanvas again;
    again.setPage(&reread, reread.Pages(reread.PagesCount() - 1));
    EXPECT_EQ(again.drawnObjectCount(), canvas.drawnObjectCount());
}

// One wheel notch up (120) with Ctrl zooms in; fitPage must leave the paper's height between 80 %
// and 100 % of the viewport's, and fitWidth must fill more than 80 % of its width.
TEST_F(Editing, CtrlWheelAndFitChangeTheZoom) {
    const double z = canvas.zoom();
    QWheelEvent wheel(QPointF(200, 200), viewport(canvas)->mapToGlobal(QPointF(200, 200)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(canvas), &wheel);
    EXPECT_GT(canvas.zoom(), z);
    canvas.fitPage();
    const QSizeF paper = canvas.scene()->geometry().paper * canvas.zoom();
    EXPECT_LE(paper.height(), viewport(canvas)->height());
    EXPECT_GT(paper.height(), viewport(canvas)->height() * 0.8);
    canvas.fitWidth();
    EXPECT_GT(canvas.zoom() * canvas.scene()->geometry().paper.width(), viewport(canvas)->width() * 0.8);
}

// The double click opens the editor modally and blocks; the zero-delay timer runs inside the
// dialog's event loop, types text, activates the first field of the first table and accepts. If no
// dialog is open, seen stays false.
TEST_F(Editing, DoubleClickOpensTheTextEditorWhichInsertsFields) {
    canvas.setFieldProvider([] {
        return QList<QPair<QString, QStringList>>{{QStringLiteral("Orders"), {QStringLiteral("Customer")}}};
    });
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<MemoEditorDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        dialog->editor()->setPlainText(QStringLiteral("Kupac: "));
        dialog->editor()->moveCursor(QTextCursor::End);
        QTreeWidgetItem* field = dialog->fieldTree()->topLevelItem(0)->child(0);
        dialog->fieldTree()->setCurrentItem(field);
        emit dialog->fieldTree()->itemActivated(field, 0);
        dialog->accept();
    });
    mouse(canvas, QEvent::MouseButtonDblClick, centre(a), Qt::LeftButton);
    EXPECT_TRUE(seen);
    // The field is inserted at the cursor, after the typed text, and the whole change is one edit.
    EXPECT_EQ(a->Prop(u"Text"), u"Kupac: [Orders.\"Customer\"]");
    EXPECT_EQ(edits, 1);
}

// The context menu also blocks while open; the timer records every action's text, triggers Delete
// and closes the menu.
TEST_F(Editing, RightClickSelectsAndOffersTheCommands) {
    QStringList offered;
    QTimer::singleShot(0, [&offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* remove = nullptr;
        for (QAction* action : menu->actions()) {
            offered.append(action->text());
            if (action->text() == u"&Delete") remove = action;
        }
        if (remove) remove->trigger();
        menu->close();
    });
    const QPoint at = toViewport(canvas, centre(b));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport(canvas)->mapToGlobal(at));
    QApplication::sendEvent(viewport(canvas), &event);
    EXPECT_TRUE(offered.contains(QStringLiteral("Edit &Text…")));
    EXPECT_EQ(page->FindObject(QStringLiteral("Memo2")),
              nullptr); // b was selected by the click, then deleted
    EXPECT_EQ(edits, 1);
}

// Escape in the middle of a drag cancels it: the later release commits nothing, a's Left is
// unchanged, and its item is shown back where the model puts it, within 2 pixels.
TEST_F(Editing, EscapeDuringADragPutsObjectsBack) {
    click(canvas, centre(a));
    const double left = a->Left();
    const QPointF from = centre(a);
    mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, from + QPointF(20, 0), Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, from + QPointF(40, 0), Qt::LeftButton);
    key(Qt::Key_Escape);
    mouse(canvas, QEvent::MouseButtonRelease, from + QPointF(40, 0), Qt::NoButton);
    EXPECT_EQ(edits, 0);
    EXPECT_DOUBLE_EQ(a->Left(), left);
    EXPECT_NEAR(canvas::pageRect(a).center().x(),
                canvas.scene()->itemFor(a)->sceneBoundingRect().center().x(), 2);
}

// A memo copied from the report page does not fit a dialog page, so the paste adds nothing and
// sends no edit.
TEST_F(Editing, PasteSkipsWhatDoesNotFitThePage) {
    canvas.setSelectedObjects({a});
    canvas.copy();
    auto dialog = frxCreateObject("TfrxDialogPage");
    dialog->SetName(QStringLiteral("DialogPage1"));
    auto* dp = static_cast<TfrxPage*>(report.Root()->AddObject(std::move(dialog)));
    canvas.setPage(&report, dp);
    canvas.paste();
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(dp->ObjectCount(), 0);
}

} // namespace
