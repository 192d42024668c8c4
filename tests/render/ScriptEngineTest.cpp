/*
 * Checks that PascalScript held in a report template drives rendering: object and band properties,
 * page templates, event order, globals and variables, engine services, fault handling, dialog
 * controls, aggregates and operators. The helpers build template XML: escaped encodes code for an
 * XML attribute, scriptAttribute wraps it as the report's script, rows fills table T, and
 * listReport lays out a one-page list over T. Each test renders through the fixture's run and then
 * finds prepared items by object name across pages through itemOf, textOf and textsOf. Warnings
 * are checked alongside, and scriptWarnings joins them for failure output.
 */
#include "RenderFixture.h"

#include <gtest/gtest.h>

using namespace rendertest;
using render::PreparedItem;
using render::PreparedPage;

namespace {

// The ampersand is replaced first so the ampersands of later entities are not encoded again; e.g.
// "a<b" becomes "a&#60;b", and a newline becomes a CR LF pair of character references.
QString escaped(QString t) {
    t.replace(u'&', QStringLiteral("&#38;"));
    t.replace(u'"', QStringLiteral("&#34;"));
    t.replace(u'<', QStringLiteral("&#60;"));
    t.replace(u'>', QStringLiteral("&#62;"));
    t.replace(u'\n', QStringLiteral("&#13;&#10;"));
    return t;
}

QString scriptAttribute(const QString& code) {
    return QStringLiteral("ScriptLanguage=\"PascalScript\" ScriptText.Text=\"%1\"").arg(escaped(code));
}

// For count 3 the rows are (1, "Item 1", 10), (2, "Item 2", 20), (3, "Item 3", 30); QTY is always
// ten times ID.
MemoryData rows(int count) {
    MemoryData d;
    std::vector<QVariantList> r;
    for (int i = 1; i <= count; ++i)
        r.push_back({i, QStringLiteral("Item %1").arg(i), i * 10});
    d.add("T", {"ID", "NAME", "QTY"}, std::move(r));
    return d;
}

// A list over T: title, master band with Id and Target memos, summary with Total.
QByteArray listReport(const QString& code, const QString& masterExtra = {}, const QString& targetExtra = {},
                      const QStringList& extraBands = {},
                      const QString& summaryText = QStringLiteral("end")) {
    // The bands sit at tops 0, 50 and 100. Target starts at Left 100 with Width 200 and prints
    // NAME, and targetExtra adds attributes to Target only.
    QStringList bands{
        band("TfrxReportTitle", "ReportTitle1", 0, 30, {}, {memo("Title", 0, 0, 400, 20, "Title")}),
        band("TfrxMasterData", "MasterData1", 50, 20, "DataSetName=\"T\" " + masterExtra,
             {memo("Id", 0, 0, 60, 18, "[T.\"ID\"]"),
              memo("Target", 100, 0, 200, 18, "[T.\"NAME\"]", targetExtra)}),
        band("TfrxReportSummary", "ReportSummary1", 100, 20, {}, {memo("Total", 0, 0, 400, 18, summaryText)}),
    };
    // Extra bands follow the summary on the same single page.
    bands << extraBands;
    return makeReport({bands.join(QString())}, scriptAttribute(code));
}

// index counts only name matches, in page order, because the decrement runs only after the name
// compares equal; returns nullptr when fewer than index + 1 items match.
const PreparedItem* itemOf(const std::vector<PreparedPage>& pages, const QString& name, int index = 0) {
    for (const PreparedPage& p : pages)
        for (const PreparedItem& item : p.items)
            if (item.objectName == name && index-- == 0) return &item;
    return nullptr;
}

// Gives nullptr both for a missing item and for one whose content is not text.
const render::TextItem* textOf(const PreparedItem* item) {
    return item ? std::get_if<render::TextItem>(&item->content) : nullptr;
}

QString scriptWarnings(const render::RenderWarnings& w) {
    QStringList out;
    for (const auto& x : w.list())
        out << x.toString();
    return out.join(u'\n');
}

TEST(ScriptEngine, EveryObjectStatePropertyChangesWhatPrints) {
    struct Case {
        const char* name;
        QString statement; // run in the master band's OnBeforePrint for the second record only
        std::function<bool(const PreparedItem* first, const PreparedItem* second)> check;
    };
    // Each check gets the Target of record 1 and the second Target printed. For Visible and
    // Printable it must be absent, so the change made on record 2 still has to hold on record 3.
    const Case cases[] = {
        {"Visible", "Target.Visible := False", [](auto*, auto* b) { return b == nullptr; }},
        {"Printable", "Target.Printable := False", [](auto*, auto* b) { return b == nullptr; }},
        {"Text", "Target.Text := 'Changed [T.\"QTY\"]'",
         [](auto* a, auto* b) { return textOf(a)->text == "Item 1" && textOf(b)->text == "Changed 20"; }},
        {"Memo.Text", "Target.Memo.Text := 'M'", [](auto*, auto* b) { return textOf(b)->text == "M"; }},
        {"Left", "Target.Left := 300",
         [](auto* a, auto* b) { return b->rect.left() - a->rect.left() > 150; }},
        {"Top", "Target.Top := 1", [](auto* a, auto* b) { return b->rect.top() - a->rect.top() > 20.5; }},
        {"Width", "Target.Width := 50", [](auto*, auto* b) { return qFuzzyCompare(b->rect.width(), 50.0); }},
        {"Height", "Target.Height := 9", [](auto*, auto* b) { return qFuzzyCompare(b->rect.height(), 9.0); }},
        {"Color", "Target.Color := clRed",
         [](auto* a, auto* b) {
             return !textOf(a)->box->fill.isValid() && textOf(b)->box->fill == QColor(Qt::red);
         }},
        {"Font.Color", "Target.Font.Color := clBlue",
         [](auto*, auto* b) { return textOf(b)->style->color == QColor(Qt::blue); }},
        {"Font.Style", "Target.Font.Style := [fsBold, fsItalic]",
         [](auto* a, auto* b) {
             return !textOf(a)->style->font.bold() && textOf(b)->style->font.bold() &&
                    textOf(b)->style->font.italic();
         }},
        {"Font.Size", "Target.Font.Size := 24",
         [](auto* a, auto* b) {
             return textOf(b)->style->font.pixelSize() > textOf(a)->style->font.pixelSize();
         }},
        {"HAlign", "Target.HAlign := haRight",
         [](auto*, auto* b) { return (textOf(b)->style->alignment & Qt::AlignRight) != 0; }},
    };
    // A fresh three-row run per case; the handler changes Target only when ID is 2, so the first
    // Target always shows design values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryData data = rows(3);
        // For the Text case, the bracket in the assigned text is still expanded: record 2 has QTY
        // 20, giving "Changed 20".
        const QString code =
            QStringLiteral("procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                           "  if <T.\"ID\"> = 2 then %1;\nend;\n\nbegin\nend.")
                .arg(c.statement);
        const RenderRun r = run(listReport(code, "OnBeforePrint=\"MasterData1OnBeforePrint\""), data);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // A supported property change must raise no warning of any kind.
        EXPECT_TRUE(r.warnings.isEmpty()) << scriptWarnings(r.warnings).toStdString();
        const PreparedItem* first = itemOf(r.pages, "Target", 0);
        ASSERT_TRUE(first);
        EXPECT_TRUE(c.check(first, itemOf(r.pages, "Target", 1)));
    }
}

