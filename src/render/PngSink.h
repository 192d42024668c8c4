#pragma once

#include "PageSink.h"

#include <QStringList>

namespace render {

// Writes each page as a PNG image at a chosen resolution. A one-page report goes to the
// path given; longer ones to the path with the page number before the extension
// (out.png -> out-1.png, out-2.png, ...). Pages wait in temporary files until every page has
// been made; only then are the files replaced, each all or nothing (AtomicFile).
class PngSink : public PageSink {
public:
    PngSink(QString path, int dpi);
    ~PngSink() override;

    bool addPage(PreparedPage&& page) override;
    bool finish() override;
    QString errorString() const override { return m_error; }
    // The files written by finish(), and what the saves had to say.
    const QStringList& files() const { return m_files; }
    const QStringList& saveWarnings() const { return m_saveWarnings; }

    static QString pagePath(const QString& path, int page, int pageCount);

private:
    QString m_path;
    int m_dpi;
    QStringList m_temporary;
    QStringList m_files;
    QStringList m_saveWarnings;
    QString m_error;
};

} // namespace render
