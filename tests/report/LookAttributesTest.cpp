/*
 * Checks three look attributes of a report object against whole saved files: highlight lists, the
 * style sheet with the objects that use it, and the lock bits of Restrictions. Each test loads a
 * small template through the byte-level load and save helpers, changes one attribute through the
 * report:: helper under test, saves, then loads the result again and compares both the bytes and
 * the values read back. The Version in the template decides which form highlights are written in,
 * so the same list is checked in a 4.x and a 6.x report.
 */
#include "../support/ReportBytes.h"
#include "report/Highlight.h"
#include "report/NamedStyle.h"
#include "report/ObjectLock.h"
#include "report/Report.h"

#include <gtest/gtest.h>

namespace {

using reportbytes::load;
using reportbytes::save;

// Builds a minimal report with a data page and one page holding Memo1. The memo's attributes are
// spliced in raw, so they must already be XML-escaped. With no children the memo element is
// written self-closing.
QByteArray templateOf(const QByteArray& version, const QByteArray& memoAttributes,
                      const QByteArray& memoChildren = {}) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
           "<TfrxReport Version=\"" +
           version +
           "\">\n"
           "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
           "  <TfrxReportPage Name=\"Page1\">\n"
           "    <TfrxMemoView Name=\"Memo1\" Left=\"0\" Top=\"0\" Width=\"80\" Height=\"18\" " +
           memoAttributes + (memoChildren.isEmpty() ? "/>\n" : ">" + memoChildren + "</TfrxMemoView>\n") +
           "  </TfrxReportPage>\n"
           "</TfrxReport>\n";
}

// The common single-item case; once saved, the '<' of its condition appears as &#60;.
report::Highlight redIfNegative() {
    report::Highlight h;
    h.condition = QStringLiteral("Value < 0");
    h.look.fontStyle = 1;
    h.look.fill = 65535;
    return h;
}

} // namespace

// Highlights are written in the form of the report they are in, read back equal, and an
// unchanged list leaves the file byte for byte.
TEST(LookAttributes, HighlightsRoundTripInTheReportsForm) {
    // Second highlight with visible and applyFill turned off, so the two-item 4.10.1 case shows
    // Visible="False" in the file.
    report::Highlight hidden;
    hidden.condition = QStringLiteral("<T.\"NOTE\"> = 'x'");
    hidden.visible = false;
    hidden.applyFill = false;
    struct Case {
        QByteArray version;
        std::vector<report::Highlight> list;
        QByteArray expectIn, expectOut;
    } cases[] = {
        {"4.10.1", {redIfNegative()}, "Highlight.Condition=\"Value &#60; 0\"", "<Highlights>"},
        {"6.2.1", {redIfNegative()}, "<Highlights>", "Highlight.Condition"},
        {"4.10.1", {redIfNegative(), hidden}, "Visible=\"False\"", "Highlight.Condition"},
        {"4.10.1", {}, "Memo1", "Highlight"},
    };
    // For each case expectIn must appear and expectOut must not. A single item in 4.10.1 uses the
    // Highlight.Condition attribute form, 6.2.1 uses the <Highlights> element, two items in 4.10.1
    // drop the attribute form, and an empty list leaves no Highlight text at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString() + " " + std::to_string(c.list.size()));
        TfrxReport r;
        ASSERT_TRUE(load(r, templateOf(c.version, "Text=\"[T.&#34;A&#34;]\"")));
        TfrxComponent* memo = r.Root()->FindObject(QStringLiteral("Memo1"));
        report::Highlight::writeAll(memo, c.list);
        const QByteArray saved = save(r);
        EXPECT_TRUE(saved.contains(c.expectIn)) << saved.toStdString();
        EXPECT_FALSE(saved.contains(c.expectOut)) << saved.toStdString();
        TfrxReport back;
        ASSERT_TRUE(load(back, saved));
        TfrxComponent* again = back.Root()->FindObject(QStringLiteral("Memo1"));
        EXPECT_EQ(report::Highlight::readAll(again), c.list);
        // Writing back the list that was just read must give the saved bytes again, so an
        // unchanged list rewrites nothing.
        report::Highlight::writeAll(again, c.list);
        EXPECT_EQ(save(back), saved);
    }
    // From several to one in a 4.x report: the items go, the attribute form comes.
    TfrxReport r;
    ASSERT_TRUE(load(r, templateOf("4.10.1", "Text=\"1\"")));
    TfrxComponent* memo = r.Root()->FindObject(QStringLiteral("Memo1"));
    // Going from two highlights to one must remove the <Highlights> items and bring back the
    // attribute form.
    report::Highlight::writeAll(memo, {redIfNegative(), hidden});
    report::Highlight::writeAll(memo, {hidden});
    EXPECT_EQ(report::Highlight::readAll(memo), std::vector<report::Highlight>{hidden});
    EXPECT_FALSE(save(r).contains("<Highlights>"));
}

