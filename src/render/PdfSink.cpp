/*
 * Writes a run of prepared pages into a PDF through a QPdfWriter on the caller's device. begin
 * makes the writer; the first addPage sets that page's layout and then starts the painter on the
 * writer, and each later page sets its layout and then calls newPage, so pages may differ in size.
 * Each page is painted in page pixels under a scale, with no paper fill. finish ends the painter,
 * starting one first when no page came.
 */
#include "PdfSink.h"

#include "PagePainter.h"
#include "report/Length.h"

#include <QPageLayout>
#include <QPageSize>

namespace render {

namespace {

constexpr int kResolution = 1200;

// Zero margins put the page's pixel origin at the sheet's corner, and ExactMatch keeps the size
// from being snapped to a standard paper size.
QPageLayout layoutFor(const PreparedPage& page) {
    // Page pixels are 96 per inch; PDF points 72.
    const QSizeF points(report::Length::fromPixels(page.paperSize.width()).points(),
                        report::Length::fromPixels(page.paperSize.height()).points());
    return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

PdfSink::PdfSink(QIODevice* device) : m_device(device) {}

// A sink dropped without finish() still ends an active painter.
PdfSink::~PdfSink() {
    if (m_painter && m_painter->isActive()) m_painter->end();
}

bool PdfSink::begin(const DocumentInfo& info) {
    m_writer = std::make_unique<QPdfWriter>(m_device);
    m_writer->setResolution(kResolution);
    m_writer->setTitle(info.title);
    m_writer->setCreator(QStringLiteral("Orlinde 2.0"));
    m_pages = 0;
    return true;
}

bool PdfSink::setPage(const PreparedPage& page) {
    // Called before the painter begins or before newPage, so the page that starts next gets this
    // size.
    if (!m_writer->setPageLayout(layoutFor(page))) {
        m_error = QStringLiteral("the page size is not possible in PDF");
        return false;
    }
    return true;
}

bool PdfSink::addPage(PreparedPage&& page) {
    // Without begin() the writer is made with an empty DocumentInfo, so the PDF gets no title.
    if (!m_writer) begin({});
    if (m_pages == 0) {
        if (!setPage(page)) return false;
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get())) {
            m_error = QStringLiteral("cannot write the PDF");
            return false;
        }
    } else {
        if (!setPage(page)) return false;
        if (!m_writer->newPage()) {
            m_error = QStringLiteral("cannot add a page to the PDF");
            return false;
        }
    }
    ++m_pages;
    m_painter->save();
    // Maps 96 page pixels per inch onto the writer's kResolution dots; save and restore keep the
    // scale from piling up across pages.
    m_painter->scale(report::Length::scaleTo(kResolution), report::Length::scaleTo(kResolution));
    PaintPageOptions options;
    options.paperBackground = false;
    paintPreparedPage(*m_painter, page, options);
    m_painter->restore();
    return true;
}

bool PdfSink::finish() {
    if (!m_writer) begin({});
    // Beginning and ending a painter with no drawing still gives the writer its one blank page to
    // close.
    if (m_pages == 0) {
        // A report without pages still makes a valid (empty) document.
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get())) {
            m_error = QStringLiteral("cannot write the PDF");
            return false;
        }
    }
    if (m_painter && m_painter->isActive() && !m_painter->end()) {
        m_error = QStringLiteral("cannot finish the PDF");
        return false;
    }
    return true;
}

} // namespace render
