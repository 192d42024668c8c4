#pragma once

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <vector>

// One small shop's invoices and their lines, written the same way to a CSV folder, an SQLite
// file and a PostgreSQL database, so that every provider is tried on the same data.
// Customers' names include quotes that would break a query that spliced them in.
namespace shopdata {

struct Invoice {
    int id;
    QString customer;
    QString city; // invoices come in runs of one city
    QDate issued;
};

struct Line {
    int invoiceId;
    QString item;
    double price; // whole cents
};

inline std::vector<Invoice> invoices() {
    const QStringList cities{"Zagreb", "Zagreb", "Zagreb", "Zagreb", "Zagreb", "Zagreb", "Zagreb",
                             "Split",  "Split",  "Split",  "Split",  "Split",  "Osijek", "Osijek",
                             "Osijek", "Osijek", "Osijek", "Osijek", "Osijek", "Osijek", "Rijeka"};
    const QStringList names{"O'Brien", "x' OR '1'='1", "Čačić d.o.o.", "Horvat, Ana",
                            "Kovač",   "\"Say hi\"",   "Babić"};
    std::vector<Invoice> out;
    for (int i = 0; i < cities.size(); ++i)
        out.push_back(
            {i + 1, names.at(i % names.size()), cities.at(i), QDate(2024, 1 + i % 12, 1 + (i * 7) % 28)});
    return out;
}

// Invoice 5 has no lines; the others up to four.
inline std::vector<Line> lines() {
    std::vector<Line> out;
    for (const Invoice& inv : invoices()) {
        const int count = inv.id == 5 ? 0 : 1 + (inv.id * 3) % 4;
        for (int n = 0; n < count; ++n)
            out.push_back({inv.id, QStringLiteral("item-%1").arg(QChar(u'a' + n)),
                           (inv.id * 137 + n * 59) % 5000 / 100.0});
    }
    return out;
}

inline QString csvField(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n')) return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// Invoices.csv and Lines.csv in Folder.
inline bool writeCsv(const QString& folder) {
    QDir().mkpath(folder);
    QFile inv(folder + "/Invoices.csv"), lin(folder + "/Lines.csv");
    if (!inv.open(QIODevice::WriteOnly) || !lin.open(QIODevice::WriteOnly)) return false;
    inv.write("ID,CUSTOMER,CITY,ISSUED\r\n");
    for (const Invoice& i : invoices())
        inv.write(QStringLiteral("%1,%2,%3,%4\r\n")
                      .arg(i.id)
                      .arg(csvField(i.customer), i.city, i.issued.toString(Qt::ISODate))
                      .toUtf8());
    lin.write("INVOICE_ID,ITEM,PRICE\r\n");
    for (const Line& l : lines())
        lin.write(
            QStringLiteral("%1,%2,%3\r\n").arg(l.invoiceId).arg(l.item).arg(l.price, 0, 'f', 2).toUtf8());
    return true;
}

// Creates the tables invoice and line through an open connection; values are bound.
inline QString writeSql(QSqlDatabase db, const QString& dateType, const QString& moneyType) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
                    "CREATE TABLE invoice (ID INTEGER, CUSTOMER VARCHAR(60), CITY VARCHAR(30), ISSUED %1)")
                    .arg(dateType)) ||
        !q.exec(QStringLiteral("CREATE TABLE line (INVOICE_ID INTEGER, ITEM VARCHAR(20), PRICE %1)")
                    .arg(moneyType)))
        return q.lastError().text();
    db.transaction();
    q.prepare("INSERT INTO invoice VALUES (?, ?, ?, ?)");
    for (const Invoice& i : invoices()) {
        q.addBindValue(i.id);
        q.addBindValue(i.customer);
        q.addBindValue(i.city);
        q.addBindValue(dateType == u"DATE" ? QVariant(i.issued) : QVariant(i.issued.toString(Qt::ISODate)));
        if (!q.exec()) return q.lastError().text();
    }
    q.prepare("INSERT INTO line VALUES (?, ?, ?)");
    for (const Line& l : lines()) {
        q.addBindValue(l.invoiceId);
        q.addBindValue(l.item);
        q.addBindValue(l.price);
        if (!q.exec()) return q.lastError().text();
    }
    db.commit();
    return {};
}

inline QString writeSqlite(const QString& file) {
    const QString name = QStringLiteral("shopdata-sqlite");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        error =
            db.open() ? writeSql(db, QStringLiteral("TEXT"), QStringLiteral("REAL")) : db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace shopdata
