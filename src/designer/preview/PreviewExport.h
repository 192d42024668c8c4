#pragma once

#include "render/PreparedPage.h"

#include <QString>
#include <vector>

class QPagedPaintDevice;

// Finished pages out of the preview: to PDF (text stays text; Title is the document's title),
// to PNG files (one per page), or to a printer. Each throws Exception with the reason.
namespace PreviewExport {
// Returns what the save warns of (see AtomicFile).
QStringList toPdf(const std::vector<render::PreparedPage>& pages, const QString& title,
                  const QString& fileName);
// Returns the files written (file.png, or file-1.png, file-2.png, ... for several pages).
QStringList toPng(const std::vector<render::PreparedPage>& pages, const QString& fileName, int dpi);
void print(const std::vector<render::PreparedPage>& pages, QPagedPaintDevice& device, int dotsPerInch);
} // namespace PreviewExport
