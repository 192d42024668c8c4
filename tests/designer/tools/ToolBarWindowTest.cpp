/*
 * Exercises the formatting toolbar, the display-format dialog and the alignment actions on the
 * layout.fr3 fixture. Actions are found by object name and triggered through Click, which first
 * asserts that they exist and are enabled. Each test selects objects on the canvas, checks that
 * one click adds exactly one undo step, saves with SaveAs, and then inspects the saved file.
 * Formatting results are read as raw attribute text from each object's saved element. Layout
 * results are read by loading the file into a fresh TfrxReport.
 */
#include "../DesignerTestSupport.h"
#include "DesignerDM.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/ColorButton.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/tools/DisplayFormatDialog.h"
#include "designer/tools/FormatToolBar.h"
#include "report/Report.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The fixture only turns on QStandardPaths test mode, once per suite, so the designer writes its
// settings to test locations.
class ToolBarWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

// Returns an empty array when the file cannot be opened, so later contains() checks fail instead
// of crashing.
QByteArray ReadAll(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The saved element of the named object, as text.
QString SavedElement(const QByteArray& File, const QString& Name) {
    // The element runs from the last '<' before the first Name="…" match to the next '>' after it.
    // For example, <TfrxMemoView Name="A" Left="10"/> comes back whole. It returns an empty string
    // when no match is found.
    const QString text = QString::fromUtf8(File);
    const qsizetype at = text.indexOf(QStringLiteral("Name=\"%1\"").arg(Name));
    if (at < 0) return {};
    const qsizetype start = text.lastIndexOf(u'<', at);
    return text.mid(start, text.indexOf(u'>', at) - start + 1);
}

// Names that FindObject cannot resolve are kept in the list as whatever it returns, in the given
// order. The order matters because the first selected object is the reference for alignment.
QList<TfrxComponent*> Objects(TfrxDesignerForm& Form, const QStringList& Names) {
    QList<TfrxComponent*> out;
    for (const QString& n : Names)
        out << Form.Report()->FindObject(n);
    return out;
}

// A failed ASSERT here ends only this helper; the calling test carries on with its next line.
void Click(TfrxDesignerForm& Form, const char* Action) {
    QAction* a = Form.findChild<QAction*>(QString::fromLatin1(Action));
    ASSERT_NE(a, nullptr) << Action;
    ASSERT_TRUE(a->isEnabled()) << Action;
    a->trigger();
}

// Screenshots are taken only when ORLINDE_SCREENSHOT_DIR is set. Pending events are processed
// first so the grab shows the latest state.
void Shot(QWidget* W, const QString& Name) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    EXPECT_TRUE(W->grab().save(dir + u'/' + Name + QStringLiteral(".png")));
}

