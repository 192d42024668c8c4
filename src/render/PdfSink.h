#pragma once

#include "PageSink.h"

#include <QPainter>
#include <QPdfWriter>
#include <memory>

class QIODevice;

namespace render {

// Writes pages into a PDF document. Text stays text: searchable and selectable.
class PdfSink : public PageSink {
public:
    // device must be open for writing and outlive the sink.
    explicit PdfSink(QIODevice* device);
    ~PdfSink() override;

    bool begin(const DocumentInfo& info) override;
    bool addPage(PreparedPage&& page) override;
    bool finish() override;
    QString errorString() const override { return m_error; }

private:
    bool setPage(const PreparedPage& page);

    QIODevice* m_device;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    QString m_error;
    int m_pages = 0;
};

} // namespace render
