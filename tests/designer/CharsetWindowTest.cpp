// Templates from Cyrillic and Arabic-script ANSI systems in the designer window: texts and
// data-set names read in the code page the objects' fonts name, whatever the setting, and
// written back so.
#include "../support/TestFiles.h"
#include "DesignerDM.h"
#include "DesignerTestSupport.h"
#include "canvas/CanvasTestSupport.h"
#include "designer/DataTreeWidget.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/ObjectInspector.h"
#include "designer/canvas/PageLayout.h"
#include "report/Report.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace canvastest;

namespace {

class CharsetWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

QString Shown(TfrxDesignerForm& Form, const QString& Name) {
    click(*Form.Canvas(), canvas::pageRect(Form.Report()->FindObject(Name)).center());
    return Form.findChild<ObjectInspector*>()->value("Text", "Text");
}

TEST_F(CharsetWindow, TextsAndDataSetNamesShowInTheirCodePagesAndSaveBackInThem) {
    QTemporaryDir dir;
    const QString fixture = testfiles::fixture("charsets.fr3");
    const QString copy = dir.filePath("copy.fr3"), edited = dir.filePath("edited.fr3");
    RunDesigner({fixture}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        EXPECT_EQ(Shown(form, "Cyrillic"), "Счёт-фактура № 5");
        EXPECT_EQ(Shown(form, "Arabic"), "فاتورة رقم 5");
        // The data set the file lists in cp1251, under its own name.
        ASSERT_EQ(form.DataTree()->tables().size(), 1);
        EXPECT_EQ(form.DataTree()->tables().first().first, "Клиенты");
        form.SaveAs(copy);
        ObjectInspector& inspector = *form.findChild<ObjectInspector*>();
        ASSERT_TRUE(inspector.setValue("Text", "Text", "فاتورة رقم 6"));
        ASSERT_TRUE(inspector.setValue("Data", "Data field", "المبلغ"));
        form.SaveAs(edited);
    });
    EXPECT_EQ(testfiles::readAll(copy), testfiles::readAll(fixture));
    const QByteArray bytes = testfiles::readAll(edited);
    // Other strings of such a file are in the object's code page; memo text in UTF-8, as
    // the 4.x designer wrote it there.
    EXPECT_TRUE(bytes.contains("DataField=\"" + QByteArray("\xC7\xE1\xE3\xC8\xE1\xDB") + "\""));
    EXPECT_TRUE(bytes.contains("Text=\"" + QStringLiteral("فاتورة رقم 6").toUtf8() + "\""));
    RunDesigner({edited}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        EXPECT_EQ(Shown(form, "Arabic"), "فاتورة رقم 6");
        EXPECT_EQ(form.findChild<ObjectInspector*>()->value("Data", "Data field"), "المبلغ");
        EXPECT_EQ(Shown(form, "Cyrillic"), "Счёт-фактура № 5");
    });
}

} // namespace
