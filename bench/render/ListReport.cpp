/*
 * Builds report templates for render benchmarks as XML text: a title, a page header, groups by
 * customer, a master data band over Orders, a group sum and a page footer with the total page
 * count. The template can be plain or can carry a PascalScript handler run before each master row.
 * GeneratedOrders serves the single table Orders through OrdersCursor, which stores no rows and
 * computes every value from the current row index. The report's field names, ID, CUSTOMER, DATE,
 * QTY and AMOUNT, are the ones that cursor exposes.
 */
#include "ListReport.h"

#include <QDate>

namespace renderbench {

namespace {

// The extra attributes and the text are filled in one arg call, so a "%2.2n" in a display format
// is not read as a placeholder. The text must already be XML-escaped.
QString memo(const char* name, int left, int width, const char* text, const char* extra = "") {
    return QStringLiteral(
               "<TfrxMemoView Name=\"%1\" Left=\"%2\" Top=\"0\" Width=\"%3\" Height=\"18\" %4 Text=\"%5\"/>")
        .arg(QLatin1String(name))
        .arg(left)
        .arg(width)
        .arg(QLatin1String(extra), QString::fromUtf8(text));
}

// Attributes and child objects are filled in a single call for the same reason: the children may
// contain "%2.2n".
QString band(const char* cls, const char* name, int top, const QString& attributes, const QString& objects) {
    return QStringLiteral("<%1 Name=\"%2\" Left=\"0\" Top=\"%3\" Width=\"718\" Height=\"20\" %4>%5</%1>")
        .arg(QLatin1String(cls), QLatin1String(name))
        .arg(top)
        .arg(attributes, objects);
}

// m_row starts at -1, so the first next() moves to row 0. With 3 records, next() returns true for
// rows 0, 1 and 2, then false.
class OrdersCursor : public render::DataCursor {
public:
    explicit OrdersCursor(int records) : m_records(records) {}
    QStringList fieldNames() const override {
        return {QStringLiteral("ID"), QStringLiteral("CUSTOMER"), QStringLiteral("DATE"),
                QStringLiteral("QTY"), QStringLiteral("AMOUNT")};
    }
    bool next() override { return ++m_row < m_records; }
    QVariant value(int index) const override {
        switch (index) {
        case 0:
            return m_row + 1;
        case 1:
            // The customer changes every 25 rows: row 24 is Customer 1 and row 25 is Customer 2.
            // This makes the group header break every 25 rows.
            return QStringLiteral("Customer %1").arg(m_row / 25 + 1);
        case 2:
            // Dates cycle through 365 days starting from the first day of 2024.
            return QDate(2024, 1, 1).addDays(m_row % 365);
        case 3:
            // Quantities range from 1 to 13.
            return (m_row * 7) % 13 + 1;
        default:
            // Rows 0, 1000, 2000 and so on give an amount of 0, which the script variant hides
            // because it requires an amount greater than 0.
            return (m_row % 1000) * 1.37;
        }
    }

private:
    int m_records;
    int m_row = -1;
};

} // namespace

namespace {

// The forward declaration lets the public functions below call the builder before its definition.
QByteArray listReportWith(const QString& rootAttributes, const QString& masterAttributes);

} // namespace

QByteArray listReport() {
    return listReportWith({}, {});
}

QByteArray listReportWithCode() {
    // Line breaks, angle brackets and quotes are written as XML character references because the
    // script goes into an attribute value. The handler counts rows and sets Amount.Visible from
    // the row's amount.
    const QString code =
        QStringLiteral("var Rows: Integer; Note: String;&#13;&#10;"
                       "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);&#13;&#10;"
                       "begin&#13;&#10;"
                       "  Inc(Rows);&#13;&#10;"
                       "  Note := IIF(Rows mod 2 = 0, 'even', 'odd');&#13;&#10;"
                       "  Amount.Visible := &#60;Orders.&#34;AMOUNT&#34;&#62; &#62; 0;&#13;&#10;"
                       "end;&#13;&#10;begin&#13;&#10;end.");
    // The handler name set on the master band must match the procedure declared in the script.
    return listReportWith(QStringLiteral("ScriptLanguage=\"PascalScript\" ScriptText.Text=\"%1\"").arg(code),
                          QStringLiteral("OnBeforePrint=\"MasterData1OnBeforePrint\""));
}

namespace {

// The page and the root attributes are filled in one arg call, so the page's "%2.2n" formats are
// left alone. With no root attributes, the root tag only gains a trailing space.
QByteArray listReportWith(const QString& rootAttributes, const QString& masterAttributes) {
    const char* money =
        "DisplayFormat.FormatStr=\"%2.2n\" DisplayFormat.Kind=\"fkNumeric\" HAlign=\"haRight\"";
    QString page =
        band("TfrxReportTitle", "ReportTitle1", 0, {}, memo("Title", 0, 400, "Orders by customer"));
    page += band("TfrxPageHeader", "PageHeader1", 30, {},
                 memo("H1", 0, 60, "ID") + memo("H2", 70, 200, "Customer") + memo("H3", 280, 100, "Date") +
                     memo("H4", 390, 60, "Qty") + memo("H5", 460, 120, "Amount"));
    page += band("TfrxGroupHeader", "GroupHeader1", 60, "Condition=\"Orders.&#34;CUSTOMER&#34;\"",
                 memo("G", 0, 400, "[Orders.&#34;CUSTOMER&#34;]"));
    page += band("TfrxMasterData", "MasterData1", 90, "DataSetName=\"Orders\" " + masterAttributes,
                 memo("Id", 0, 60, "[Orders.&#34;ID&#34;]") +
                     memo("Customer", 70, 200, "[Orders.&#34;CUSTOMER&#34;]") +
                     memo("Date", 280, 100, "[Orders.&#34;DATE&#34;]",
                          "DisplayFormat.FormatStr=\"dd.mm.yyyy\" DisplayFormat.Kind=\"fkDateTime\"") +
                     memo("Qty", 390, 60, "[Orders.&#34;QTY&#34;]") +
                     memo("Amount", 460, 120, "[Orders.&#34;AMOUNT&#34;]", money));
    page += band("TfrxGroupFooter", "GroupFooter1", 120, {},
                 memo("Sum", 460, 120, "[SUM(&#60;Orders.&#34;AMOUNT&#34;&#62;)]", money));
    page += band("TfrxPageFooter", "PageFooter1", 150, {},
                 memo("PageNo", 0, 300, "Page [Page#] / [TotalPages#]"));
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
               "<TfrxReport Version=\"6.2.1\" %2>\n"
               "<TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
               "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">%1</TfrxReportPage>\n"
               "</TfrxReport>\n")
        .arg(page, rootAttributes)
        .toUtf8();
}

} // namespace

QStringList GeneratedOrders::tableNames() const {
    return {QStringLiteral("Orders")};
}

// Table names are matched without regard to case, and the master record is ignored. Each call
// returns a new cursor positioned before row 0. For any other table, error is set, so it must be
// non-null, and nullptr is returned.
std::unique_ptr<render::DataCursor> GeneratedOrders::open(const QString& table, const render::MasterRecord*,
                                                          QString* error) {
    if (table.compare(u"Orders", Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("no table %1").arg(table);
        return nullptr;
    }
    return std::make_unique<OrdersCursor>(m_records);
}

} // namespace renderbench
