/*
 * Builds a deterministic Fast-Report-style XML document into one byte buffer. GenerateReport
 * writes the header itself: the root element with a hex PropData data-set list of the first eight
 * tables, and a data page with one named definition memo. It then has Writer append report pages
 * until the buffer reaches the target size. Writer keeps the output, a seeded random generator and
 * a running id counter. Every memo, picture, band and page-section name draws on that counter, and
 * every geometry and word choice draws on the generator, so any change in call order changes the
 * rest of the output.
 */
#include "ReportGenerator.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace {

// Order matters: GenerateReport always keeps at least the first eight entries and puts exactly
// those eight on the data-set list. The Racuni table that the page footer sums is therefore always
// present.
const QStringList kTables = {"Kupci",         "Racuni",    "Artikli",    "Stavke",
                             "Dobavljaci",    "Skladiste", "Poslovnice", "Zaposlenici",
                             "frxDBDataset1", "Narudzbe",  "Placanja",   "Gradovi"};
// field() draws from this list uniformly; several names hold non-ASCII letters, so the output
// contains multibyte UTF-8.
const QStringList kFields = {"Sifra",      "Naziv",        "Cijena", "Količina", "Iznos",    "Datum",
                             "Popust",     "PDV",          "Opis",   "Adresa",   "Grad",     "Poštanski broj",
                             "OIB",        "Telefon",      "Email",  "Napomena", "Ukupno",   "Valuta",
                             "Žiro račun", "Rok plaćanja", "JMBG",   "Ime",      "Prezime",  "Zvanje",
                             "Odjel",      "Plaća",        "Čvor",   "Stanje",   "Jedinica", "Kategorija"};
// words() draws its text from this list, including words with Croatian diacritics.
const QStringList kWords = {"Izvještaj", "o",        "poslovnicama", "i",        "zaposlenicima", "Ukupno",
                            "za",        "plaćanje", "Račun",        "broj",     "Datum",         "izdavanja",
                            "Kupac",     "Šifra",    "artikla",      "Količina", "Cijena",        "Iznos",
                            "Đurđevac",  "Čakovec",  "Žrtava",       "fašizma",  "trg",           "ulica",
                            "PDV",       "osnovica", "stranica"};

// Each byte becomes two uppercase hex characters, so a PropData value is twice as long as its
// binary form.
QByteArray hexOf(const QByteArray& bytes) {
    return bytes.toHex().toUpper();
}

// The root PropData: a list of lists, each holding one attribute text, as 4.x writes it.
QByteArray dataSetListPropData(const QStringList& tables) {
    QByteArray b;
    // The length is written as a single byte, so a string passed here must be under 256 bytes.
    auto shortString = [&](const QByteArray& s) {
        b.append(static_cast<char>(s.size()));
        b.append(s);
    };
    shortString("Datasets");
    b.append('\x01');
    // Each table adds the bytes 01 06, the length-prefixed attribute text and a 00. For Kupci the
    // text is 36 bytes, so the record is 40 bytes, or 80 hex characters.
    for (const QString& t : tables) {
        const QByteArray text = QStringLiteral(" DataSet=\"%1\" DataSetName=\"%1\"").arg(t).toUtf8();
        b.append('\x01');
        b.append('\x06');
        shortString(text);
        b.append('\x00');
    }
    // Ends the table list before the two empty named sections that follow.
    b.append('\x00');
    shortString("Variables");
    b.append("\x01\x00", 2);
    shortString("Style");
    b.append("\x01\x00", 2);
    return hexOf(b);
}

// Holds the output, the random generator and the id counter, which every method shares.
// GenerateReport reads and appends to out directly and uses its size to decide when to stop.
class Writer {
public:
    // Seeding QRandomGenerator with a fixed value makes the whole sequence of picks, and so the
    // document, repeat for the same seed.
    Writer(std::uint32_t seed, QStringList tables) : m_rng(seed), m_tables(std::move(tables)) {}