TEST(ScriptEngine, BandsPagesAndHiddenObjectsFollowTheCode) {
    // With four records and only even IDs kept, Id prints 2 and 4, and Hidden, shown from the
    // handler, prints once with each of them.
    MemoryData data = rows(4);
    // A memo hidden at design time shown by code; a band hidden for odd records; the second
    // page template left out by the main block; StartNewPage set from code.
    const QString code = "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                         "  MasterData1.Visible := <T.\"ID\"> mod 2 = 0;\n  Hidden.Visible := True;\nend;\n"
                         "procedure SummaryBefore(Sender: TfrxComponent);\nbegin\n"
                         "  ReportSummary1.StartNewPage := True;\nend;\n"
                         "begin\n  Page2.Visible := False;\nend.";
    QStringList page1{band("TfrxMasterData", "MasterData1", 50, 20,
                           "DataSetName=\"T\" OnBeforePrint=\"MasterData1OnBeforePrint\"",
                           {memo("Id", 0, 0, 60, 18, "[T.\"ID\"]"),
                            memo("Hidden", 100, 0, 60, 18, "shown", "Visible=\"False\"")}),
                      band("TfrxReportSummary", "ReportSummary1", 100, 20, "OnBeforePrint=\"SummaryBefore\"",
                           {memo("Total", 0, 0, 400, 18, "end")})};
    QStringList page2{
        band("TfrxReportTitle", "Other", 0, 30, {}, {memo("OtherText", 0, 0, 400, 20, "Deutsch")})};
    // Page2 is hidden by the main block, so its title text OtherText never appears.
    const RenderRun r =
        run(makeReport({page1.join(QString()), page2.join(QString())}, scriptAttribute(code)), data);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty()) << scriptWarnings(r.warnings).toStdString();
    EXPECT_EQ(textsOf(r.pages, "Id"), QStringList({"2", "4"}));
    EXPECT_EQ(textsOf(r.pages, "Hidden").size(), 2);
    EXPECT_TRUE(textsOf(r.pages, "OtherText").isEmpty());
    // StartNewPage set in the summary's handler moves the summary onto a second page.
    ASSERT_EQ(r.pages.size(), 2u); // the summary on a page of its own
    EXPECT_EQ(textsOf(r.pages[1], "Total"), QStringList({"end"}));
}

