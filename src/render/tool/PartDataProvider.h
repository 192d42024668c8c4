#pragma once

#include "render/DataProvider.h"

namespace rendertool {

// The data of one part of a split report: the split table, where the report reads it at the
// top, holds only the part's records; everything else (detail tables, other tables) comes
// from the source as it is.
class PartDataProvider : public render::DataProvider {
public:
    PartDataProvider(render::DataProvider& source, QString table, QStringList fields,
                     std::vector<QVariantList> rows);

    QStringList tableNames() const override { return m_source.tableNames(); }
    std::unique_ptr<render::DataCursor> open(const QString& table, const render::MasterRecord* master,
                                             QString* error) override;

private:
    render::DataProvider& m_source;
    QString m_table;
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
};

} // namespace rendertool
