#include "RenderFixture.h"

#include <gtest/gtest.h>

using namespace rendertest;

namespace {

MemoryData amounts() {
    MemoryData d;
    d.add("T", {"ID", "AMOUNT", "NOTE"}, {{1, -5.0, "x"}, {2, 0.0, "hide"}, {3, 250.0, "x"}, {4, 40.0, "x"}});
    return d;
}

// What each printed instance of an object looks like: text, font colour, fill, bold.
struct Seen {
    QString text;
    QColor color, fill;
    bool bold = false;
};

std::vector<Seen> seen(const std::vector<render::PreparedPage>& pages, const QString& object) {
    std::vector<Seen> out;
    for (const auto& p : pages)
        for (const auto& item : p.items)
            if (item.objectName == object)
                if (const auto* t = std::get_if<render::TextItem>(&item.content))
                    out.push_back({t->text, t->style->color, t->box->fill, t->style->font.bold()});
    return out;
}

QString dataPage(const QString& memoXml) {
    return band("TfrxMasterData", "MasterData1", 0, 20, "DataSetName=\"T\"", {memoXml});
}

} // namespace

// Several highlights in the item form: the first condition that holds decides, over Value
// and over fields; one hides the object for its record.
TEST(LookRender, HighlightsFollowTheRecord) {
    const QString items = "<Highlights>"
                          "<item Font.Charset=\"1\" Font.Color=\"255\" Font.Height=\"-13\" "
                          "Font.Name=\"Arial\" Font.Style=\"1\" "
                          "Condition=\"Value &#60; 0\" Fill.BackColor=\"65535\"/>"
                          "<item Font.Color=\"32768\" Condition=\"&#60;T.&#34;AMOUNT&#34;&#62; &#62; 100\" "
                          "ApplyFill=\"False\"/>"
                          "<item Condition=\"&#60;T.&#34;NOTE&#34;&#62; = 'hide'\" Visible=\"False\"/>"
                          "</Highlights>";
    const QString memoXml = QStringLiteral("<TfrxMemoView Name=\"Amount\" Left=\"0\" Top=\"0\" Width=\"100\" "
                                           "Height=\"18\" Font.Color=\"0\" Text=\"[T.&#34;AMOUNT&#34;]\">") +
                            items + QStringLiteral("</TfrxMemoView>");
    MemoryData data = amounts();
    const RenderRun r = run(makeReport({dataPage(memoXml)}), data);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty()) << warningCauses(r.warnings).join(", ").toStdString();
    const std::vector<Seen> s = seen(r.pages, "Amount");
    ASSERT_EQ(s.size(), 3u); // the second record is hidden
    EXPECT_EQ(s[0].text, "-5");
    EXPECT_EQ(s[0].color, QColor(Qt::red));
    EXPECT_EQ(s[0].fill, QColor(Qt::yellow));
    EXPECT_TRUE(s[0].bold);
    EXPECT_EQ(s[1].text, "250");
    EXPECT_EQ(s[1].color, QColor(0, 128, 0));
    EXPECT_FALSE(s[1].fill.isValid()); // ApplyFill off: the memo's own (none)
    EXPECT_EQ(s[2].text, "40");
    EXPECT_EQ(s[2].color, QColor(Qt::black));
}

// The single attribute form of older templates, and a condition that cannot be read is
// said once and leaves the memo as it is.
TEST(LookRender, AttributeFormAndBrokenConditions) {
    struct Case {
        QString attributes;
        QColor firstColor; // of the record with a negative amount
        bool warned;
    } cases[] = {
        {"Highlight.Font.Color=\"16711680\" Highlight.Condition=\"Value &#60; 0\"", QColor(Qt::blue), false},
        {"Highlight.Font.Color=\"16711680\" Highlight.Condition=\"Value &#60;\"", QColor(Qt::black), true},
        {"Highlight.Font.Color=\"16711680\" Highlight.Condition=\"\"", QColor(Qt::black), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes.toStdString());
        MemoryData data = amounts();
        const RenderRun r =
            run(makeReport({dataPage(memo("Amount", 0, 0, 100, 18, "[T.\"AMOUNT\"]", c.attributes))}), data);
        ASSERT_TRUE(r.ok);
        const std::vector<Seen> s = seen(r.pages, "Amount");
        ASSERT_EQ(s.size(), 4u);
        EXPECT_EQ(s[0].color, c.firstColor);
        EXPECT_EQ(s[2].color, QColor(Qt::black));
        EXPECT_EQ(!r.warnings.isEmpty(), c.warned) << warningCauses(r.warnings).join(", ").toStdString();
    }
}

// An object's Style names an entry of the sheet: the sheet's look prints, whatever copy
// the object carries; a style the sheet lacks leaves the object's own look.
TEST(LookRender, NamedStylesOfTheSheetPrint) {
    const QString sheet =
        "<Styles>"
        "<item Name=\"Title\" Font.Charset=\"1\" Font.Color=\"16777215\" Font.Height=\"-16\" "
        "Font.Name=\"Arial\" Font.Style=\"1\" Frame.Typ=\"0\" Fill.BackColor=\"8421504\"/>"
        "</Styles>";
    const QString page =
        band("TfrxReportTitle", "ReportTitle1", 0, 40, {},
             {memo("Styled", 0, 0, 300, 20, "Report", "Font.Color=\"255\" Style=\"title\""),
              memo("Unknown", 0, 20, 300, 20, "Other", "Font.Color=\"255\" Style=\"Nope\"")});
    QByteArray bytes = makeReport({page});
    bytes.replace("<TfrxDataPage", (sheet + "\n<TfrxDataPage").toUtf8());
    MemoryData data;
    const RenderRun r = run(bytes, data);
    ASSERT_TRUE(r.ok);
    const std::vector<Seen> styled = seen(r.pages, "Styled");
    ASSERT_EQ(styled.size(), 1u);
    EXPECT_EQ(styled[0].color, QColor(Qt::white));
    EXPECT_EQ(styled[0].fill, QColor(128, 128, 128));
    EXPECT_TRUE(styled[0].bold);
    const std::vector<Seen> unknown = seen(r.pages, "Unknown");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].color, QColor(Qt::red));
    EXPECT_FALSE(unknown[0].bold);
}