TEST(ScriptEngine, EventsRunAtTheirPointsWithSender) {
    // Log records each handler call in order: the main block, OnStartReport, the page's
    // OnBeforePrint, then per record the band before, the memo before and the band after.
    MemoryData data = rows(2);
    const QString code =
        "var Log: String;\n"
        "procedure Note(s: String); begin Log := Log + s + ' ' end;\n"
        "procedure StartReport(Sender: TfrxComponent); begin Note('start') end;\n"
        "procedure PageBefore(Sender: TfrxComponent); begin Note('page') end;\n"
        "procedure BandBefore(Sender: TfrxComponent); begin Note('band' + IntToStr(<T.\"ID\">)) end;\n"
        "procedure BandAfter(Sender: TfrxComponent); begin Note('after') end;\n"
        "procedure MemoBefore(Sender: TfrxComponent); begin Note(TfrxMemoView(Sender).Name) end;\n"
        "procedure MemoData(Sender: TfrxComponent); begin TfrxMemoView(Sender).Text := 'data' end;\n"
        "begin\n  Log := 'main ';\nend.";
    QStringList bands{
        band("TfrxMasterData", "MasterData1", 50, 20,
             "DataSetName=\"T\" OnBeforePrint=\"BandBefore\" OnAfterPrint=\"BandAfter\"",
             {memo("Target", 100, 0, 200, 18, "[T.\"NAME\"]",
                   "OnBeforePrint=\"MemoBefore\" OnAfterData=\"MemoData\""),
              memo("Missing", 300, 0, 50, 18, "x", "OnBeforePrint=\"NotInTheCode\"")}),
        band("TfrxReportSummary", "ReportSummary1", 100, 20, {}, {memo("Total", 0, 0, 700, 18, "[Log]")})};
    // OnStartReport is an attribute of the report element and PageBefore is attached to the page.
    const RenderRun r =
        run(makeReport({bands.join(QString())}, scriptAttribute(code) + " OnStartReport=\"StartReport\"",
                       "OnBeforePrint=\"PageBefore\""),
            data);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // A handler the code does not define does nothing and is no warning.
    EXPECT_TRUE(r.warnings.isEmpty()) << scriptWarnings(r.warnings).toStdString();
    EXPECT_EQ(textsOf(r.pages, "Total"),
              QStringList({"main start page band1 Target after band2 Target after "}));
    // OnAfterData replaces the evaluated NAME, so "Item 1" and "Item 2" both print as "data".
    EXPECT_EQ(textsOf(r.pages, "Target"), QStringList({"data", "data"}));
}

TEST(ScriptEngine, ExpressionsSeeGlobalsFunctionsAndVariables) {
    // Three records: Counter reaches 3 and Twice gives 6, Sum is 10 + 20 + 30 = 60, and IIF picks
    // 'many' because 3 > 2.
    MemoryData data = rows(3);
    const QString code = "var Counter: Integer;\n"
                         "function Twice(x: Integer): Integer; begin Result := x * 2 end;\n"
                         "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                         "  Inc(Counter);\n  Set('Label', '''n' + IntToStr(Counter) + '''');\n"
                         "  Report.Variables['Sum'] := Get('Sum') + <T.\"QTY\">;\nend;\n"
                         "begin\n  Set('Sum', 0);\nend.";
    const RenderRun r =
        run(listReport(code, "OnBeforePrint=\"MasterData1OnBeforePrint\"", {}, {},
                       "[Counter] [Twice(Counter)] [Label] [Sum] [IIF(Counter > 2, 'many', 'few')]"),
            data);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty()) << scriptWarnings(r.warnings).toStdString();
    // Label is set to the quoted Pascal string 'n3' and the text prints n3, while Get and
    // Report.Variables both reach the same Sum.
    EXPECT_EQ(textsOf(r.pages, "Total"), QStringList({"3 6 n3 60 many"}));
}

