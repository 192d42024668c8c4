// The property inspector: fitting editors, values written the way the file writes them,
// unknown attributes shown and kept, several objects at once.
#include "CanvasTestSupport.h"
#include "ObjectInspector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace canvastest;

namespace {

std::unique_ptr<TfrxReport> reportFrom(const QByteArray& xml) {
    auto report = std::make_unique<TfrxReport>();
    reportbytes::load(*report, xml);
    return report;
}

const QByteArray kReport = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.35">
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
    <TfrxMasterData Name="MasterData1" Height="22,67717" Left="0" Top="18,89765" Width="718,1107" RowCount="0">
      <TfrxMemoView Name="Memo1" Left="10" Top="2" Width="100" Height="18,89765" HAlign="2" WordWrap="false" Highlight.Condition="Value &#62; 0" Font.Height="-13" Font.Name="Arial" Font.Style="0" Text="A"/>
      <TfrxMemoView Name="Memo2" Left="200" Top="2" Width="100" Height="18,89765" Text="B" Frame.Typ="0"/>
      <TfrxPictureView Name="Picture1" Left="400" Top="0" Width="20" Height="20" Picture.PropData="0844617461"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

struct Inspector : ::testing::Test {
    void SetUp() override {
        report = reportFrom(kReport);
        memo1 = report->FindObject(QStringLiteral("Memo1"));
        memo2 = report->FindObject(QStringLiteral("Memo2"));
        band = report->FindObject(QStringLiteral("MasterData1"));
        ASSERT_TRUE(memo1 && memo2 && band);
        QObject::connect(&inspector, &ObjectInspector::modelChanged, [this] { ++edits; });
    }
    std::unique_ptr<TfrxReport> report;
    TfrxComponent *memo1 = nullptr, *memo2 = nullptr, *band = nullptr;
    ObjectInspector inspector;
    int edits = 0;
};

TEST_F(Inspector, ValuesAreWrittenInTheFilesOwnStyle) {
    inspector.setObjects(report.get(), {memo1});
    struct Case {
        const char *group, *caption, *value, *attribute, *stored;
    };
    const Case cases[] = {
        {"Text", "Horizontal alignment", "haRight", "HAlign", "1"}, // the file writes ordinals
        {"Text", "Word wrap", "True", "WordWrap", "true"},          // and lower-case booleans
        {"Position", "Left", "12.5", "Left", "12,5"},               // and decimal commas
        {"Font", "Size (pt)", "12", "Font.Height", "-16"},
        {"Font", "Bold", "True", "Font.Style", "1"},
        {"Font", "Italic", "True", "Font.Style", "3"},
        {"Frame", "Bottom", "True", "Frame.Typ", "8"},
        {"Fill", "Colour", "255", "Color", "255"},
        {"Other", "Highlight.Condition", "Value < 1", "Highlight.Condition", "Value < 1"},
    };
    for (const Case& c : cases) {
        const int before = edits;
        EXPECT_TRUE(inspector.setValue(QString::fromLatin1(c.group), QString::fromLatin1(c.caption),
                                       QString::fromLatin1(c.value)))
            << c.caption;
        EXPECT_EQ(edits, before + 1) << c.caption;
        EXPECT_EQ(memo1->Prop(QString::fromLatin1(c.attribute)), QString::fromLatin1(c.stored)) << c.caption;
    }
    // Setting what is already there is no edit.
    EXPECT_FALSE(inspector.setValue(QStringLiteral("Text"), QStringLiteral("Horizontal alignment"),
                                    QStringLiteral("haRight")));
    const QByteArray saved = reportbytes::save(*report);
    EXPECT_TRUE(saved.contains("Highlight.Condition=\"Value &#60; 1\""));
}

// The window may hand the inspector new objects from inside its change signal.
TEST_F(Inspector, ReloadingFromTheChangeSignalIsSafe) {
    inspector.setObjects(report.get(), {memo1});
    QObject::connect(&inspector, &ObjectInspector::modelChanged,
                     [this] { inspector.setObjects(report.get(), {memo1}); });
    auto* bold =
        qobject_cast<QCheckBox*>(inspector.editorFor(QStringLiteral("Font"), QStringLiteral("Bold")));
    ASSERT_NE(bold, nullptr);
    bold->click();
    QApplication::processEvents();
    EXPECT_EQ(memo1->PropInt(u"Font.Style"), 1);
    EXPECT_EQ(edits, 1);
}

TEST_F(Inspector, UnknownAttributesAreShownAndBinaryOnesReadOnly) {
    inspector.setObjects(report.get(), {report->FindObject(QStringLiteral("Picture1"))});
    EXPECT_NE(inspector.editorFor(QStringLiteral("Other"), QStringLiteral("Picture.PropData")), nullptr);
    EXPECT_FALSE(inspector.setValue(QStringLiteral("Other"), QStringLiteral("Picture.PropData"),
                                    QStringLiteral("00")));
    inspector.setObjects(report.get(), {memo1});
    auto* line = qobject_cast<QLineEdit*>(
        inspector.editorFor(QStringLiteral("Other"), QStringLiteral("Highlight.Condition")));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), u"Value > 0");
}

