// Editing a template on the canvas changes exactly the attributes the author changed; every
// other byte of the file stays as it was.
#include "CanvasTestSupport.h"
#include "ObjectInspector.h"
#include "PageLayout.h"
#include "PageScene.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

using namespace canvastest;

namespace {

// Maps each name="value" pair on one XML line to its value, keeping entities and the file's
// decimal separator as raw bytes. Names may contain dots, so Font.Height is a single key. A name
// that repeats on the line keeps its last value.
std::map<QByteArray, QByteArray> attributes(const QByteArray& line) {
    static const QRegularExpression re(QStringLiteral(R"(([A-Za-z_.]+)="([^"]*)\")"));
    std::map<QByteArray, QByteArray> out;
    const QString text = QString::fromLatin1(line);
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out[m.captured(1).toLatin1()] = m.captured(2).toLatin1();
    }
    return out;
}

// Attribute names whose values differ between two versions of one element line.
QList<QByteArray> changedAttributes(const QByteArray& before, const QByteArray& after) {
    // Names whose value changed or that vanished come first, in the sorted key order of before;
    // names that only after has come next. For example, before Left="1" Top="2" and after Left="3"
    // Tag="x" gives Left, Top, Tag.
    const auto a = attributes(before), b = attributes(after);
    QList<QByteArray> out;
    for (const auto& [k, v] : a)
        if (!b.count(k) || b.at(k) != v) out.append(k);
    for (const auto& [k, v] : b)
        if (!a.count(k)) out.append(k);
    return out;
}

TEST(ExactSave, MoveOneObjectAndChangeOneTextChangeOnlyThoseAttributes) {
    const QString path = testfiles::fixture(QStringLiteral("decimal-comma.fr3"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    const auto report = loadReport(path);

    PageCanvas canvas;
    canvas.resize(1000, 800);
    canvas.show();
    ObjectInspector inspector;
    canvas.connectInspector(&inspector);
    // With snapping off, the drag's 20 pixels are not rounded to the grid, which would change the
    // saved Left.
    canvas.setSnapToGrid(false);
    TfrxPage* page = nullptr;
    for (int i = 0; i < report->PagesCount(); ++i)
        if (report->Pages(i)->Name() == u"Page1") page = report->Pages(i);
    ASSERT_NE(page, nullptr);
    canvas.setPage(report.get(), page);

    int edits = 0;
    // The canvas and the inspector both count into one tally, so expecting 1 after the drag also
    // proves that the move was not reported twice.
    QObject::connect(&canvas, &PageCanvas::modelChanged, [&edits] { ++edits; });
    QObject::connect(&inspector, &ObjectInspector::modelChanged, [&edits] { ++edits; });

    TfrxComponent* naziv = page->FindObject(QStringLiteral("frxPoslovniceNaziv"));
    ASSERT_NE(naziv, nullptr);
    const QRectF box = canvas::pageRect(naziv);
    drag(canvas, box.center(), box.center() + QPointF(20, 0));
    EXPECT_EQ(edits, 1);

    TfrxComponent* title = page->FindObject(QStringLiteral("Memo1"));
    ASSERT_NE(title, nullptr);
    click(canvas, canvas::pageRect(title).center());
    ASSERT_EQ(inspector.objects().size(), 1);
    ASSERT_EQ(inspector.objects().first(), title);
    EXPECT_TRUE(
        inspector.setValue(QStringLiteral("Text"), QStringLiteral("Text"), QStringLiteral("Poslovnice")));
    EXPECT_EQ(edits, 2);

    const QByteArray saved = reportbytes::save(*report);
    // Comparing line by line works only because the save keeps each element on its own line. The
    // equal line counts check that no line was added or removed.
    const QList<QByteArray> a = original.split('\n'), b = saved.split('\n');
    ASSERT_EQ(a.size(), b.size());
    QList<int> changedLines;
    for (int i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) changedLines.append(i);
    // Exactly two lines may differ: the moved object's and Memo1's. Any other difference, even in
    // spacing, fails here.
    ASSERT_EQ(changedLines.size(), 2);
    for (int i : changedLines) {
        const QList<QByteArray> changed = changedAttributes(a[i], b[i]);
        if (a[i].contains("Name=\"frxPoslovniceNaziv\"")) {
            EXPECT_EQ(changed, QList<QByteArray>{"Left"});
            EXPECT_EQ(attributes(b[i]).at("Left"), "91,81107"); // the file's decimal comma
        } else {
            ASSERT_TRUE(a[i].contains("Name=\"Memo1\""));
            EXPECT_EQ(changed, QList<QByteArray>{"Text"});
            EXPECT_EQ(attributes(b[i]).at("Text"), "Poslovnice");
        }
    }
}

} // namespace