TEST(ScriptEngine, EngineServicesBreakPagesAndShowBands) {
    // Ten records with NewPage before records 5 and 9 (Line# > 1 and Line# mod 4 = 1) give pages
    // of 1-4, 5-8 and 9-10.
    MemoryData data = rows(10);
    const QString code =
        "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n"
        "  if (<Line#> > 1) and (<Line#> mod 4 = 1) then Engine.NewPage;\nend;\n"
        "procedure SummaryBefore(Sender: TfrxComponent);\nvar i: Integer;\nbegin\n"
        "  for i := 1 to 3 do Engine.ShowBand(Child1);\n"
        "  if Engine.FreeSpace > 0 then Engine.CurY := Engine.CurY + 5;\nend;\n"
        // Before the first page there is nothing to break or show.
        "begin\n  Engine.NewPage;\n  Engine.ShowBand(Child1);\n  Engine.CurY := Engine.PageHeight;\nend.";
    QStringList page{band("TfrxMasterData", "MasterData1", 50, 20,
                          "DataSetName=\"T\" OnBeforePrint=\"MasterData1OnBeforePrint\"",
                          {memo("Id", 0, 0, 60, 18, "[T.\"ID\"]")}),
                     band("TfrxReportSummary", "ReportSummary1", 100, 20, "OnBeforePrint=\"SummaryBefore\"",
                          {memo("Total", 0, 0, 400, 18, "end")}),
                     band("TfrxChild", "Child1", 150, 10, {}, {memo("Blank", 0, 0, 400, 8, "-")})};
    // The main block's NewPage, ShowBand and CurY run before any page exists; they must add no
    // page and no warning.
    const RenderRun r = run(makeReport({page.join(QString())}, scriptAttribute(code)), data);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty()) << scriptWarnings(r.warnings).toStdString();
    ASSERT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(textsOf(r.pages[0], "Id"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(textsOf(r.pages[2], "Id"), QStringList({"9", "10"}));
    // Only the summary handler's loop shows Child1, three times, so Blank prints exactly three
    // times.
    EXPECT_EQ(textsOf(r.pages, "Blank").size(), 3);
}

TEST(ScriptEngine, FaultyCodeIsReportedOnceAndTheReportStillPrints) {
    struct Case {
        const char* name;
        QString code;
        QString expected; // in the single script warning
    };
    const Case cases[] = {
        {"does not parse",
         "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n  if then;\nend;\nbegin end.",
         "line 3, column 6"},
        {"fails in a handler on every row",
         "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n  Target.Text := "
         "IntToStr(1 div 0);\nend;\nbegin end.",
         "MasterData1OnBeforePrint: line 3"},
        {"never ends",
         "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n  while True do ;\nend;\nbegin "
         "end.",
         "budget"},
        {"recurses without end",
         "procedure P(n: Integer); begin P(n + 1) end;\nprocedure MasterData1OnBeforePrint(Sender: "
         "TfrxComponent);\n"
         "begin\n  P(0);\nend;\nbegin end.",
         "nest deeper"},
        {"another language", QString(), "C++Script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryData data = rows(5);
        // listReport always writes PascalScript, so the other-language case gets placeholder code
        // and has its language attribute swapped afterwards.
        QByteArray bytes = listReport(c.code.isEmpty() ? QStringLiteral("int x;\n{ x = 1; }") : c.code,
                                      "OnBeforePrint=\"MasterData1OnBeforePrint\"");
        if (c.code.isEmpty())
            bytes.replace("ScriptLanguage=\"PascalScript\"", "ScriptLanguage=\"C++Script\"");
        const RenderRun r = run(bytes, data);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.warnings.size(), 1) << scriptWarnings(r.warnings).toStdString();
        EXPECT_EQ(r.warnings.list().front().cause, render::WarningCause::Script);
        EXPECT_TRUE(r.warnings.list().front().toString().contains(c.expected))
            << r.warnings.list().front().toString().toStdString();
        EXPECT_EQ(textsOf(r.pages, "Id").size(), 5);
    }
}

TEST(ScriptEngine, ShowMessageAndGivenValuesReachTheRun) {
    MemoryData data = rows(1);
    // The given parameter Who is read both by Get in code and by [Who] in the summary text;
    // ShowMessage becomes the run's only warning.
    const QString code = "begin\n  ShowMessage('Hello ' + Get('Who'));\nend.";
    render::RenderOptions options;
    options.parameters.insert("Who", "world");
    const RenderRun r = run(listReport(code, {}, {}, {}, "[Who]"), data, options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_EQ(r.warnings.list().front().message, "Hello world");
    EXPECT_EQ(textsOf(r.pages, "Total"), QStringList({"world"}));
}

TEST(ScriptEngine, DialogControlsHoldStoredOrGivenValues) {
    // The summary shows what a function of the code reads from the dialog's controls; the
    // dialog's OnShow handler runs before the report, and the dialog counts as confirmed.
    const QString code =
        "procedure DialogPage1OnShow(Sender: TfrxComponent);\nbegin\n  Label1.Caption := 'shown';\nend;\n"
        "function ShownText: String;\nbegin\n"
        "  Result := Edit1.Text + ' ' + IIF(CheckBox1.Checked, 'yes', 'no') + ' ' +\n"
        "    FormatDateTime('yyyy-mm-dd', DateEdit1.Date) + ' ' + Label1.Caption + ' ' +\n"
        "    IIF(DialogPage1.ShowModal = mrOk, 'ok', 'cancel');\nend;\nbegin\nend.";
    // Stored control values: Edit1 "stored", CheckBox1 checked, a stored DateEdit1 date, and
    // Label1 "x", which OnShow changes to "shown".
    const QByteArray dialog =
        "<TfrxDialogPage Name=\"DialogPage1\" OnShow=\"DialogPage1OnShow\" Width=\"300\" Height=\"200\">"
        "<TfrxEditControl Name=\"Edit1\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"21\" Text=\"stored\"/>"
        "<TfrxCheckBoxControl Name=\"CheckBox1\" Left=\"8\" Top=\"40\" Width=\"100\" Height=\"17\" "
        "Checked=\"True\"/>"
        "<TfrxDateEditControl Name=\"DateEdit1\" Left=\"8\" Top=\"70\" Width=\"100\" Height=\"21\" "
        "Date=\"45000\"/>"
        "<TfrxLabelControl Name=\"Label1\" Left=\"8\" Top=\"100\" Width=\"100\" Height=\"17\" Caption=\"x\"/>"
        "</TfrxDialogPage>";
    struct Case {
        QVariantMap given;
        QString expected;
    };
    // Given values are keyed by control name and override the stored ones, with "false" clearing
    // the check box and an ISO date; ShowModal reads as mrOk in both cases.
    const Case cases[] = {
        {{}, "stored yes 2023-03-15 shown ok | stored"},
        {{{"Edit1", "typed"}, {"CheckBox1", "false"}, {"DateEdit1", "2024-01-31"}},
         "typed no 2024-01-31 shown ok | typed"},
    };
    for (const Case& c : cases) {
        MemoryData data = rows(1);
        // Texts also read a control directly.
        QByteArray bytes = listReport(code, {}, {}, {}, "[ShownText] | [Edit1.Text]");
        // The dialog page is spliced in just before the report's closing tag.
        bytes.replace("</TfrxReport>", dialog + "</TfrxReport>");
        render::RenderOptions options;
        options.parameters = c.given;
        const RenderRun r = run(bytes, data, options);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(textsOf(r.pages, "Total"), QStringList({c.expected}))
            << scriptWarnings(r.warnings).toStdString();
    }
}

} // namespace

namespace {

TEST(ScriptEngine, AggregatesCalledFromCodeCountAsInTexts) {
    // Each case sets the summary's text from its handler; the same call in the text gives the
    // same value. QTY is 10, 20, 30, 40.
    struct Case {
        const char* call;
        QString expected;
    };
    // QTY is 10, 20, 30, 40: the sum is 100, the count is 4, the average is 25, the minimum is 10
    // and the maximum of QTY * 2 is 80.
    const Case cases[] = {
        {"SUM(<T.\"QTY\">, MasterData1)", "100"},
        {"SUM(<T.\"QTY\">)", "100"},
        {"COUNT(MasterData1)", "4"},
        {"AVG(<T.\"QTY\">, MasterData1)", "25"},
        {"MIN(<T.\"QTY\">, MasterData1)", "10"},
        {"MAX(<T.\"QTY\"> * 2, MasterData1)", "80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const QString code = QStringLiteral("procedure SummaryBefore(Sender: TfrxComponent);\nbegin\n"
                                            "  Total.Text := FormatFloat('0', %1);\nend;\nbegin\nend.")
                                 .arg(c.call);
        QByteArray bytes = listReport(code);
        // listReport takes no summary handler, so the attribute is spliced into the summary band's
        // tag.
        bytes.replace("Name=\"ReportSummary1\"", "Name=\"ReportSummary1\" OnBeforePrint=\"SummaryBefore\"");
        MemoryData data = rows(4);
        const RenderRun r = run(bytes, data);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.warnings.isEmpty()) << scriptWarnings(r.warnings).toStdString();
        EXPECT_EQ(textsOf(r.pages, "Total"), QStringList({c.expected}));
        // The same call in the text.
        MemoryData again = rows(4);
        // The second run has an empty main block and evaluates the same call from the summary's
        // text, with fresh data.
        const RenderRun t = run(
            listReport(QStringLiteral("begin\nend."), {}, {}, {}, QStringLiteral("[%1]").arg(c.call)), again);
        EXPECT_EQ(textsOf(t.pages, "Total"), QStringList({c.expected}));
    }
}

TEST(ScriptEngine, AggregatesInADataBandHandlerRunOnLikeTheirText) {
    // In the band it counts, an aggregate is a running value, in code as in a text.
    MemoryData data = rows(4);
    const QString code = "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                         "  Target.Text := IntToStr(SUM(<T.\"QTY\">, MasterData1));\nend;\nbegin\nend.";
    const RenderRun r = run(listReport(code, "OnBeforePrint=\"MasterData1OnBeforePrint\""), data);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty()) << scriptWarnings(r.warnings).toStdString();
    // Inside its own band SUM runs on: 10, then 10 + 20 = 30, then 60, then 100.
    EXPECT_EQ(textsOf(r.pages, "Target"), QStringList({"10", "30", "60", "100"}));
}

} // namespace

namespace {

TEST(ScriptEngine, OperatorsGiveTheSameValueInCodeAndInTexts) {
    // The same expression set by code and printed by a text: one set of value rules.
    const char* const cases[] = {
        "EncodeDate(2024, 2, 28) + 1",                     // a date moved by days stays a date
        "EncodeDate(2024, 3, 1) - 1",                      //
        "EncodeDate(2024, 3, 1) - EncodeDate(2024, 2, 1)", // days between
        "7.5 div 2",                                       //
        "-7.5 mod 2",                                      //
        "'5' + 1",                                         // text holding a number adds
        "'a' + 1",                                         // other text joins
        "True + 1",                                        //
        "5 xor 3",                                         //
        "6 and 3",                                         //
        "10 / 4",                                          //
        "-(2 * 3.5)",                                      //
        "9223372036854775807 + 1",                         // past the integers: a real
    };
    for (const char* expression : cases) {
        SCOPED_TRACE(expression);
        // The same expression is assigned to Target by code and printed by the summary's text over
        // one record; both outputs must match and must not be empty.
        const QString code = QStringLiteral("procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\n"
                                            "begin\n  Target.Text := %1;\nend;\nbegin\nend.")
                                 .arg(QLatin1String(expression));
        MemoryData data = rows(1);
        const RenderRun r = run(listReport(code, "OnBeforePrint=\"MasterData1OnBeforePrint\"", {}, {},
                                           QStringLiteral("[%1]").arg(QLatin1String(expression))),
                                data);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.warnings.list().empty()) << scriptWarnings(r.warnings).toStdString();
        const QStringList text = textsOf(r.pages, "Total");
        ASSERT_EQ(text.size(), 1);
        EXPECT_FALSE(text.front().isEmpty());
        EXPECT_EQ(textsOf(r.pages, "Target"), text);
    }
}

} // namespace
