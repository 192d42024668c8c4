// Templates whose fonts name no code page: the code page comes from the bytes, and each value
// is read whole, as UTF-8 or in the code page.
#include "../support/ReportBytes.h"
#include "../support/TestFiles.h"
#include "report/Report.h"
#include "report/ReportHooks.h"
#include "report/View.h"
#include "text/CodePage.h"
#include "text/CodePageGuess.h"

#include <iostream>
#include <map>

#include <gtest/gtest.h>

namespace {

QByteArray reportWith(const QByteArray& memoAttributes) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.5\">\n"
           "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
           "  <TfrxReportPage Name=\"Page1\">\n" +
           memoAttributes + "  </TfrxReportPage>\n</TfrxReport>\n";
}

QByteArray memo(const char* name, const QByteArray& text, const QByteArray& extra = {}) {
    return QByteArray("    <TfrxMemoView Name=\"") + name +
           "\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\"" + extra + " Text=\"" + text + "\"/>\n";
}

TEST(CodePageDetection, TextInACodePageNoFontNamesIsReadInTheOneItsBytesSpell) {
    struct Case {
        const char* label;
        int codePage;
        QStringList texts;
    } cases[] = {
        {"Cyrillic form",
         1251,
         {QString::fromUtf8("Счёт на оплату покупателю"), QString::fromUtf8("Итого к оплате по договору"),
          QString::fromUtf8("Руководитель предприятия")}},
        {"Persian invoice",
         1256,
         {QString::fromUtf8("فاکتور فروش کالا و خدمات"), QString::fromUtf8("نام مشتري گرامي"),
          QString::fromUtf8("با تشکر از خريد شما چاپ شد")}},
        {"Chinese statement",
         936,
         {QString::fromUtf8("销售发票客户名称"), QString::fromUtf8("数量单价金额合计"),
          QString::fromUtf8("日期备注销售发票客户名称")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray memos;
        for (qsizetype i = 0; i < c.texts.size(); ++i)
            memos += memo(QByteArray("M" + QByteArray::number(i)).constData(),
                          text::encodeCodePage(c.texts.at(i), c.codePage));
        const QByteArray file = reportWith(memos);
        TfrxReport report;
        ASSERT_TRUE(reportbytes::load(report, file));
        EXPECT_EQ(report.AnsiCodePage(), c.codePage);
        for (qsizetype i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(report.FindObject(QStringLiteral("M%1").arg(i))->Prop(u"Text"), c.texts.at(i));
        // Unchanged, written back byte for byte.
        EXPECT_EQ(reportbytes::save(report), file);
    }
}

// A newer file keeps its memos in UTF-8 and a few other strings (a cross-tab's field names)
// in the code page of the machine it was saved on: too few bytes for the guess, but the
// memos tell which script the author writes.
TEST(CodePageDetection, AFewCodePageBytesAreReadInTheScriptOfTheFilesUtf8Text) {
    struct Case {
        const char* label;
        int codePage;
        QString memoText, fieldNames;
        int expected;
    } cases[] = {
        {"Cyrillic", 1251, QString::fromUtf8("Архивная справка, Общий итог по услугам"),
         QString::fromUtf8("Период\nОплата"), 1251},
        {"Greek", 1253, QString::fromUtf8("Τιμολόγιο πώλησης, Σύνολο"), QString::fromUtf8("Ποσό"), 1253},
        // Latin text with accents says nothing: the setting holds.
        {"Latin", 1250, QString::fromUtf8("Račun za isporučene usluge"), QString::fromUtf8("Šifra"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray file = reportWith(
            memo("Title", c.memoText.toUtf8()) +
            "    <TfrxDBCrossView Name=\"Cross\" Left=\"0\" Top=\"30\" Width=\"100\" Height=\"20\" "
            "RowFields.Text=\"" +
            text::encodeCodePage(c.fieldNames, c.codePage).replace("\n", "&#13;&#10;") + "\"/>\n");
        TfrxReport report;
        ASSERT_TRUE(reportbytes::load(report, file));
        if (c.expected) {
            EXPECT_EQ(report.AnsiCodePage(), c.expected);
            EXPECT_EQ(report.FindObject(QStringLiteral("Cross"))->Prop(u"RowFields.Text"),
                      QString(c.fieldNames).replace(u'\n', QStringLiteral("\r\n")));
        } else {
            EXPECT_EQ(report.AnsiCodePage(), frxAnsiCodePage());
        }
        EXPECT_EQ(reportbytes::save(report), file);
    }
}

TEST(CodePageDetection, ChineseAndJapaneseFontCharsetsNameTheirDoubleByteCodePages) {
    // GB2312_CHARSET and SHIFTJIS_CHARSET; one short value each, too little for a guess.
    const QByteArray file = reportWith(memo("Zh", "\xD6\xD0\xCE\xC4", " Font.Charset=\"134\"") +
                                       memo("Ja", "\x93\xFA\x96\x7B", " Font.Charset=\"128\""));
    TfrxReport report;
    ASSERT_TRUE(reportbytes::load(report, file));
    EXPECT_EQ(report.FindObject(QStringLiteral("Zh"))->Prop(u"Text"), QString::fromUtf8("中文"));
    EXPECT_EQ(report.FindObject(QStringLiteral("Ja"))->Prop(u"Text"), QString::fromUtf8("日本"));
    EXPECT_EQ(reportbytes::save(report), file);
    // A changed value is saved so that it reads back the same.
    report.FindObject(QStringLiteral("Zh"))->SetProp(QStringLiteral("Text"), QString::fromUtf8("中文 1"));
    TfrxReport again;
    ASSERT_TRUE(reportbytes::load(again, reportbytes::save(report)));
    EXPECT_EQ(again.FindObject(QStringLiteral("Zh"))->Prop(u"Text"), QString::fromUtf8("中文 1"));
    EXPECT_EQ(again.FindObject(QStringLiteral("Ja"))->Prop(u"Text"), QString::fromUtf8("日本"));
}

TEST(CodePageDetection, AValueThatIsNotWhollyUtf8IsWhollyInTheCodePage) {
    // Windows-1256 "چاپ" is 8D C7 81, and C7 81 alone is valid UTF-8 (U+01C1).
    const QByteArray file = reportWith(memo("Print", "\x8D\xC7\x81 1", " Font.Charset=\"178\"") +
                                       memo("Utf8", "\xC7\x81", " Font.Charset=\"178\""));
    TfrxReport report;
    ASSERT_TRUE(reportbytes::load(report, file));
    EXPECT_EQ(report.FindObject(QStringLiteral("Print"))->Prop(u"Text"), QString::fromUtf8("چاپ 1"));
    // Wholly valid UTF-8: read as UTF-8.
    EXPECT_EQ(report.FindObject(QStringLiteral("Utf8"))->Prop(u"Text"), QString(QChar(0x01C1)));
    EXPECT_EQ(reportbytes::save(report), file);
}

// Templates of our own, one per code page: each .fr3 is its UTF-8 twin put through iconv
// (make-fixtures.sh). The template must read as its twin does, in the code page named.
TEST(CodePageDetection, EachCodePagesTemplateReadsAsItsUtf8Twin) {
    struct Case {
        const char* name;
        int codePage; // the guess; 0: the setting stands, which reads these bytes the same
    } cases[] = {
        {"russian_1251", 1251},
        // Latin "i" typed among Cyrillic letters, as Ukrainian forms do.
        {"ukrainian_1251", 1251},
        {"russian_short_1251", 1251},
        // "چاپ" alone is 8D C7 81, and C7 81 alone would be UTF-8.
        {"persian_1256", 1256},
        {"arabic_1256", 1256},
        // Every byte pair of Chinese text is a pair of Arabic letters in Windows-1256 too.
        {"chinese_gbk", 936},
        {"chinese_short_gbk", 936},
        {"japanese_sjis", 932},
        {"chinese_big5", 950},
        {"korean_uhc", 949},
        {"greek_1253", 1253},
        {"hebrew_1255", 1255},
        {"thai_874", 874},
        {"vietnamese_1258", 1258},
        {"turkish_1254", 1254},
        {"lithuanian_1257", 1257},
        {"czech_1250", 1250},
        {"croatian_1250", 0},
        {"portuguese_1252", 1252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = testfiles::fixture(QStringLiteral("codepage/") + QLatin1StringView(c.name));
        const QByteArray file = testfiles::readAll(base + QStringLiteral(".fr3"));
        TfrxReport report, twin;
        ASSERT_TRUE(reportbytes::load(report, file));
        ASSERT_TRUE(reportbytes::load(twin, testfiles::readAll(base + QStringLiteral(".utf8"))));
        EXPECT_EQ(report.AnsiCodePage(), c.codePage ? c.codePage : frxAnsiCodePage());
        int memos = 0;
        twin.Root()->ForEachDescendant([&](const TfrxComponent* o) {
            if (!dynamic_cast<const TfrxMemoView*>(o)) return true;
            ++memos;
            const TfrxComponent* read = report.FindObject(o->Name());
            EXPECT_TRUE(read &&
                        read->Prop(u"Text").normalized(QString::NormalizationForm_C) == o->Prop(u"Text"))
                << o->Name().toStdString() << ": "
                << (read ? read->Prop(u"Text").toStdString() : std::string("missing"));
            return true;
        });
        EXPECT_GT(memos, 0);
        EXPECT_EQ(reportbytes::save(report), file);
    }
}

// Whether text read from code-page bytes reads as a writer of it would have typed it: its
// letters beyond ASCII in one script, no unmapped bytes, and in a Latin script only some
// letters of a word accented (Cyrillic read as Windows-1250 comes out all accents).
bool ReadsAsOneScript(const QString& text) {
    std::map<int, int> scripts;
    int ascii = 0, other = 0, bad = 0;
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter || (c.unicode() >= 0x80 && c.unicode() < 0xA0)) ++bad;
        if (!c.isLetter()) continue;
        if (c.unicode() < 0x80) {
            ++ascii;
            continue;
        }
        ++other;
        ++scripts[c.script()];
    }
    if (other == 0) return bad == 0;
    int most = 0, mostScript = 0;
    for (const auto& [script, n] : scripts)
        if (n > most) {
            most = n;
            mostScript = script;
        }
    if (bad * 100 > other || most * 10 < other * 9) return false;
    return mostScript != QChar::Script_Latin || other * 10 <= (ascii + other) * 4;
}

// Over the real templates whose text is in a code page no font names: how many the guess
// reads right, judged by the script of what it reads, against reading them all as the
// default code page.
TEST(CodePageDetection, RealTemplatesWithoutACodePageReadAsTheirScript) {
    ORLINDE_REQUIRE_CORPUS();
    int withCodePageText = 0, named = 0, guessedRight = 0, defaultRight = 0;
    std::map<int, int> byCodePage;
    QStringList wrong;
    for (const QString& path : testfiles::corpusFiles()) {
        TfrxReport report;
        try {
            report.LoadFromFile(path);
        } catch (...) {
            continue;
        }
        bool fontNamesOne = false;
        QList<const TfrxComponent*> all{report.Root()};
        report.Root()->ForEachDescendant([&](const TfrxComponent* o) {
            all << o;
            return true;
        });
        QString read, asDefault;
        for (const TfrxComponent* o : all) {
            fontNamesOne = fontNamesOne || o->CharsetCodePage() != 0;
            for (const TfrxAttribute& a : o->Attributes())
                if (!a.Modified && !text::isValidUtf8(a.Raw)) {
                    read += o->Prop(QString::fromLatin1(a.Name)) + u'\n';
                    asDefault += text::decodeCodePage(a.Raw, text::kDefaultAnsiCodePage) + u'\n';
                }
        }
        if (read.isEmpty()) continue;
        if (fontNamesOne) {
            ++named;
            continue;
        }
        ++withCodePageText;
        ++byCodePage[report.AnsiCodePage()];
        const bool right = ReadsAsOneScript(read);
        guessedRight += right;
        defaultRight += ReadsAsOneScript(asDefault);
        if (!right) wrong << QFileInfo(path).fileName() + u' ' + QString::number(report.AnsiCodePage());
    }
    std::cout << "templates with code-page text: " << withCodePageText + named
              << ", a font names the code page in " << named << "; of the other " << withCodePageText
              << ": read right " << guessedRight << ", as the default code page alone " << defaultRight
              << "\n  code pages taken:";
    for (const auto& [cp, n] : byCodePage)
        std::cout << ' ' << cp << " x" << n;
    std::cout << "\n  not right: " << wrong.join(QStringLiteral(", ")).toStdString() << std::endl;
    if (withCodePageText == 0)
        GTEST_SKIP() << "no template of the corpus has code-page text that no font names";
    // Measured: 23 of 23 right, against 4 read as the default code page alone.
    EXPECT_GE(guessedRight * 100, withCodePageText * 89);
    EXPECT_GE(guessedRight, defaultRight);
}

} // namespace
