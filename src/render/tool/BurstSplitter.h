#pragma once

#include "render/DataProvider.h"
#include "render/Expression.h"
#include "render/MemoText.h"

#include <QDateTime>
#include <memory>
#include <optional>
#include <vector>

namespace render {
struct ReportTemplate;
}

namespace rendertool {

// The records of one part of a split report: a run of records of the split table with the
// same value of the split expression.
struct BurstPart {
    int number = 0; // from 1
    QVariant key;
    QStringList fields;
    std::vector<QVariantList> rows;
    QString name;  // the name text with its expressions evaluated (values made safe)
    QString error; // why the name could not be made
};

// Reads the table a split expression refers to (<Customers."Id">) and cuts it where the
// value changes, as a group band does: each run of records is one report of its own.
// Only the records of the current part are held.
class BurstSplitter {
public:
    // Null with *error when the expression does not parse or names no single table.
    static std::unique_ptr<BurstSplitter> create(const QString& splitBy, const QString& nameText,
                                                 QString* error);

    const QString& table() const { return m_table; }
    // The table must be read by a top-level data band, so that each part prints whole.
    bool fitsReport(const render::ReportTemplate& report, QString* error) const;

    bool open(render::DataProvider& data, QString* error);
    // The next part, or nothing at the end or on a failure (errorString()).
    std::optional<BurstPart> next();
    const QString& errorString() const { return m_error; }

private:
    class RowContext;
    bool fetch(); // into m_pending
    std::optional<QVariant> evaluate(const render::ExprNode& node, const QVariantList& row, QString* error);

    render::Expression m_splitBy;
    render::MemoTemplate m_name;
    QString m_table;
    QDateTime m_now;
    std::unique_ptr<render::DataCursor> m_cursor;
    QStringList m_fields;
    std::optional<QVariantList> m_pending;
    std::optional<QVariant> m_pendingKey;
    int m_parts = 0;
    QString m_error;
};

} // namespace rendertool