// The sheet goes before the pages; applying a style names it and copies its look; an
// unchanged sheet changes nothing.
TEST(LookAttributes, StyleSheetAndStyledObjects) {
    TfrxReport r;
    ASSERT_TRUE(load(r, templateOf("4.10.1", "Font.Color=\"0\" Fill.BackColor=\"255\" Text=\"1\"")));
    const QByteArray before = save(r);
    // An empty sheet on a report that has none counts as no change (false), and the bytes stay as
    // they were.
    EXPECT_FALSE(report::NamedStyle::writeAll(r, {}));
    EXPECT_EQ(save(r), before);
    report::NamedStyle title{QStringLiteral("Title"), {}};
    title.look.fontColor = 16777215;
    title.look.fontHeight = -16;
    title.look.fontStyle = 1;
    title.look.frameTyp = 8;
    report::NamedStyle plain{QStringLiteral("Plain"), {}};
    EXPECT_TRUE(report::NamedStyle::writeAll(r, {title, plain}));
    TfrxComponent* memo = r.Root()->FindObject(QStringLiteral("Memo1"));
    // Applying Title records its name in Style and copies its look over the memo's, which started
    // with Font.Color 0 and Fill.BackColor 255.
    report::NamedStyle::applyTo(memo, &title);
    const QByteArray saved = save(r);
    EXPECT_LT(saved.indexOf("<Styles>"), saved.indexOf("<TfrxDataPage"));
    EXPECT_TRUE(saved.contains("Style=\"Title\""));
    TfrxReport back;
    ASSERT_TRUE(load(back, saved));
    const std::vector<report::NamedStyle> sheet = report::NamedStyle::readAll(back);
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[0], title);
    EXPECT_EQ(sheet[1], plain);
    const TfrxComponent* styled = back.Root()->FindObject(QStringLiteral("Memo1"));
    EXPECT_EQ(report::NamedStyle::styleNameOf(styled), "Title");
    EXPECT_EQ(styled->Prop(u"Font.Color"), "16777215");
    EXPECT_EQ(styled->Prop(u"Font.Height"), "-16");
    EXPECT_EQ(styled->Prop(u"Frame.Typ"), "8");
    // Fill.BackColor was 255 before the style was applied; Title has no fill, so the attribute is
    // removed rather than kept.
    EXPECT_FALSE(styled->HasProp(u"Fill.BackColor")); // the style has no fill
    // Lookup ignores case here: "title" finds Title, and an unknown name gives null.
    EXPECT_EQ(report::NamedStyle::find(sheet, QStringLiteral("title")), &sheet[0]);
    EXPECT_EQ(report::NamedStyle::find(sheet, QStringLiteral("none")), nullptr);
}

// Lock is the "do not move" and "do not size" bits of Restrictions; other bits stay.
TEST(LookAttributes, LockKeepsTheOtherRestrictions) {
    struct Case {
        QByteArray attributes;
        bool lockedBefore;
        QString afterLock, afterUnlock; // Restrictions, empty: absent
    } cases[] = {
        {"", false, "6", ""},
        {"Restrictions=\"0\"", false, "6", ""},
        {"Restrictions=\"8\"", false, "14", "8"},
        {"Restrictions=\"6\"", true, "6", ""},
    };
    // The two lock bits add up to 6. Locking ORs them in and unlocking clears only them, so 8
    // becomes 14 and then 8 again, while 0 or an absent value becomes 6 and then the attribute is
    // dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes.toStdString());
        TfrxReport r;
        ASSERT_TRUE(load(r, templateOf("6.2.1", c.attributes)));
        TfrxComponent* memo = r.Root()->FindObject(QStringLiteral("Memo1"));
        EXPECT_EQ(report::ObjectLock::isLocked(memo), c.lockedBefore);
        report::ObjectLock::setLocked(memo, true);
        EXPECT_TRUE(report::ObjectLock::isLocked(memo));
        EXPECT_EQ(memo->Prop(u"Restrictions"), c.afterLock);
        report::ObjectLock::setLocked(memo, false);
        EXPECT_FALSE(report::ObjectLock::isLocked(memo));
        EXPECT_EQ(memo->Prop(u"Restrictions"), c.afterUnlock);
    }
}