TEST_F(Inspector, EditorsFitTheirValues) {
    inspector.setObjects(report.get(), {memo1});
    EXPECT_NE(qobject_cast<QComboBox*>(
                  inspector.editorFor(QStringLiteral("Text"), QStringLiteral("Vertical alignment"))),
              nullptr);
    auto* size = qobject_cast<QDoubleSpinBox*>(
        inspector.editorFor(QStringLiteral("Font"), QStringLiteral("Size (pt)")));
    ASSERT_NE(size, nullptr);
    EXPECT_DOUBLE_EQ(size->value(), 10);
    size->setValue(14);
    emit size->editingFinished();
    EXPECT_EQ(memo1->Prop(u"Font.Height"), u"-19");
    EXPECT_EQ(edits, 1);
}

TEST_F(Inspector, BandDataSetComesFromTheReportsList) {
    TComponent owner;
    auto* customers = new TfrxUserDataSet(&owner);
    customers->SetName(QStringLiteral("Customers"));
    report->AddDataSet(customers);
    inspector.setObjects(report.get(), {band});
    auto* combo =
        qobject_cast<QComboBox*>(inspector.editorFor(QStringLiteral("Data"), QStringLiteral("Data set")));
    ASSERT_NE(combo, nullptr);
    EXPECT_GE(combo->findText(QStringLiteral("Customers")), 1);
    combo->setCurrentIndex(combo->findText(QStringLiteral("Customers")));
    emit combo->activated(combo->currentIndex());
    EXPECT_EQ(band->DataSet(), customers);
    EXPECT_EQ(band->Prop(u"DataSetName"), u"Customers");
    EXPECT_EQ(edits, 1);
    band->SetDataSet(nullptr);
}

TEST_F(Inspector, SeveralObjectsShareRowsAndChangeTogether) {
    inspector.setObjects(report.get(), {memo1, memo2});
    EXPECT_EQ(inspector.editorFor(QStringLiteral("General"), QStringLiteral("Name")), nullptr);
    EXPECT_EQ(inspector.value(QStringLiteral("Position"), QStringLiteral("Top")), u"2");
    EXPECT_TRUE(inspector.value(QStringLiteral("Position"), QStringLiteral("Left")).isEmpty()); // they differ
    EXPECT_TRUE(inspector.setValue(QStringLiteral("Frame"), QStringLiteral("Left"), QStringLiteral("True")));
    EXPECT_EQ(edits, 1); // one edit for both
    EXPECT_EQ(memo1->PropInt(u"Frame.Typ"), 1);
    EXPECT_EQ(memo2->PropInt(u"Frame.Typ"), 1);
}

TEST_F(Inspector, NamesStayValidAndUnique) {
    inspector.setObjects(report.get(), {memo1});
    EXPECT_FALSE(
        inspector.setValue(QStringLiteral("General"), QStringLiteral("Name"), QStringLiteral("Memo2")));
    EXPECT_FALSE(
        inspector.setValue(QStringLiteral("General"), QStringLiteral("Name"), QStringLiteral("2 bad")));
    EXPECT_TRUE(
        inspector.setValue(QStringLiteral("General"), QStringLiteral("Name"), QStringLiteral("Title")));
    EXPECT_EQ(memo1->Name(), u"Title");
    EXPECT_EQ(edits, 1);
}

TEST_F(Inspector, PageShowsPaperAndMargins) {
    TfrxPage* page = report->Pages(1);
    inspector.setObjects(report.get(), {page});
    EXPECT_EQ(inspector.value(QStringLiteral("Margins"), QStringLiteral("Left (mm)")), u"10");
    EXPECT_TRUE(inspector.setValue(QStringLiteral("Paper"), QStringLiteral("Orientation"),
                                   QStringLiteral("poLandscape")));
    EXPECT_EQ(page->Prop(u"Orientation"), u"poLandscape");
}

} // namespace
