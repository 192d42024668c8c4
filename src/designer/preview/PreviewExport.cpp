#include "PreviewExport.h"

#include "render/PagePainter.h"
#include "render/PdfSink.h"
#include "render/PngSink.h"
#include "report/Exception.h"

#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("PreviewExport", text);
}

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

void PreviewExport::toPdf(const std::vector<render::PreparedPage>& pages, const QString& title,
                          const QString& fileName) {
    // Written beside the old file and renamed over it only when complete.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(tr("Cannot write %1: %2").arg(fileName, file.errorString()));
    {
        render::PdfSink sink(&file);
        send(pages, sink, title);
    }
    if (!file.commit()) throw Exception(tr("Cannot write %1: %2").arg(fileName, file.errorString()));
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
        const QSizeF mm = page.paperSize * 25.4 / 96.0;
        device.setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        if (i == 0) {
            if (!painter.begin(&device)) throw Exception(tr("Cannot start printing"));
        } else if (!device.newPage()) {
            throw Exception(tr("Cannot start a new page"));
        }
        painter.save();
        painter.scale(dotsPerInch / 96.0, dotsPerInch / 96.0);
        render::paintPreparedPage(painter, page, render::PaintPageOptions{false});
        painter.restore();
    }
    if (!painter.end()) throw Exception(tr("Printing failed"));
}
