/*
 * Takes a preview's finished pages out to a PDF file, to PNG files or to a paged device such as a
 * printer. The PDF and PNG paths both go through send, which feeds the pages in order to a
 * render::PageSink and turns any refused step into an Exception carrying the sink's errorString.
 * print paints each page itself with a QPainter, sizing the device's page to the sheet's paper
 * first.
 */
#include "PreviewExport.h"

#include "render/PagePainter.h"
#include "render/PdfSink.h"
#include "render/PngSink.h"
#include "report/AtomicFile.h"
#include "report/Exception.h"
#include "report/Length.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("PreviewExport", text);
}

// Each page is copied because addPage takes it by rvalue and the caller's vector must stay whole.
// The first false ends the loop and skips finish, so the error thrown is the one the sink has at
// that step; an empty list throws before begin.
void send(const std::vector<render::PreparedPage>& pages, render::PageSink& sink, const QString& title) {
    if (pages.empty()) throw Exception(tr("There are no pages to export"));
    bool ok = sink.begin(render::DocumentInfo{title, static_cast<int>(pages.size())});
    for (size_t i = 0; ok && i < pages.size(); ++i) {
        render::PreparedPage copy = pages[i];
        ok = sink.addPage(std::move(copy));
    }
    ok = ok && sink.finish();
    if (!ok) throw Exception(sink.errorString());
}

} // namespace

QStringList PreviewExport::toPdf(const std::vector<render::PreparedPage>& pages, const QString& title,
                                 const QString& fileName) {
    // The whole document first; the old file is replaced only when it is complete.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        render::PdfSink sink(&pdf);
        send(pages, sink, title);
    }
    // The sink is destroyed in the inner scope before the buffer's bytes are taken. If send
    // throws, AtomicFile is never reached and any existing file at fileName stays as it was.
    return AtomicFile::write(fileName, pdf.data());
}

QStringList PreviewExport::toPng(const std::vector<render::PreparedPage>& pages, const QString& fileName,
                                 int dpi) {
    render::PngSink sink(fileName, dpi);
    send(pages, sink, QString());
    return sink.files();
}

void PreviewExport::print(const std::vector<render::PreparedPage>& pages, QPagedPaintDevice& device,
                          int dotsPerInch) {
    if (pages.empty()) throw Exception(tr("There are no pages to print"));
    QPainter painter;
    for (size_t i = 0; i < pages.size(); ++i) {
        const render::PreparedPage& page = pages[i];
        const QSizeF mm(report::pixelsToMillimetres(page.paperSize.width()),
                        report::pixelsToMillimetres(page.paperSize.height()));
        // Every page gets its own paper size, set before begin for the first and before newPage
        // for the rest, so a report that mixes sizes prints each sheet at its own.
        device.setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        if (i == 0) {
            if (!painter.begin(&device)) throw Exception(tr("Cannot start printing"));
        } else if (!device.newPage()) {
            throw Exception(tr("Cannot start a new page"));
        }
        painter.save();
        // paperSize is in the report's pixels; the factor from Length::scaleTo maps them to the
        // device's dots. save and restore keep the scale from compounding from one page to the
        // next.
        painter.scale(report::Length::scaleTo(dotsPerInch), report::Length::scaleTo(dotsPerInch));
        render::paintPreparedPage(painter, page, render::PaintPageOptions{false});
        painter.restore();
    }
    // end tells whether the whole job went through, so a failure at the last step is still
    // reported.
    if (!painter.end()) throw Exception(tr("Printing failed"));
}
