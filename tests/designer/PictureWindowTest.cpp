// Loading an image file into a picture object in the designer window: by double-clicking
// the picture and by the inspector's Picture row, through the real file dialog; one
// history step each; stored as templates store pictures, so that it survives save and reopen.
#include "../support/TestFiles.h"
#include "DesignerDM.h"
#include "DesignerTestSupport.h"
#include "PictureTestSupport.h"
#include "canvas/CanvasTestSupport.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/ObjectInspector.h"
#include "designer/canvas/PageLayout.h"
#include "render/PictureDecoder.h"
#include "report/Report.h"

#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace canvastest;
using namespace picturetest;

namespace {

class PictureWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

// The pixels a file shows, as the designer decodes them.
QImage Pixels(const QImage& Image) {
    return Image.convertToFormat(QImage::Format_ARGB32);
}

QImage PictureOf(TfrxDesignerForm& Form, const QString& Name) {
    const TfrxComponent* o = Form.Report()->FindObject(Name);
    if (!o) return {};
    return Pixels(render::decodePicturePropData(o->Prop(u"Picture.PropData").toLatin1()).image);
}

TEST_F(PictureWindow, DoubleClickAndInspectorLoadPngJpegAndBmpAsOneStepEachAndSurviveSaveAndReopen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = Quarters();
    const QString png = dir.filePath("quarters.png"), jpeg = dir.filePath("quarters.jpg"),
                  bmp = dir.filePath("quarters.bmp");
    ASSERT_TRUE(image.save(png, "PNG"));
    ASSERT_TRUE(image.save(jpeg, "JPEG", 95));
    ASSERT_TRUE(image.save(bmp, "BMP"));
    // JPEG is lossy: the picture must show what the file shows.
    const QImage expectedJpeg = Pixels(QImage(jpeg));
    const QString saved = dir.filePath("loaded.fr3");

    RunDesigner({testfiles::fixture("pictures.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        const QImage before = PictureOf(form, "Picture1");
        ASSERT_FALSE(before.isNull());
        ASSERT_NE(before, Pixels(image));
        const int steps = form.UndoStack().undoCount();

        // Double-click the bitmap picture and choose the PNG file.
        {
            ModalWatcher watcher(ChooseFile(png));
            DoubleClick(*form.Canvas(), canvas::pageRect(form.Report()->FindObject("Picture1")).center());
            ASSERT_EQ(watcher.seen().size(), 1u);
        }
        EXPECT_EQ(form.UndoStack().undoCount(), steps + 1);
        EXPECT_EQ(form.UndoStack().undoText(), "Load Picture");
        EXPECT_EQ(PictureOf(form, "Picture1"), Pixels(image));
        const QString hex = form.Report()->FindObject("Picture1")->Prop(u"Picture.PropData");
        EXPECT_EQ(hex.left(12), "04446174610A");
        EXPECT_EQ(hex.mid(20, 20), QByteArray("\x09TPngImage").toHex().toUpper());
        // The canvas draws the new picture at once.
        EXPECT_EQ(Pixels(render::pictureOf(form.Report()->FindObject("Picture1")).image), Pixels(image));

        // Undo brings the bitmap back; redo the PNG.
        form.FindAction("actUndo")->trigger();
        EXPECT_EQ(PictureOf(form, "Picture1"), before);
        form.FindAction("actRedo")->trigger();
        EXPECT_EQ(PictureOf(form, "Picture1"), Pixels(image));

        // The inspector's Picture row: "…" loads the JPEG into the second picture, and the
        // row says what the picture holds.
        click(*form.Canvas(), canvas::pageRect(form.Report()->FindObject("Picture2")).center());
        ObjectInspector& inspector = *form.findChild<ObjectInspector*>();
        ASSERT_EQ(inspector.objects().size(), 1);
        EXPECT_EQ(inspector.value("Picture", "Picture"), "JPEG image");
        QWidget* editor = inspector.edit("Picture", "Picture");
        ASSERT_NE(editor, nullptr);
        auto* more = editor->findChild<QToolButton*>();
        ASSERT_NE(more, nullptr);
        {
            ModalWatcher watcher(ChooseFile(jpeg));
            more->click();
            ASSERT_EQ(watcher.seen().size(), 1u);
        }
        EXPECT_EQ(form.UndoStack().undoCount(), steps + 2);
        EXPECT_EQ(form.UndoStack().undoText(), "Load Picture");
        EXPECT_EQ(PictureOf(form, "Picture2"), expectedJpeg);

        // And a bitmap into the third, by double-click.
        {
            ModalWatcher watcher(ChooseFile(bmp));
            DoubleClick(*form.Canvas(), canvas::pageRect(form.Report()->FindObject("Picture3")).center());
        }
        EXPECT_EQ(form.UndoStack().undoCount(), steps + 3);
        EXPECT_EQ(PictureOf(form, "Picture3"), Pixels(image));
        click(*form.Canvas(), canvas::pageRect(form.Report()->FindObject("Picture3")).center());
        EXPECT_EQ(inspector.value("Picture", "Picture"), "Bitmap");
        form.SaveAs(saved);
    });

    RunDesigner({saved}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        EXPECT_EQ(PictureOf(form, "Picture1"), Pixels(image));
        EXPECT_EQ(PictureOf(form, "Picture2"), expectedJpeg);
        EXPECT_EQ(PictureOf(form, "Picture3"), Pixels(image));
        // Stored with the class names and layout templates use.
        const auto stored = [&](const char* name) {
            return QByteArray::fromHex(form.Report()->FindObject(name)->Prop(u"Picture.PropData").toLatin1());
        };
        EXPECT_TRUE(stored("Picture2")
                        .startsWith(QByteArray("\x04"
                                               "Data\x0A",
                                               6)));
        EXPECT_EQ(stored("Picture2").mid(10, 11), QByteArray("\x0ATJPEGImage"));
        EXPECT_EQ(stored("Picture3").mid(10, 8), QByteArray("\x07TBitmap"));
        // The pictures not touched are as they were.
        EXPECT_FALSE(PictureOf(form, "Picture5").isNull());
    });
}

TEST_F(PictureWindow, AFileThatIsNotAnImageIsReportedAndChangesNothing) {
    QTemporaryDir dir;
    const QString bogus = dir.filePath("notes.png");
    {
        QFile f(bogus);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\n but no more of a picture than this");
    }
    RunDesigner({testfiles::fixture("pictures.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        const QString before = form.Report()->FindObject("Picture1")->Prop(u"Picture.PropData");
        const int steps = form.UndoStack().undoCount();
        ModalWatcher watcher([&](QWidget* w) {
            if (qobject_cast<QFileDialog*>(w)) ChooseFile(bogus)(w);
        });
        DoubleClick(*form.Canvas(), canvas::pageRect(form.Report()->FindObject("Picture1")).center());
        ASSERT_EQ(watcher.seen().size(), 2u);
        EXPECT_EQ(watcher.seen()[1].className, "QMessageBox");
        EXPECT_TRUE(watcher.seen()[1].text.contains("notes.png")) << watcher.seen()[1].text.toStdString();
        EXPECT_EQ(watcher.seen()[1].icon, QMessageBox::Warning);
        EXPECT_EQ(form.UndoStack().undoCount(), steps);
        EXPECT_EQ(form.Report()->FindObject("Picture1")->Prop(u"Picture.PropData"), before);
        EXPECT_FALSE(form.IsModified());
    });
}

// How many pixels of a 9 x 9 block around a page point are near the colour.
int PixelsNear(PageCanvas& Canvas, const QImage& Shot, const QPointF& PagePoint, QColor Colour) {
    const QPoint at = toViewport(Canvas, PagePoint) * Shot.devicePixelRatio();
    int n = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const QColor c = Shot.pixelColor(at + QPoint(dx, dy));
            n += std::abs(c.red() - Colour.red()) + std::abs(c.green() - Colour.green()) +
                     std::abs(c.blue() - Colour.blue()) <
                 90;
        }
    return n;
}

// Metafiles on the canvas: a page background (the old format) beneath the bands, a picture
// object (the enhanced format), and a picture from data that names its field.
TEST_F(PictureWindow, MetafileBackgroundsAndPicturesDrawOnTheCanvas) {
    RunDesigner({testfiles::fixture("metafile-pictures.fr3")}, [&](TfrxDesignerForm& Form, TDesignerDM&) {
        Form.resize(1280, 800);
        Form.show();
        PageCanvas& canvas = *Form.Canvas();
        canvas.fitPage();
        QCoreApplication::processEvents();
        const QImage shot = viewport(canvas)->grab().toImage();
        const TfrxComponent* page = Form.Report()->FindObject("ReportTitle1")->Parent();
        const QSizeF paper = canvas::pageGeometry(page).paper;
        // The background's left half is red, its right half holds a blue ellipse.
        EXPECT_GT(PixelsNear(canvas, shot, QPointF(paper.width() * 0.2, paper.height() * 0.8), Qt::red), 60);
        EXPECT_GT(PixelsNear(canvas, shot, QPointF(paper.width() * 0.75, paper.height() * 0.8), Qt::blue),
                  60);
        EXPECT_GT(PixelsNear(canvas, shot, QPointF(paper.width() * 0.95, paper.height() * 0.2), Qt::white),
                  60);
        // The picture object: red square left, blue disc right.
        const QRectF drawing = canvas::pageRect(Form.Report()->FindObject("Drawing"));
        EXPECT_GT(PixelsNear(canvas, shot, drawing.topLeft() + QPointF(30, 40), Qt::red), 40);
        EXPECT_GT(PixelsNear(canvas, shot, drawing.topLeft() + QPointF(120, 40), Qt::blue), 40);
        if (const QString dir = screenshotDir(); !dir.isEmpty()) {
            EXPECT_TRUE(Form.grab().save(dir + QStringLiteral("/metafile-pictures.png")));
        }

        // A metafile file loads into a picture as the metafile it is, one step.
        const QString wmf = testfiles::fixture("metafiles/shapes.wmf");
        {
            ModalWatcher watcher(ChooseFile(wmf));
            DoubleClick(canvas, drawing.center());
            ASSERT_EQ(watcher.seen().size(), 1u);
        }
        EXPECT_EQ(Form.UndoStack().undoText(), "Load Picture");
        const TfrxComponent* loaded = Form.Report()->FindObject("Drawing");
        EXPECT_TRUE(loaded->Prop(u"Picture.PropData")
                        .contains(QString::fromLatin1(testfiles::readAll(wmf).toHex().toUpper())));
        const render::DecodedPicture shown = render::pictureOf(loaded);
        EXPECT_EQ(shown.className, u"TMetafile");
        EXPECT_FALSE(shown.image.isNull());
    });
}

} // namespace