    QByteArray out;
    // One counter serves all kinds of names, so the Memo, Picture and band numbers are unique in
    // the document but not consecutive within one kind.
    int nextId = 1;

    // Returns a value in [0, n); every random choice in the writer goes through this method or
    // through the raw generate() in picture().
    int pick(int n) { return static_cast<int>(m_rng.bounded(n)); }
    // Picks from the full table list, including any Tablica names added beyond the twelve built-in
    // ones.
    const QString& table() { return m_tables.at(pick(static_cast<int>(m_tables.size()))); }
    const QString& field() { return kFields.at(pick(static_cast<int>(kFields.size()))); }
    // Joins n random words with single spaces; n of 0 gives an empty string.
    QString words(int n) {
        QStringList w;
        for (int i = 0; i < n; ++i)
            w << kWords.at(pick(static_cast<int>(kWords.size())));
        return w.join(QLatin1Char(' '));
    }
    // Quotes are already entity-escaped because the result goes straight into an XML attribute. A
    // result looks like [Kupci.&#34;OIB&#34;].
    QString ref(const QString& t) { return QStringLiteral("[%1.&#34;%2&#34;]").arg(t, field()); }
    // Makes three random draws on each call: Left is an integer plus 0.5 (for example 123.5), Top
    // is 0 to 89, and Width is 40 to 239.
    QString geometry() {
        return QStringLiteral("Left=\"%1\" Top=\"%2\" Width=\"%3\" Height=\"18.89765\"")
            .arg(pick(700) * 1.0 + 0.5)
            .arg(pick(90) * 1.0)
            .arg(40 + pick(200));
    }
    // Indents with spaces, writes the text as UTF-8 and ends the line with a newline.
    void line(int indent, const QString& s) {
        out.append(QByteArray(indent, ' '));
        out.append(s.toUtf8());
        out.append('\n');
    }

    // Text and extra are inserted without escaping, so callers pass text that is already
    // XML-escaped. An id is taken only when no name is given.
    void memo(int indent, const QString& text, const QString& extra = {}, const QString& name = {}) {
        line(indent,
             QStringLiteral("<TfrxMemoView Name=\"%1\" %2 Font.Charset=\"238\" Font.Color=\"0\" "
                            "Font.Height=\"-13\" Font.Name=\"Arial\" Font.Style=\"0\" ParentFont=\"False\"%3 "
                            "Text=\"%4\"/>")
                 .arg(name.isEmpty() ? QStringLiteral("Memo%1").arg(nextId++) : name)
                 .arg(geometry(), extra.isEmpty() ? QString() : QStringLiteral(" ") + extra, text));
    }

    // hexBytes counts hex characters, so the raw data is half of it; an odd count loses one
    // character. For example, 100000 gives 50000 random bytes.
    void picture(int indent, qint64 hexBytes) {
        QByteArray data(hexBytes / 2, Qt::Uninitialized);
        // Each 32-bit draw fills four bytes, low byte first; the inner bound handles a size that
        // is not a multiple of four.
        for (qsizetype i = 0; i < data.size(); i += 4) {
            const quint32 r = m_rng.generate();
            for (qsizetype k = 0; k < 4 && i + k < data.size(); ++k)
                data[i + k] = static_cast<char>(r >> (8 * k));
        }
        QByteArray prop;
        prop.append('\x04');
        prop.append("Data");
        prop.append('\x0A');
        // The 32-bit little-endian count covers the 8 bytes of the length-prefixed "TBitmap" plus
        // the data, so 50000 data bytes give 50008.
        const quint32 n = static_cast<quint32>(data.size() + 8);
        for (int k = 0; k < 4; ++k)
            prop.append(static_cast<char>(n >> (8 * k)));
        prop.append("\x07TBitmap", 8);
        prop.append(data);
        // The hex is appended as bytes after the QString formatting, so the large data never
        // passes through QString.
        out.append(QByteArray(indent, ' '));
        out.append(
            QStringLiteral("<TfrxPictureView Name=\"Picture%1\" %2 Center=\"True\" HightQuality=\"False\" "
                           "Transparent=\"False\" TransparentColor=\"16777215\" Picture.PropData=\"")
                .arg(nextId++)
                .arg(geometry())
                .toUtf8());
        out.append(hexOf(prop));
        out.append("\"/>\n");
    }

