// Objects read from a file answer for their attributes from the start tag they were read
// from, unless the tag is long; both ways must behave the same.
#include "../support/ReportBytes.h"
#include "report/Report.h"
#include "report/View.h"

#include <gtest/gtest.h>

namespace {

using reportbytes::load;
using reportbytes::save;

// The memo's tag is short, or past the length at which objects keep an attribute list.
QByteArray fileWithPadding(int padding) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<TfrxReport Version=\"6.0\">\n"
           "  <TfrxReportPage Name=\"Page1\">\n"
           "    <TfrxMemoView Name=\"M\" Left = '1,5' Hint='say \"hi\"' Pad=\"" +
           QByteArray(padding, 'x') +
           "\" memo.text=\"a&#13;&#10;b\"/>\n"
           "  </TfrxReportPage>\n"
           "</TfrxReport>\n";
}

class StartTagAttributes : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(StartTagAttributes, LookupsListsAndEditsAreTheSameForShortAndLongTags) {
    const QByteArray original = fileWithPadding(GetParam());
    const QByteArray pad(GetParam(), 'x');
    TfrxReport report;
    ASSERT_TRUE(load(report, original)) << report.Errors().join(u'\n').toStdString();
    auto* memo = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("m")));
    ASSERT_TRUE(memo);

    // Lookups fold ASCII case and report the file's spelling.
    EXPECT_DOUBLE_EQ(memo->Left(), 1.5);
    EXPECT_EQ(memo->Prop(u"HINT"), u"say \"hi\"");
    EXPECT_EQ(memo->Memo(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(memo->AttributeName(u"Memo.Text"), u"memo.text");
    EXPECT_FALSE(memo->HasProp(u"Top"));
    std::vector<QByteArray> names;
    for (const TfrxAttribute& a : memo->Attributes())
        names.push_back(a.Name);
    EXPECT_EQ(names, (std::vector<QByteArray>{"Name", "Left", "Hint", "Pad", "memo.text"}));

    // Setting what is already there changes nothing.
    memo->SetProp(QStringLiteral("Hint"), QStringLiteral("say \"hi\""));
    memo->SetLeft(1.5);
    EXPECT_EQ(save(report), original);

    // A copy is edited apart from its original.
    std::unique_ptr<TfrxComponent> copy = memo->Clone();
    copy->SetProp(QStringLiteral("Hint"), QStringLiteral("copy"));
    EXPECT_EQ(memo->Prop(u"Hint"), u"say \"hi\"");

    // A child for an element read self-closing rebuilds its tag from what was read.
    auto* child = memo->AddObject(std::make_unique<TfrxComponent>(QByteArrayLiteral("TfrxHighlight")));
    child->SetProp(QStringLiteral("Font.Color"), QStringLiteral("255"));
    QByteArray saved = save(report);
    EXPECT_TRUE(saved.contains("<TfrxMemoView Name=\"M\" Left=\"1,5\" Hint=\"say &#34;hi&#34;\" Pad=\"" +
                               pad + "\" memo.text=\"a&#13;&#10;b\">"))
        << saved.left(400).toStdString();

    // Edits keep the file's order and spelling; new attributes go last.
    memo->TakeObject(child);
    memo->SetMemo({QStringLiteral("c")});
    EXPECT_TRUE(memo->RemoveProp(u"pad"));
    EXPECT_FALSE(memo->RemoveProp(u"Pad"));
    memo->SetTop(2);
    saved = save(report);
    EXPECT_TRUE(saved.contains(
        "<TfrxMemoView Name=\"M\" Left=\"1,5\" Hint=\"say &#34;hi&#34;\" memo.text=\"c\" Top=\"2\"/>"))
        << saved.left(400).toStdString();
    TfrxReport again;
    ASSERT_TRUE(load(again, saved));
    EXPECT_EQ(again.FindObject(QStringLiteral("M"))->Prop(u"Hint"), u"say \"hi\"");
}

INSTANTIATE_TEST_SUITE_P(ShortAndLong, StartTagAttributes, ::testing::Values(0, 10000));
