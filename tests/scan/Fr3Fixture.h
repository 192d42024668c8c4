#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small .fr3 templates for scanner and load-path tests: a data-set list, a data page with
// the given objects, and report pages with the given content (one element per line).
struct Fr3Fixture {
    QStringList dataSets;    // the report's data-set list, by user name
    QString dataPageObjects; // elements inside the data page
    QStringList reportPages; // the inner elements of each report page
    QString rootAttributes;  // extra attributes of the root element

    QByteArray bytes() const {
        QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                                   "<TfrxReport Version=\"6.2.1\"%1>\n")
                        .arg(rootAttributes.isEmpty() ? QString() : QStringLiteral(" ") + rootAttributes);
        if (!dataSets.isEmpty()) {
            s += QStringLiteral("  <Datasets>\n");
            for (const QString& d : dataSets)
                s += QStringLiteral("    <item DataSet=\"%1\" DataSetName=\"%1\"/>\n").arg(d);
            s += QStringLiteral("  </Datasets>\n");
        }
        s += QStringLiteral(
            "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\">\n");
        s += dataPageObjects;
        s += QStringLiteral("  </TfrxDataPage>\n");
        for (int i = 0; i < reportPages.size(); ++i) {
            s += QStringLiteral("  <TfrxReportPage Name=\"Page%1\">\n").arg(i + 1);
            s += reportPages.at(i);
            s += QStringLiteral("  </TfrxReportPage>\n");
        }
        s += QStringLiteral("</TfrxReport>\n");
        return s.toUtf8();
    }
};

// A memo view element; Lines are joined as the format stores them.
inline QString Fr3Memo(const QString& Name, const QStringList& Lines, const QString& Extra = {}) {
    QString text = Lines.join(QStringLiteral("\r\n"));
    text.replace(QLatin1Char('&'), QStringLiteral("&#38;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&#34;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&#60;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&#62;"));
    text.replace(QLatin1Char('\r'), QStringLiteral("&#13;"));
    text.replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
    return QStringLiteral("    <TfrxMemoView Name=\"%1\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\"%2 "
                          "Text=\"%3\"/>\n")
        .arg(Name, Extra.isEmpty() ? QString() : QStringLiteral(" ") + Extra, text);
}