// Every click on the formatting toolbar is one history step over the whole selection, and
// the saved file holds what the toolbar shows.
TEST_F(ToolBarWindow, FormattingAppliesToTheSelectionOneStepPerClickAndSaves) {
    QTemporaryDir dir;
    const QString saved = dir.filePath("formatted.fr3");
    RunDesigner({Fixture("layout.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        auto* bar = form.findChild<tools::FormatToolBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        // Only A and B are selected; C stays as a control that no click may change.
        form.Canvas()->setSelectedObjects(Objects(form, {"A", "B"}));
        EXPECT_FALSE(form.findChild<QAction*>("actBold")->isChecked());
        const int before = form.UndoStack().undoCount();

        // Counting the clicks: bold, centre, middle, all frames, top frame, font size, frame width
        // and colour make the eight steps checked below.
        Click(form, "actBold");
        Click(form, "actTextCentre");
        Click(form, "actTextMiddle");
        Click(form, "actFrameAll");
        Click(form, "actFrameTop"); // off again: three sides stay
        bar->fontSize()->setEditText(QStringLiteral("12"));
        // The combo's edit text takes effect when Return is pressed in its line edit, which
        // produces one step per combo.
        QTest::keyClick(bar->fontSize()->lineEdit(), Qt::Key_Return);
        bar->frameWidth()->setEditText(QStringLiteral("2"));
        QTest::keyClick(bar->frameWidth()->lineEdit(), Qt::Key_Return);
        // The text colour's menu: red.
        QMenu* colours = bar->fontColour()->menu();
        ASSERT_NE(colours, nullptr);
        // The colour is picked by triggering the menu action whose text is "Red", just as a menu
        // click would.
        for (QAction* a : colours->actions())
            if (a->text() == QStringLiteral("Red")) a->trigger();
        EXPECT_EQ(form.UndoStack().undoCount(), before + 8);
        EXPECT_TRUE(form.findChild<QAction*>("actBold")->isChecked());
        EXPECT_TRUE(form.findChild<QAction*>("actTextCentre")->isChecked());
        EXPECT_EQ(bar->fontSize()->currentText(), QStringLiteral("12"));
        Shot(&form, "format-toolbar");

        // Undo takes back the last click only.
        form.Undo();
        // Only the colour step is undone, so the colour goes back to 0 while the font size from
        // the earlier step stays.
        EXPECT_EQ(form.Report()->FindObject("B")->Prop(u"Font.Color"), QStringLiteral("0"));
        EXPECT_EQ(form.Report()->FindObject("B")->Prop(u"Font.Height"), QStringLiteral("-16"));
        // Redo puts the colour back before saving, so the file holds all eight changes.
        form.Redo();
        form.SaveAs(saved);
    });
    const QByteArray file = ReadAll(saved);
    // SCOPED_TRACE adds the object's name to any failure inside the loop.
    for (const char* name : {"A", "B"}) {
        SCOPED_TRACE(name);
        const QString element = SavedElement(file, QString::fromLatin1(name));
        for (const char* attribute :
             {"Font.Style=\"1\"", "HAlign=\"haCenter\"", "VAlign=\"vaCenter\"", "Frame.Typ=\"11\"",
              "Font.Height=\"-16\"", "Frame.Width=\"2\"", "Font.Color=\"255\""})
            EXPECT_TRUE(element.contains(QLatin1String(attribute)))
                << attribute << " in " << element.toStdString();
    }
    // What was not selected is as it was.
    EXPECT_TRUE(SavedElement(file, "C").contains("Font.Style=\"0\""));
    // C has no HAlign attribute at all, because its alignment was never set.
    EXPECT_FALSE(SavedElement(file, "C").contains("HAlign"));
}

// The display-format editor: a kind, a preset, a live preview; written into every selected
// text as one step.
TEST_F(ToolBarWindow, DisplayFormatEditorPreviewsAndWritesTheSelection) {
    // Checks the display-format dialog's live preview for three kinds, and that one accept writes
    // the format to every selected text as one step.
    QTemporaryDir dir;
    const QString saved = dir.filePath("formats.fr3");
    RunDesigner({Fixture("layout.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.Canvas()->setSelectedObjects(Objects(form, {"A", "B"}));
        const int before = form.UndoStack().undoCount();
        bool seen = false;
        // The watcher's callback runs for each modal widget shown while it exists. Other widgets
        // are skipped, and the dialog is handled while it is open.
        ModalWatcher watcher([&](QWidget* w) {
            auto* d = qobject_cast<tools::DisplayFormatDialog*>(w);
            if (!d) return;
            seen = true;
            // Each case picks a kind row and a preset row, types a sample value, and expects that
            // exact preview text.
            const struct {
                int kind, preset;
                const char* sample;
                const char* shown;
            } cases[] = {
                {3, 0, "2024-05-31", "31.05.2024"}, {6, 0, "12.5", "12.5%"}, {1, 0, "1234.5", "1,234.50"}};
            for (const auto& c : cases) {
                // Rows are chosen by index, so the expected previews depend on the order of the
                // dialog's kinds and presets.
                d->kinds()->setCurrentRow(c.kind);
                d->presets()->setCurrentRow(c.preset);
                d->sampleValue()->setText(QString::fromLatin1(c.sample));
                EXPECT_EQ(d->previewText(), QString::fromUtf8(c.shown)) << c.sample;
            }
            // A typed format string replaces the preset. The preview then uses the last sample,
            // 1234.5, and shows "1,234.5".
            d->formatString()->setText(QStringLiteral("%2.1n"));
            EXPECT_EQ(d->previewText(), QStringLiteral("1,234.5"));
            d->accept();
        });
        // The action opens the dialog modally, so the watcher's callback runs before trigger
        // returns.
        Click(form, "actDisplayFormat");
        ASSERT_TRUE(seen);
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);
        form.SaveAs(saved);
    });
    const QByteArray file = ReadAll(saved);
    for (const char* name : {"A", "B"}) {
        const QString element = SavedElement(file, QString::fromLatin1(name));
        // The saved kind is numeric because the last case chose kind row 1 before the custom
        // string was typed.
        EXPECT_TRUE(element.contains("DisplayFormat.Kind=\"fkNumeric\"")) << element.toStdString();
        EXPECT_TRUE(element.contains("DisplayFormat.FormatStr=\"%2.1n\"")) << element.toStdString();
    }
    EXPECT_FALSE(SavedElement(file, "C").contains("DisplayFormat"));
}

// One case per alignment action: the selection order matters because its first name is the
// reference. Only the objects that should move are listed with their expected boxes.
struct LayoutCase {
    const char* action;
    QStringList selection;
    // Expected boxes (left, top, width, height) after the click, by name.
    QList<QPair<QString, QRectF>> boxes;
};

// The alignment toolbar: the first selected object is the reference; spacing keeps the
// outer two; centring uses the band.
TEST_F(ToolBarWindow, AlignmentToolbarLaysOutTheSelection) {
    // Reading back from the results, A starts at (10,5,40,20), B at (70,30,60,20) and C at
    // (200,12,40,30). For example, AlignVCentres on C then A puts A's centre on C's centre,
    // 12+15=27, so A's top is 27-10=17.
    const QList<LayoutCase> cases = {
        {"actAlignLefts", {"B", "A", "C"}, {{"A", {70, 5, 40, 20}}, {"C", {70, 12, 40, 30}}}},
        {"actAlignRights", {"A", "B"}, {{"B", {-10, 30, 60, 20}}}},
        {"actAlignTops", {"C", "A", "B"}, {{"A", {10, 12, 40, 20}}, {"B", {70, 12, 60, 20}}}},
        {"actAlignBottoms", {"A", "C"}, {{"C", {200, -5, 40, 30}}}},
        {"actAlignHCentres", {"A", "C"}, {{"C", {10, 12, 40, 30}}}},
        {"actAlignVCentres", {"C", "A"}, {{"A", {10, 17, 40, 20}}}},
        {"actSameWidth", {"B", "A"}, {{"A", {10, 5, 60, 20}}}},
        {"actSameHeight", {"C", "B"}, {{"B", {70, 30, 60, 30}}}},
        // Span 10..240, widths 140: gaps of 45.
        {"actDistributeH", {"C", "A", "B"}, {{"B", {95, 30, 60, 20}}, {"C", {200, 12, 40, 30}}}},
        // Span 5..50, heights 70 (overlapping): B is placed between, by its top order.
        {"actDistributeV", {"A", "B", "C"}, {{"C", {200, 12.5, 40, 30}}}},
        {"actCentreInBandH", {"A"}, {{"A", {339, 5, 40, 20}}}},
        {"actCentreInBandV", {"B", "C"}, {{"B", {70, 20, 60, 20}}, {"C", {200, 15, 40, 30}}}},
    };
    // Each case opens the fixture anew in its own designer and folder, so no case sees another's
    // moves.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.action);
        QTemporaryDir dir;
        const QString saved = dir.filePath("laid-out.fr3");
        RunDesigner({Fixture("layout.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
            form.Canvas()->setSelectedObjects(Objects(form, c.selection));
            const int before = form.UndoStack().undoCount();
            Click(form, c.action);
            EXPECT_EQ(form.UndoStack().undoCount(), before + 1);
            form.SaveAs(saved);
        });
        // The geometry is read from a fresh TfrxReport loaded from the saved file, so the check
        // covers what was written, not only the designer's in-memory state.
        auto report = std::make_unique<TfrxReport>();
        ASSERT_TRUE(report->LoadFromFile(saved));
        for (const auto& [name, box] : c.boxes) {
            const TfrxComponent* o = report->FindObject(name);
            ASSERT_NE(o, nullptr);
            // In the vertical distribution, tops ordered A, C, B leave a free span of 45-70=-25,
            // so each gap is -12.5. C's top is then 5+20-12.5=12.5.
            EXPECT_EQ(QRectF(o->Left(), o->Top(), o->Width(), o->Height()), box) << name.toStdString();
        }
    }
}

} // namespace