    // One report page with bands; roughly 10-20 KB.
    void page(int number, qint64 pictureBytes) {
        line(2, QStringLiteral("<TfrxReportPage Name=\"Page%1\" PaperWidth=\"210\" PaperHeight=\"297\" "
                               "PaperSize=\"9\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" "
                               "BottomMargin=\"10\" ColumnWidth=\"0\" ColumnPositions.Text=\"\" "
                               "HGuides.Text=\"\" VGuides.Text=\"\">")
                    .arg(number));
        line(4, QStringLiteral("<TfrxPageHeader Name=\"PageHeader%1\" Height=\"60\" Left=\"0\" Top=\"16\" "
                               "Width=\"718.1107\">")
                    .arg(nextId++));
        memo(6, words(6), QStringLiteral("HAlign=\"haCenter\""));
        memo(6, QStringLiteral("Stranica [Page#] od [TotalPages#]"));
        // With no picture bytes, no picture is written, and no id or random draw is used for it.
        if (pictureBytes > 0) picture(6, pictureBytes);
        line(4, QStringLiteral("</TfrxPageHeader>"));
        // Each band binds one random table, and its Top is 100, 140 or 180.
        for (int band = 0; band < 3; ++band) {
            const QString t = table();
            line(4, QStringLiteral(
                        "<TfrxMasterData Name=\"MasterData%1\" Height=\"22.67718\" Left=\"0\" "
                        "Top=\"%2\" Width=\"718.1107\" ColumnWidth=\"0\" ColumnGap=\"0\" DataSet=\"%3\" "
                        "DataSetName=\"%3\" RowCount=\"0\">")
                        .arg(nextId++)
                        .arg(100 + band * 40)
                        .arg(t));
            // Gives 8 to 17 memos per band.
            const int memos = 8 + pick(10);
            for (int m = 0; m < memos; ++m) {
                // Five memo kinds are equally likely: a bound field, a label with two references,
                // a formatted amount with a highlight condition, plain words, and a reference to a
                // possibly different table followed by an encoded CR LF.
                switch (pick(5)) {
                case 0:
                    memo(
                        6, ref(t),
                        QStringLiteral("DataField=\"%1\" DataSet=\"%2\" DataSetName=\"%2\"").arg(field(), t));
                    break;
                case 1:
                    memo(6, words(3) + QStringLiteral(": ") + ref(t) + QStringLiteral(" ") + ref(t));
                    break;
                case 2:
                    memo(6,
                         QStringLiteral("[FormatFloat(&#39;#,##0.00&#39;, &#60;%1.&#34;Iznos&#34;&#62;)] kn")
                             .arg(t),
                         QStringLiteral("DisplayFormat.FormatStr=\"%2.2n\" DisplayFormat.Kind=\"fkNumeric\" "
                                        "Highlight.Condition=\"&#60;%1.&#34;Popust&#34;&#62; &#62; 0\"")
                             .arg(t));
                    break;
                case 3:
                    memo(6, words(4 + pick(8)));
                    break;
                default:
                    memo(6, ref(table()) + QStringLiteral("&#13;&#10;") + words(2));
                    break;
                }
            }
            line(4, QStringLiteral("</TfrxMasterData>"));
        }
        line(4, QStringLiteral("<TfrxPageFooter Name=\"PageFooter%1\" Height=\"22\" Left=\"0\" Top=\"400\" "
                               "Width=\"718.1107\">")
                    .arg(nextId++));
        // The footer always sums Racuni, which every table list contains.
        memo(6, QStringLiteral("Ukupno: [SUM(&#60;Racuni.&#34;Iznos&#34;&#62;,MasterData1)] kn"));
        line(4, QStringLiteral("</TfrxPageFooter>"));
        line(2, QStringLiteral("</TfrxReportPage>"));
    }

private:
    QRandomGenerator m_rng;
    QStringList m_tables;
};

} // namespace

