#pragma once

#include "report/PropData.h"

#include <QString>
#include <QStringList>
#include <QtEndian>

// Cross-tab objects as saved, for the engine's and the canvas's tests.
namespace rendertest {

// A stored cross-tab memo: size and look, as the grid document holds them.
inline QString crossMemo(double width, double height, const QString& text, const QString& extra = {}) {
    return QStringLiteral(
               "<TfrxMemoView Left=\"0\" Top=\"0\" Width=\"%1\" Height=\"%2\" AllowExpressions=\"False\" "
               "Frame.Typ=\"15\" GapX=\"3\" GapY=\"3\" %3 Text=\"%4\"/>")
        .arg(width)
        .arg(height)
        .arg(extra, text);
}

struct CrossGrid {
    QStringList cells, columnTotals, rows, rowTotals, corners, columns, cellHeaders;
    int function = 1; // sum
    QString rowSort = QStringLiteral("<item 0/>");
};

// A cross-tab element as saved: its memos in the PropData's XML document (with the
// number lists that no XML reader takes).
inline QString
crossView(const QString& cls, const QString& attributes, const CrossGrid& g,
          const QString& name = QStringLiteral("Cross1"),
          const QString& box = QStringLiteral("Left=\"0\" Top=\"0\" Width=\"300\" Height=\"60\"")) {
    auto list = [](const QString& tag, const QStringList& memos) {
        return QStringLiteral("<%1>%2</%1>").arg(tag, memos.join(QString()));
    };
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><cross>") + list("cellmemos", g.cells) +
        list("cellheadermemos", g.cellHeaders) + list("columnmemos", g.columns) +
        list("columntotalmemos", g.columnTotals) + list("cornermemos", g.corners) + list("rowmemos", g.rows) +
        list("rowtotalmemos", g.rowTotals) +
        QStringLiteral("<cellfunctions><item %1/></cellfunctions><columnsort><item 0/></columnsort>"
                       "<rowsort>%2</rowsort></cross>")
            .arg(g.function)
            .arg(g.rowSort);
    QByteArray stream("\x05Memos\x0a", 7);
    const QByteArray doc = xml.toUtf8();
    char length[4];
    qToLittleEndian<quint32>(static_cast<quint32>(doc.size()), length);
    stream += QByteArray(length, 4) + doc;
    return QStringLiteral("<%1 Name=\"%2\" %3 %4 PropData=\"%5\"/>")
        .arg(cls, name, box, attributes, QString::fromLatin1(TfrxPropData::ToHex(stream)));
}

} // namespace rendertest
