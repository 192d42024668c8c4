#pragma once

#include "PageSink.h"

#include <QStringList>

namespace render {

// Writes each page as a PNG image at a chosen resolution. A one-page report goes to the
// path given; longer ones to the path with the page number before the extension
// (out.png -> out-1.png, out-2.png, ...). Files are written under temporary names and
// renamed into place only when every page succeeded, replacing what was there.
class PngSink : public PageSink {
public:
    PngSink(QString path, int dpi);
    ~PngSink() override;

    bool addPage(PreparedPage&& page) override;
    bool finish() override;
    QString errorString() const override { return m_error; }
    // The files written by finish().
    const QStringList& files() const { return m_files; }

    static QString pagePath(const QString& path, int page, int pageCount);

private:
    QString m_path;
    int m_dpi;
    QStringList m_temporary;
    QStringList m_files;
    QString m_error;
};

} // namespace render
