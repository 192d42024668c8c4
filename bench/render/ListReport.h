#pragma once

#include "render/DataProvider.h"

#include <QByteArray>

// The benchmark's list report: a title, a page header, a group over the customer with a
// footer summing the amounts, a data band of five texts, and a page footer with
// "Page [Page#] / [TotalPages#]"; and its data, made as it is read.
namespace renderbench {

QByteArray listReport();
// The same report with code: the data band's handler runs on every record, keeping a counter,
// choosing a text with IIF and hiding the amount of empty records.
QByteArray listReportWithCode();

// Orders with ID, CUSTOMER (a new one every 25 records), DATE, QTY and AMOUNT.
class GeneratedOrders : public render::DataProvider {
public:
    explicit GeneratedOrders(int records) : m_records(records) {}
    QStringList tableNames() const override;
    std::unique_ptr<render::DataCursor> open(const QString& table, const render::MasterRecord* master,
                                             QString* error) override;

private:
    int m_records;
};

} // namespace renderbench
