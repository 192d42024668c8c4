#include "text/CodePageGuess.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

TEST(CodePageGuess, DoubleByteCodePagesReadAndWriteThroughTheirConverters) {
    struct Case {
        int codePage;
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {936, QByteArray("\xD6\xD0\xCE\xC4 1"), "中文 1"},
        {932, QByteArray("\x93\xFA\x96\x7B"), "日本"},
        {950, QByteArray("\xA4\xA4\xA4\xE5"), "中文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_TRUE(text::isSupportedCodePage(c.codePage));
        EXPECT_EQ(text::decodeCodePage(c.bytes, c.codePage), u(c.text));
        // Never a byte at a time: a trail byte is no character of its own.
        EXPECT_EQ(text::decodeTolerant(c.bytes, c.codePage), u(c.text));
        bool fit = false;
        EXPECT_EQ(text::encodeCodePage(u(c.text), c.codePage, &fit), c.bytes);
        EXPECT_TRUE(fit);
    }
    bool fit = true;
    EXPECT_EQ(text::encodeCodePage(u("中ğ1"), 936, &fit), QByteArray("\xD6\xD0?1"));
    EXPECT_FALSE(fit);
}

TEST(CodePageGuess, EnoughTextNamesItsCodePageAndOneWordNamesNone) {
    const QString russian = u("Счёт на оплату покупателю за товары и услуги по договору поставки");
    const QString persian = u("فاکتور فروش کالا و خدمات به مشتري گرامي با تشکر از خريد شما چاپ شد");
    const QString chinese = u("销售发票客户名称数量单价金额合计日期备注销售发票客户名称数量单价金额合计");
    const QString japanese = u("請求書お客様名数量単価金額合計日付備考請求書お客様名数量単価金額合計");
    const QString croatian = u("Račun");
    struct Case {
        QString text;
        int codePage; // of the bytes
        int guessed;
    } cases[] = {
        {russian, 1251, 1251}, {persian, 1256, 1256}, {chinese, 936, 936},
        {japanese, 932, 932},  {croatian, 1250, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        bool fit = false;
        const QByteArray bytes = text::encodeCodePage(c.text, c.codePage, &fit);
        ASSERT_TRUE(fit);
        EXPECT_EQ(text::guessCodePage(bytes), c.guessed);
    }
    // GBK text is not taken for the Arabic code page, whose letters its bytes also spell.
    EXPECT_NE(text::guessCodePage(text::encodeCodePage(chinese, 936)), 1256);
    EXPECT_EQ(text::guessCodePage({}), 0);
}

TEST(CodePageGuess, ShortCyrillicAmongMarkupIsNotTakenForALatinCodePage) {
    // Labels of a Ukrainian form: a few words among field references and tags, which the
    // ICU's detector alone reads as Western European.
    const QString ukrainian =
        u("Розшифровка [opis]  [frxDBDataset1.\"OSN_SCH\"] \n(<i>[frxDBDataset1.\"OSN_TIT\"]</i>)\nза [dat]\n"
          "Лаб.\"Модел.проц.фін.менедж.\"ДонНУ. Заказ № 40010 від 29.03.2006 (U[id_user] [comp])");
    const QString german = u("Lieferschein für Bestellungen über Größe, Straße, Gebühren, Änderungen, "
                             "Übersicht, Prüfung, Bürgschaft, Grüße, Schlüssel, Käufer und Verkäufer");
    const QString croatian = u("Račun za isporučene usluge, žiro račun, šifra kupca, količina, "
                               "cijena, iznos, ukupno za platiti, hvala što ste odabrali naše usluge");
    const QString greek = u("Τιμολόγιο [T.\"Κωδικός\"] Ποσότητα Σύνολο Ημερομηνία Πελάτης");
    struct Case {
        QString text;
        int codePage;
        int guessed; // 0: any guess, or none, that reads the text right
    } cases[] = {
        {ukrainian, 1251, 1251},
        {german, 1252, 0},
        {croatian, 1250, 0},
        {greek, 1253, 1253},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(12).toStdString());
        bool fit = false;
        const QByteArray bytes = text::encodeCodePage(c.text, c.codePage, &fit);
        ASSERT_TRUE(fit);
        const int guessed = text::guessCodePage(bytes, text::kDefaultAnsiCodePage);
        if (c.guessed)
            EXPECT_EQ(guessed, c.guessed);
        else // never taken for another script: the guess, or the setting, reads it right
            EXPECT_EQ(text::decodeCodePage(bytes, guessed ? guessed : text::kDefaultAnsiCodePage), c.text)
                << guessed;
    }
}

// Short texts whose bytes spell plausible letters in another script too: each of these was
// once taken for the other, or left to the setting although it reads in one script alone.
TEST(CodePageGuess, ShortTextIsNotTakenForAnotherScriptThatItsBytesAlsoSpell) {
    struct Case {
        const char* text;
        int codePage;
        int guessed; // 0: too little to tell, the setting stands
    } cases[] = {
        {"данные за октябрь", 1251, 1251},                  // not Windows-1250 accents
        {"Налоговая накладная - СпецОдежда", 1251, 1251},   // capitalised parts run together
        {"Фактура\nСъставил\nСума за плащане", 1251, 1251}, // Bulgarian "ъ" is a vowel
        {"Διεύθυνση\nΑξία", 1253, 1253},                    // not Cyrillic with "Я" inside a word
        {"לכבוד\nחתימה\nכמות", 1255, 1255},                 // not Cyrillic "млбег", nor Greek
        {"检验报告\n备注", 936, 936},                       // not Thai letters under stacked marks
        {"条码号\n标本类型", 936, 936},                     // not Arabic letters of Windows-1256
        {"患者姓名：[Patient.\"Name\"]（男）\n检验科 医师签名：\n床号 备注：※\n鑫淼犇骉 测试", 936,
         936},                                                        // rare names
        {"با تشکر از خريد شما چاپ شد", 1256, 1256},                   // not GBK: its pairs do not hold
        {"Müşteri Adı\nİmza\nÖdeme Şekli\nGenel Toplam", 1254, 1254}, // not Romanian "ţ", "ý"
        {"Sąskaita faktūra\nPirkėjas\nPardavėjas\nIš viso", 1257, 1257},
        {"Relatório de compras\nEndereço\nDescrição\nObservações", 1252, 1252},
        // Hangul syllables are all common Chinese characters in GBK: no telling them apart.
        {"공급자\n합계", 949, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool fit = false;
        const QByteArray bytes = text::encodeCodePage(u(c.text), c.codePage, &fit);
        ASSERT_TRUE(fit);
        EXPECT_EQ(text::guessCodePage(bytes, text::kDefaultAnsiCodePage), c.guessed);
    }
}

// Readings that tie need a tie-break: the one the setting gives when it is among them.
TEST(CodePageGuess, ABestReadingThatTheSettingGivesTooKeepsTheSetting) {
    // Umlauts are the same bytes in Windows-1250 and 1252.
    const QByteArray bytes = text::encodeCodePage(u("Größe der Lieferung für Käufer"), 1252);
    EXPECT_EQ(text::guessCodePage(bytes, 1250), 1250);
    EXPECT_EQ(text::guessCodePage(bytes, 1252), 1252);
    // Nothing beyond ASCII: nothing to tell.
    EXPECT_EQ(text::guessCodePage("plain text", 1250), 0);
}

} // namespace
