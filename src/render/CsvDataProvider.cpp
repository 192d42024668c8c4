#include "CsvDataProvider.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace render {

namespace {

// Reads records one at a time; the file is never held whole.
class CsvCursor : public DataCursor {
public:
    explicit CsvCursor(const QString& path) : m_path(path) {}

    bool start(QString* error) {
        if (!RegularFile::open(m_file, m_path, error)) return false;
        std::optional<QStringList> header = readRecord();
        if (!header) {
            *error = QStringLiteral("%1: %2").arg(
                m_path, m_error.isEmpty() ? QStringLiteral("the file has no header row") : m_error);
            return false;
        }
        m_fields = *header;
        if (!m_fields.isEmpty() && m_fields.first().startsWith(QChar(0xFEFF))) m_fields.first().remove(0, 1);
        return true;
    }

    QStringList fieldNames() const override { return m_fields; }
    bool next() override {
        std::optional<QStringList> r = readRecord();
        // A blank line is no record.
        while (r && r->size() == 1 && r->first().isEmpty())
            r = readRecord();
        if (!r) return false;
        m_record = std::move(*r);
        return true;
    }
    QVariant value(int index) const override {
        return index >= 0 && index < m_record.size() ? QVariant(m_record.at(index)) : QVariant();
    }
    QString errorString() const override { return m_error; }

private:
    bool fill() {
        if (m_pos < m_buffer.size()) return true;
        const QByteArray bytes = m_file.read(64 * 1024);
        if (bytes.isEmpty()) return false;
        m_buffer = m_decoder.decode(bytes);
        m_pos = 0;
        return !m_buffer.isEmpty() || fill();
    }

    std::optional<QStringList> readRecord() {
        if (!fill()) return std::nullopt;
        QStringList fields;
        QString field;
        bool quoted = false, wasQuoted = false;
        for (;;) {
            if (!fill()) {
                if (quoted) m_error = QStringLiteral("a quoted field does not end");
                fields << field;
                return quoted ? std::nullopt : std::optional<QStringList>(fields);
            }
            const QChar c = m_buffer.at(m_pos++);
            if (quoted) {
                if (c == u'"') {
                    if (!fill()) {
                        quoted = false;
                        continue;
                    }
                    if (m_buffer.at(m_pos) == u'"') {
                        field += u'"';
                        ++m_pos;
                    } else {
                        quoted = false;
                    }
                } else {
                    field += c;
                }
                continue;
            }
            if (c == u'"' && field.isEmpty() && !wasQuoted) {
                quoted = wasQuoted = true;
            } else if (c == u',') {
                fields << field;
                field.clear();
                wasQuoted = false;
            } else if (c == u'\n') {
                fields << field;
                return fields;
            } else if (c == u'\r') {
                if (fill() && m_buffer.at(m_pos) == u'\n') ++m_pos;
                fields << field;
                return fields;
            } else {
                field += c;
            }
        }
    }

    QString m_path;
    QFile m_file;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_buffer;
    qsizetype m_pos = 0;
    QStringList m_fields, m_record;
    QString m_error;
};

} // namespace

CsvDataProvider::CsvDataProvider(QString folder, QHash<QString, QString> files, PathCheck check)
    : m_folder(std::move(folder)), m_check(std::move(check)) {
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        m_files.insert(it.key().toCaseFolded(), it.value());
}

QString CsvDataProvider::fileFor(const QString& table) const {
    if (auto it = m_files.constFind(table.toCaseFolded()); it != m_files.cend())
        return QDir(m_folder).filePath(*it);
    const QDir dir(m_folder);
    for (const QString& f : dir.entryList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")}, QDir::Files))
        if (f.chopped(4).compare(table, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return {};
}

QStringList CsvDataProvider::tableNames() const {
    QStringList names;
    for (const QString& f : QDir(m_folder).entryList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")},
                                                     QDir::Files, QDir::Name))
        names << f.chopped(4);
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        if (!names.contains(it.key(), Qt::CaseInsensitive)) names << it.key();
    return names;
}

std::unique_ptr<DataCursor> CsvDataProvider::open(const QString& table, const MasterRecord*, QString* error) {
    QString path = fileFor(table);
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("no file %1.csv in %2").arg(table, m_folder);
        return nullptr;
    }
    if (m_check) {
        const std::optional<QString> allowed = m_check(path, error);
        if (!allowed) return nullptr;
        path = *allowed;
    }
    auto cursor = std::make_unique<CsvCursor>(path);
    QString why;
    if (!cursor->start(&why)) {
        if (error) *error = why;
        return nullptr;
    }
    return cursor;
}

} // namespace render