// A Tables value below 8 still gives the first eight built-in tables. With 200, the list is the
// twelve built-in names plus Tablica13 to Tablica200.
QByteArray GenerateReport(std::int64_t TargetBytes, double pictureShare, std::uint32_t Seed, int Tables) {
    QStringList tables = kTables.mid(0, std::max(8, Tables));
    for (int i = static_cast<int>(tables.size()); i < Tables; ++i)
        tables << QStringLiteral("Tablica%1").arg(i + 1);
    Writer w(Seed, tables);
    // Reserves an extra eighth because the page loop can pass the target by up to one page plus
    // the closing tag; a 10 MiB target reserves 11.25 MiB.
    w.out.reserve(TargetBytes + TargetBytes / 8);
    w.out.append("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n");
    const QStringList listed = kTables.mid(0, 8);
    w.line(0, QStringLiteral(
                  "<TfrxReport Version=\"4.15.6\" DotMatrixReport=\"False\" IniFile=\"\\Software\\Fast "
                  "Reports\" PreviewOptions.Buttons=\"4095\" PreviewOptions.Zoom=\"1\" "
                  "PrintOptions.Printer=\"Default\" PrintOptions.PrintOnSheet=\"0\" "
                  "ReportOptions.CreateDate=\"42048.0025299653\" ReportOptions.Description.Text=\"\" "
                  "ReportOptions.LastChange=\"45123.5511\" ScriptLanguage=\"PascalScript\" "
                  "ScriptText.Text=\"procedure MasterData1OnBeforePrint(Sender: TfrxComponent);&#13;&#10;"
                  "begin&#13;&#10;  if &#60;Racuni.&#34;Iznos&#34;&#62; &#62; 0 then Memo1.Visible := "
                  "True;&#13;&#10;end;&#13;&#10;&#13;&#10;begin&#13;&#10;&#13;&#10;end.\" PropData=\"%1\">")
                  .arg(QString::fromLatin1(dataSetListPropData(listed))));
    w.line(2, QStringLiteral(
                  "<TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\">"));
    // The memo is given its own name, so no id is taken for it, but geometry() still makes its
    // random draws.
    w.memo(4,
           QStringLiteral("Kupci.ExtraFields = Telefon;Email # kontakt&#13;&#10;Racuni.ExtraFields = "
                          "Rok pla\u0107anja;Napomena&#13;&#10;Skladiste.ExtraFields = Lokacija"),
           {}, QStringLiteral("definicija"));
    w.line(2, QStringLiteral("</TfrxDataPage>"));

    // Worked example: a 10485760-byte target with share 0.85 gives 1572864 text bytes, 8912896
    // picture bytes, 104 pages and 85700 hex characters of picture per page.
    const qint64 textBytes = static_cast<qint64>(TargetBytes * (1.0 - pictureShare));
    const qint64 pictureTotal = TargetBytes - textBytes;
    // Pages of about 15 KB of text each; the picture data is spread over them.
    const qint64 pages = std::max<qint64>(1, textBytes / 15000);
    const qint64 picturePerPage = pictureShare > 0 ? pictureTotal / pages : 0;
    // Keeps adding text-only pages after the planned ones while the output is more than 200 bytes
    // short of the target. It stops as soon as the output reaches the target.
    for (qint64 p = 0; p < pages || w.out.size() < TargetBytes - 200; ++p) {
        w.page(static_cast<int>(p + 1), p < pages ? picturePerPage : 0);
        if (w.out.size() >= TargetBytes) break;
    }
    w.line(0, QStringLiteral("</TfrxReport>"));
    return w.out;
}
