#pragma once

#include "PageSink.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace render {

// Writes each page as a PNG image at a chosen resolution. A one-page report goes to the
// path given; longer ones to the path with the page number before the extension
// (out.png -> out-1.png, out-2.png, ...). Pages wait in one temporary file without a name
// in the target's folder (it disappears with the process, however it ends) until every page
// has been made; only then are the files replaced, each all or nothing (AtomicFile).
class PngSink : public PageSink {
public:
    PngSink(QString path, int dpi);
    ~PngSink() override;
    PngSink(const PngSink&) = delete;
    PngSink& operator=(const PngSink&) = delete;

    bool addPage(PreparedPage&& page) override;
    bool finish() override;
    QString errorString() const override { return m_error; }
    // The files written by finish(), and what the saves had to say.
    const QStringList& files() const { return m_files; }
    const QStringList& saveWarnings() const { return m_saveWarnings; }

    static QString pagePath(const QString& path, int page, int pageCount);
    // Named page temporaries ".orlinde-render-XXXXXX.png" that earlier versions, killed while
    // rendering, left in folder: those of this user older than a minute. Returns how many.
    static int removeStaleTemporaries(const QString& folder);

private:
    bool openSpool();

    QString m_path;
    int m_dpi;
    int m_spool = -1;
    qint64 m_spoolSize = 0;
    std::vector<std::pair<qint64, qint64>> m_pages; // offset and size in the spool
    QStringList m_files;
    QStringList m_saveWarnings;
    QString m_error;
};

} // namespace render
