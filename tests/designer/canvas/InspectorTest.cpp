// The property inspector: values in words and in the ruler's unit, written the way the file
// writes them; editors only while a cell is edited, writing nothing when left untouched;
// unknown attributes shown and kept; several objects at once.
#include "CanvasTestSupport.h"
#include "InspectorTestSupport.h"
#include "ObjectInspector.h"
#include "PropertyModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace canvastest;
using namespace inspectortest;
using canvas::MeasureUnit;

namespace {

// Builds a fresh report from in-memory XML, so each test edits its own copy.
std::unique_ptr<TfrxReport> reportFrom(const QByteArray& xml) {
    auto report = std::make_unique<TfrxReport>();
    reportbytes::load(*report, xml);
    return report;
}

// Memo1 stores HAlign as an ordinal, booleans in lower case, lengths with a decimal comma and an
// escaped Highlight.Condition. Picture1 carries two binary attributes. Tests use these to check
// that edits follow each of the file's styles.
const QByteArray kReport = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.35">
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9">
    <TfrxMasterData Name="MasterData1" Height="22,67717" Left="0" Top="18,89765" Width="718,1107" RowCount="0">
      <TfrxMemoView Name="Memo1" Left="10" Top="2" Width="100" Height="18,89765" HAlign="2" WordWrap="false" Highlight.Condition="Value &#62; 0" Font.Height="-13" Font.Name="Arial" Font.Style="0" Text="A"/>
      <TfrxMemoView Name="Memo2" Left="200" Top="2" Width="100" Height="18,89765" Text="B" Frame.Typ="0"/>
      <TfrxPictureView Name="Picture1" Left="400" Top="0" Width="20" Height="20" Picture.PropData="0844617461" PropData="0844617461"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// As three corpus templates from Persian systems store their numbers.
const QByteArray kSlashReport = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.5" ReportOptions.CreateDate="45426/6041352315">
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="120/94496" Left="0" Top="18/89765" Width="718/1107">
      <TfrxMemoView Name="MemHaederCaption" Left="426/708937" Top="7/55906" Width="279/68522" Height="49/13389" DisplayFormat.DecimalSeparator="/" Font.Charset="1" Font.Color="0" Font.Height="-21" Font.Name="Tahoma" Font.Style="1" HAlign="haCenter" ParentFont="False" Text="گسترش"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";

// Each test gets a new report from kReport and a shown inspector whose modelChanged signals are
// counted in edits. The ASSERT in SetUp ends the test before its body if any of the three objects
// is missing.
struct Inspector : ::testing::Test {
    void SetUp() override {
        report = reportFrom(kReport);
        memo1 = report->FindObject(QStringLiteral("Memo1"));
        memo2 = report->FindObject(QStringLiteral("Memo2"));
        band = report->FindObject(QStringLiteral("MasterData1"));
        ASSERT_TRUE(memo1 && memo2 && band);
        QObject::connect(&inspector, &ObjectInspector::modelChanged, [this] { ++edits; });
        inspector.resize(360, 420);
        inspector.show();
    }
    // Every row of the selection, as (group, caption).
    QList<std::pair<QString, QString>> rows() const {
        QList<std::pair<QString, QString>> out;
        PropertyModel* m = inspector.model();
        for (int g = 0; g < m->rowCount(); ++g) {
            const QModelIndex group = m->index(g, 0);
            for (int r = 0; r < m->rowCount(group); ++r)
                out.append({group.data().toString(), m->index(r, 0, group).data().toString()});
        }
        return out;
    }
    std::unique_ptr<TfrxReport> report;
    TfrxComponent *memo1 = nullptr, *memo2 = nullptr, *band = nullptr;
    ObjectInspector inspector;
    int edits = 0;
};

TEST_F(Inspector, ValuesAreWrittenInTheFilesOwnStyle) {
    inspector.setUnit(MeasureUnit::Pixels);
    inspector.setObjects(report.get(), {memo1});
    struct Case {
        const char *group, *caption, *typed, *attribute, *stored;
    };
    const Case cases[] = {
        {"Text", "Horizontal align", "Right", "HAlign", "1"}, // the file writes ordinals
        {"Text", "Word wrap", "True", "WordWrap", "true"},    // and lower-case booleans
        {"Position", "Left", "12.5", "Left", "12,5"},         // and decimal commas
        {"Position", "Top", "3/25", "Top", "3,25"},           // whatever separator is typed
        {"Font", "Size (pt)", "12", "Font.Height", "-16"},
        {"Font", "Bold", "True", "Font.Style", "1"},
        {"Font", "Italic", "True", "Font.Style", "3"},
        {"Frame", "Bottom", "True", "Frame.Typ", "8"},
        {"Other", "Highlight.Condition", "Value < 1", "Highlight.Condition", "Value < 1"},
    };
    // The cases run in order on one object. Italic expects 3 because Bold already set 1 and Italic
    // adds 2. 12 pt becomes -16 because 12 × 96 / 72 = 16 pixels, stored negated. Frame Bottom
    // gives 8 because Memo1 starts with no Frame.Typ.
    for (const Case& c : cases) {
        const int before = edits;
        EXPECT_TRUE(inspector.setValue(QString::fromLatin1(c.group), QString::fromLatin1(c.caption),
                                       QString::fromLatin1(c.typed)))
            << c.caption;
        EXPECT_EQ(edits, before + 1) << c.caption;
        EXPECT_EQ(memo1->Prop(QString::fromLatin1(c.attribute)), QString::fromLatin1(c.stored)) << c.caption;
    }
    // Setting what is already there is no edit; nor is text that is no value of the row.
    EXPECT_FALSE(inspector.setValue("Text", "Horizontal align", "Right"));
    // "wide" is not a length, so it is refused and a message is left explaining why.
    EXPECT_FALSE(inspector.setValue("Position", "Width", "wide"));
    EXPECT_FALSE(inspector.message().isEmpty());
    // Nine accepted cases give nine edits; the two refused calls add none.
    EXPECT_EQ(edits, 9);
    const QByteArray saved = reportbytes::save(*report);
    // On save, < is written as a numeric entity, just as the file stored > as &#62;.
    EXPECT_TRUE(saved.contains("Highlight.Condition=\"Value &#60; 1\""));
}

TEST_F(Inspector, EnumerationsReadAsWordsAndOfferWords) {
    inspector.setObjects(report.get(), {memo1});
    // Memo1 stores HAlign="2", and the row reads Center, so the ordinal is shown as a word.
    // Stretch and Format kind are absent from Memo1, yet they still read as words.
    EXPECT_EQ(inspector.value("Text", "Horizontal align"), "Center"); // stored as ordinal 2
    EXPECT_EQ(inspector.value("Text", "Stretch"), "Don't stretch");
    EXPECT_EQ(inspector.value("Text", "Format kind"), "Text");
    auto* combo = qobject_cast<QComboBox*>(inspector.edit("Text", "Vertical align"));
    ASSERT_NE(combo, nullptr);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    EXPECT_EQ(offered, QStringList({"Top", "Bottom", "Center"}));
    // activated is emitted explicitly because setCurrentIndex alone does not emit it.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    // Memo1 has no VAlign attribute, so there is no ordinal to follow and the identifier is
    // written.
    EXPECT_EQ(memo1->Prop(u"VAlign"), u"vaCenter");
    EXPECT_EQ(edits, 1);
}

TEST_F(Inspector, LengthsShowInTheRulersUnitAndAreStoredExactly) {
    inspector.setObjects(report.get(), {memo1});
    struct Case {
        MeasureUnit unit;
        const char* shown; // Left = 10 px
        const char* typed;
        const char* stored;
    };
    // The cases chain, so each shown value is the previous stored one. Left 10 px is 10 / 96 ×
    // 25.4 = 2.646 mm. Typing 25 mm stores 25 / 25.4 × 96 = 94,48819 px, which shows as 2.5 cm.
    // Typing 1,5 cm stores 56,69291 px, which is 0.5905 in. Typing 1 in stores 96, which shows as
    // 96 px.
    const Case cases[] = {
        {MeasureUnit::Millimetres, "2.65", "25", "94,48819"},
        {MeasureUnit::Centimetres, "2.5", "1,5", "56,69291"},
        {MeasureUnit::Inches, "0.591", "1 in", "96"},
        {MeasureUnit::Pixels, "96", "10", "10"},
    };
    for (const Case& c : cases) {
        inspector.setUnit(c.unit);
        EXPECT_TRUE(inspector.value("Position", "Left").startsWith(QString::fromLatin1(c.shown)))
            << inspector.value("Position", "Left").toStdString();
        EXPECT_TRUE(inspector.setValue("Position", "Left", QString::fromLatin1(c.typed))) << c.typed;
        EXPECT_EQ(memo1->Prop(u"Left"), QString::fromLatin1(c.stored)) << c.typed;
    }
    // The page stores millimetres.
    TfrxPage* page = report->Pages(1);
    inspector.setObjects(report.get(), {page});
    inspector.setUnit(MeasureUnit::Inches);
    // 210 mm / 25.4 = 8.268 in, and 8.5 in × 25.4 = 215.9 mm.
    EXPECT_EQ(inspector.value("Paper", "Width"), "8.268");
    EXPECT_TRUE(inspector.setValue("Paper", "Width", "8.5"));
    EXPECT_EQ(page->Prop(u"PaperWidth"), u"215,9");
    EXPECT_EQ(page->Prop(u"PaperSize"), u"256"); // no named paper is 8.5 × 11.69 in
}

TEST_F(Inspector, PageShowsPaperAndMarginsAndTurnsItsPaper) {
    TfrxPage* page = report->Pages(1);
    inspector.setUnit(MeasureUnit::Millimetres);
    inspector.setObjects(report.get(), {page});
    EXPECT_EQ(inspector.value("Paper", "Size"), "A4");
    EXPECT_EQ(inspector.value("Paper", "Orientation"), "Portrait");
    EXPECT_EQ(inspector.value("Margins", "Left"), "10");
    // Landscape swaps the stored sizes: 210 × 297 becomes 297 × 210.
    EXPECT_TRUE(inspector.setValue("Paper", "Orientation", "Landscape"));
    EXPECT_EQ(page->Prop(u"Orientation"), u"poLandscape");
    EXPECT_EQ(page->PropDouble(u"PaperWidth"), 297);
    EXPECT_EQ(page->PropDouble(u"PaperHeight"), 210);
    // A5 keeps the landscape orientation, so the width takes the long side, 210, and the height
    // 148.
    EXPECT_TRUE(inspector.setValue("Paper", "Size", "A5"));
    EXPECT_EQ(page->PropInt(u"PaperSize"), 11);
    EXPECT_EQ(page->PropDouble(u"PaperWidth"), 210);
    EXPECT_EQ(page->PropDouble(u"PaperHeight"), 148);
}

// Clicking into every box and leaving it, typing nothing, changes nothing: not a byte, not
// an edit. Numbers with a slash separator read as what they are.
TEST_F(Inspector, BoxesLeftUntouchedWriteNothingAndSlashNumbersReadRight) {
    // Each report is saved before any editor opens, and that save is compared with one taken after
    // every row has been visited.
    for (const QByteArray& xml : {kReport, kSlashReport}) {
        auto r = reportFrom(xml);
        const QByteArray before = reportbytes::save(*r);
        TfrxComponent* memo = r->FindObject(xml == kReport ? "Memo1" : "MemHaederCaption");
        inspector.setObjects(r.get(), {memo});
        if (xml == kSlashReport) {
            inspector.setUnit(MeasureUnit::Pixels);
            // Slash separators are read as decimal points. 426/708937 shows as 426.71 px, and
            // 426.708937 / 96 × 25.4 = 112.9 mm.
            EXPECT_EQ(inspector.value("Position", "Left"), "426.71");
            EXPECT_EQ(inspector.value("Position", "Height"), "49.13");
            inspector.setUnit(MeasureUnit::Millimetres);
            EXPECT_EQ(inspector.value("Position", "Left"), "112.9");
        }
        int opened = 0;
        for (const auto& [group, caption] : rows()) {
            QWidget* editor = inspector.edit(group, caption);
            if (!editor) continue;
            ++opened;
            // Return commits the line edit's unchanged text. Any write it caused would show up as
            // an edit or as a byte difference.
            if (QLineEdit* line = lineOf(editor)) QTest::keyClick(line, Qt::Key_Return);
            // Clearing the current index moves away from the cell, as a user leaving it would.
            inspector.view()->setCurrentIndex({}); // and away
            QApplication::processEvents();
        }
        // Opening more than 15 editors shows that the loop reached a broad set of rows.
        EXPECT_GT(opened, 15);
        EXPECT_EQ(edits, 0);
        EXPECT_EQ(reportbytes::save(*r), before);
        // The inspector lets go of r's components before r is destroyed at the end of this
        // iteration. processEvents lets the pending editor teardown run first.
        inspector.setObjects(nullptr, {});
        QApplication::processEvents();
    }
    // A changed number keeps the file's separator.
    auto r = reportFrom(kSlashReport);
    inspector.setObjects(r.get(), {r->FindObject("MemHaederCaption")});
    inspector.setUnit(MeasureUnit::Pixels);
    EXPECT_TRUE(inspector.setValue("Position", "Height", "50.5"));
    // The value typed as 50.5 is stored with the file's slash, as 50/5.
    EXPECT_EQ(r->FindObject("MemHaederCaption")->Prop(u"Height"), u"50/5");
    inspector.setObjects(nullptr, {});
}

TEST_F(Inspector, TypingIntoABoxWritesOnLeavingIt) {
    inspector.setUnit(MeasureUnit::Pixels);
    inspector.setObjects(report.get(), {memo1});
    // Typing alone writes nothing. Tab moves focus out of the box, and that commits 30.
    QLineEdit* line = lineOf(inspector.edit("Position", "Top"));
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, "30");
    QTest::keyClick(line, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(memo1->Prop(u"Top"), u"30");
    EXPECT_EQ(edits, 1);
}

TEST_F(Inspector, ARefusedNameSaysWhy) {
    inspector.setObjects(report.get(), {memo1});
    // A refused name is left unchanged and leaves a message. The message clears on the accepted
    // rename, which is the only edit counted.
    EXPECT_FALSE(inspector.setValue("General", "Name", "Memo2"));
    EXPECT_EQ(inspector.message(), "A component named Memo2 already exists");
    EXPECT_FALSE(inspector.setValue("General", "Name", "2 bad"));
    EXPECT_EQ(inspector.message(), "''2 bad'' is not a valid component name");
    EXPECT_EQ(memo1->Name(), u"Memo1");
    EXPECT_TRUE(inspector.setValue("General", "Name", "Title"));
    EXPECT_TRUE(inspector.message().isEmpty());
    EXPECT_EQ(memo1->Name(), u"Title");
    EXPECT_EQ(edits, 1);
}

// No editor lives without its row: after scrolling and ticking, at most the one being
// edited, over a value cell of a property; none with nothing selected.
TEST_F(Inspector, NoEditorOutlivesItsRow) {
    inspector.setObjects(report.get(), {memo1});
    QTreeView* view = inspector.view();
    // An editor is opened, then scrolled out of view, and then a check box is ticked. In this
    // situation an editor could linger away from its row.
    inspector.edit("Position", "Left");
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    clickCheck(inspector, "Font", "Italic");
    QApplication::processEvents();
    // Italic adds 2 to Memo1's Font.Style, which starts at 0.
    EXPECT_EQ(memo1->PropInt(u"Font.Style"), 2);
    inspector.edit("Frame", "Width");
    view->verticalScrollBar()->setValue(0);
    clickCheck(inspector, "Font", "Strikeout");
    QApplication::processEvents();
    const QList<QWidget*> editors = liveEditors(inspector);
    EXPECT_LE(editors.size(), 1);
    for (QWidget* e : editors) {
        // The centre of each remaining editor must fall on a value cell backed by a property, not
        // on a group or a caption.
        const QModelIndex at = view->indexAt(e->geometry().center());
        ASSERT_NE(inspector.model()->propertyAt(at), nullptr);
        EXPECT_EQ(at.column(), PropertyModel::ValueColumn);
    }
    // An empty selection empties the model and must close every editor.
    inspector.setObjects(report.get(), {});
    QApplication::processEvents();
    EXPECT_TRUE(liveEditors(inspector).isEmpty());
    EXPECT_EQ(inspector.model()->rowCount(), 0);
}

TEST_F(Inspector, TheWheelOverADropDownWithoutFocusScrollsTheList) {
    inspector.resize(360, 200);
    inspector.setObjects(report.get(), {memo1});
    auto* combo = qobject_cast<QComboBox*>(inspector.edit("Text", "Horizontal align"));
    ASSERT_NE(combo, nullptr);
    inspector.view()->setFocus();
    ASSERT_FALSE(combo->hasFocus());
    const int index = combo->currentIndex();
    const int scroll = inspector.view()->verticalScrollBar()->value();
    const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
    // The point is in the combo's own coordinates, and a delta of -120 is one notch scrolled
    // downward.
    QWheelEvent wheel(at, combo->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
    // A combo without focus passes the wheel on: its choice stays, the list scrolls down, and
    // nothing is edited.
    EXPECT_EQ(combo->currentIndex(), index);
    EXPECT_GT(inspector.view()->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(edits, 0);
}

TEST_F(Inspector, UnknownAttributesAreShownAndBinaryOnesReadOnly) {
    inspector.setObjects(report.get(), {report->FindObject(QStringLiteral("Picture1"))});
    // PropData is shown under Other as its stored text, but it gets no editor and refuses writes.
    EXPECT_EQ(inspector.edit("Other", "PropData"), nullptr);
    EXPECT_EQ(inspector.value("Other", "PropData"), "0844617461");
    EXPECT_FALSE(inspector.setValue("Other", "PropData", "00"));
    // The picture is its own row, said in words and loaded from a file, never typed.
    EXPECT_EQ(inspector.value("Picture", "Picture"), "(unreadable)");
    EXPECT_FALSE(inspector.setValue("Picture", "Picture", "00"));
    EXPECT_EQ(inspector.value("Other", "Picture.PropData"), "");
    inspector.setObjects(report.get(), {memo1});
    QLineEdit* line = lineOf(inspector.edit("Other", "Highlight.Condition"));
    ASSERT_NE(line, nullptr);
    // The editor shows the decoded text: &#62; in the file appears as >.
    EXPECT_EQ(line->text(), u"Value > 0");
}

TEST_F(Inspector, BandDataSetComesFromTheReportsList) {
    // owner is local to this body, while the report belongs to the fixture and outlives it.
    TComponent owner;
    auto* customers = new TfrxUserDataSet(&owner);
    customers->SetName(QStringLiteral("Customers"));
    report->AddDataSet(customers);
    inspector.setObjects(report.get(), {band});
    auto* combo = qobject_cast<QComboBox*>(inspector.edit("Data", "Data set"));
    ASSERT_NE(combo, nullptr);
    // The check expects at least one entry ahead of the report's data sets in the list.
    EXPECT_GE(combo->findText(QStringLiteral("Customers")), 1);
    combo->setCurrentIndex(combo->findText(QStringLiteral("Customers")));
    emit combo->activated(combo->currentIndex());
    EXPECT_EQ(band->DataSet(), customers);
    // The pick sets both the band's data set pointer and its DataSetName attribute.
    EXPECT_EQ(band->Prop(u"DataSetName"), u"Customers");
    EXPECT_EQ(edits, 1);
    // The selection is cleared and the band is detached, so nothing still points at customers once
    // owner, with which it was created, goes out of scope.
    inspector.setObjects(report.get(), {});
    band->SetDataSet(nullptr);
}

TEST_F(Inspector, SeveralObjectsShareRowsAndChangeTogether) {
    inspector.setUnit(MeasureUnit::Pixels);
    inspector.setObjects(report.get(), {memo1, memo2});
    // Two objects get no Name row. Top is 2 on both, so it shows. Left is 10 and 200, so it shows
    // empty.
    EXPECT_FALSE(inspector.model()->valueIndex("General", "Name").isValid());
    EXPECT_EQ(inspector.value("Position", "Top"), u"2");
    EXPECT_TRUE(inspector.value("Position", "Left").isEmpty()); // they differ
    // One call writes Frame.Typ 1 on both memos, though Memo1 had none and Memo2 had 0.
    EXPECT_TRUE(inspector.setValue("Frame", "Left", "True"));
    EXPECT_EQ(edits, 1); // one edit for both
    EXPECT_EQ(memo1->PropInt(u"Frame.Typ"), 1);
    EXPECT_EQ(memo2->PropInt(u"Frame.Typ"), 1);
}

// The window may hand the inspector new objects from inside its change signal.
TEST_F(Inspector, ReloadingFromTheChangeSignalIsSafe) {
    inspector.setObjects(report.get(), {memo1});
    // This slot is connected after the fixture's counter, so the count runs first. The reload then
    // rebuilds the rows while the click that caused the signal is still being handled.
    QObject::connect(&inspector, &ObjectInspector::modelChanged,
                     [this] { inspector.setObjects(report.get(), {memo1}); });
    clickCheck(inspector, "Font", "Bold");
    QApplication::processEvents();
    // Bold sets 1, and the count stays at one even though the reload ran inside the signal.
    EXPECT_EQ(memo1->PropInt(u"Font.Style"), 1);
    EXPECT_EQ(edits, 1);
}

} // namespace
