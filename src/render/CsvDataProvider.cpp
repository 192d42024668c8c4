/*
 * Serves the CSV files in a folder as tables. CsvDataProvider maps a table name to a file, first
 * through the given name-to-file map and then by a .csv file of that name, both matched
 * case-insensitively. open passes the path through the optional check and starts a CsvCursor on
 * it. The cursor reads the file in 64 KiB chunks decoded as UTF-8 and takes the first record as
 * its field names. Each next() parses one more record, with quoted fields and doubled quotes.
 * Fields longer than kMaxFieldLength are cut, and each cut adds a warning that the caller collects
 * with takeWarnings.
 */
#include "CsvDataProvider.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <limits>
#include <utility>

namespace render {

namespace {

// Reads records one at a time; neither the file nor a whole huge field is ever held.
class CsvCursor : public DataCursor {
public:
    CsvCursor(const QString& path, QString table) : m_path(path), m_table(std::move(table)) {}

    // Must succeed before next() is called; the header is read with no field limit, so every named
    // column is kept.
    bool start(QString* error) {
        if (!RegularFile::open(m_file, m_path, error)) return false;
        std::optional<QStringList> header = readRecord(std::numeric_limits<qsizetype>::max());
        // m_error is set only for an unterminated quote; otherwise the file is empty and the
        // message says there is no header row.
        if (!header) {
            *error = QStringLiteral("%1: %2").arg(
                m_path, m_error.isEmpty() ? QStringLiteral("the file has no header row") : m_error);
            return false;
        }
        m_fields = *header;
        // A byte order mark left at the start of the first name is dropped.
        if (!m_fields.isEmpty() && m_fields.first().startsWith(QChar(0xFEFF))) m_fields.first().remove(0, 1);
        // Each cut header name gets a warning that gives its column number counted from 1.
        for (const qsizetype index : std::as_const(m_cut)) {
            const QString where =
                QStringLiteral("the header of the table %1, column %2").arg(m_table).arg(index + 1);
            m_warnings.append({WarningCause::DataError, {}, where, cutMessage(where)});
        }
        return true;
    }

    QStringList fieldNames() const override { return m_fields; }
    bool next() override {
        // Only the columns the header names are kept.
        std::optional<QStringList> r = readRecord(m_fields.size());
        // A blank line is no record.
        while (r && m_blank)
            r = readRecord(m_fields.size());
        if (!r) return false;
        m_record = std::move(*r);
        // Record numbers count only the records returned, starting at 1.
        ++m_recordNumber;
        for (const qsizetype index : std::as_const(m_cut)) {
            const QString where = QStringLiteral("the table %1, record %2, field %3")
                                      .arg(m_table)
                                      .arg(m_recordNumber)
                                      .arg(m_fields.value(index));
            m_warnings.append({WarningCause::DataError, {}, where, cutMessage(where)});
        }
        return true;
    }
    QVariant value(int index) const override {
        // A record with fewer fields than the header reads the missing ones as null.
        return index >= 0 && index < m_record.size() ? QVariant(m_record.at(index)) : QVariant();
    }
    QString errorString() const override { return m_error; }
    // The warnings are handed over once and the list is left empty.
    QList<RenderWarning> takeWarnings() override { return std::exchange(m_warnings, {}); }

private:
    static QString cutMessage(const QString& where) {
        return QStringLiteral("%1 is longer than %2 characters; the rest is left out")
            .arg(where)
            .arg(CsvDataProvider::kMaxFieldLength);
    }

    // Returns false only when the file yields no more bytes. A chunk that decodes to no
    // characters, such as one ending inside a multibyte sequence that the stateful decoder holds
    // back, is followed by another read.
    bool fill() {
        if (m_pos < m_buffer.size()) return true;
        const QByteArray bytes = m_file.read(64 * 1024);
        if (bytes.isEmpty()) return false;
        m_buffer = m_decoder.decode(bytes);
        m_pos = 0;
        return !m_buffer.isEmpty() || fill();
    }

    // One record, its first `keep` fields kept (the rest read past), each cut at
    // kMaxFieldLength characters; m_cut lists the fields that were.
    std::optional<QStringList> readRecord(qsizetype keep) {
        // m_cut is cleared first, so the warnings that follow name only this record's fields.
        m_cut.clear();
        if (!fill()) return std::nullopt;
        QStringList fields;
        QString field;
        qsizetype index = 0;
        bool quoted = false, wasQuoted = false, cut = false, empty = true;
        // Any text marks the field non-empty even past `keep`, which blank-line detection relies
        // on. If the field has kMaxFieldLength-3 characters and 10 more arrive, 3 are kept and cut
        // is set.
        auto add = [&](QStringView text) {
            if (text.isEmpty()) return;
            empty = false;
            if (index >= keep) return;
            const qsizetype room = CsvDataProvider::kMaxFieldLength - field.size();
            if (text.size() > room) {
                field += text.first(room);
                cut = true;
            } else {
                field += text;
            }
        };
        // The characters up to the next one that may end the field, taken at once.
        auto addRun = [&](auto special) {
            // The run also stops at the end of the buffered chunk; the outer loop refills and
            // continues.
            const QStringView rest = QStringView(m_buffer).sliced(m_pos);
            qsizetype n = 0;
            while (n < rest.size() && !special(rest[n]))
                ++n;
            add(rest.first(n));
            m_pos += n;
        };
        auto endField = [&] {
            // m_blank is set again at every field, so after the last field it is true only for a
            // record of one empty field.
            m_blank = index == 0 && empty;
            if (index < keep) {
                if (cut) m_cut.append(index);
                fields << field;
            }
            field = QString();
            ++index;
            empty = true;
            cut = false;
        };
        for (;;) {
            // At end of file an open quote fails the read; otherwise a last line without a line
            // break is still a record.
            if (!fill()) {
                if (quoted) m_error = QStringLiteral("a quoted field does not end");
                endField();
                return quoted ? std::nullopt : std::optional<QStringList>(fields);
            }
            if (quoted) {
                addRun([](QChar c) { return c == u'"'; });
                if (!fill()) continue;
            } else if (!empty) {
                addRun([](QChar c) { return c == u',' || c == u'\n' || c == u'\r'; });
                if (!fill()) continue;
            }
            const QChar c = m_buffer.at(m_pos++);
            if (quoted) {
                if (c == u'"') {
                    if (!fill()) {
                        quoted = false;
                        continue;
                    }
                    // A doubled quote inside quotes adds one quote and quoting goes on; any other
                    // character after a quote closes it. So "a""b" reads as a"b.
                    if (m_buffer.at(m_pos) == u'"') {
                        add(u"\"");
                        ++m_pos;
                    } else {
                        quoted = false;
                    }
                } else {
                    add(QStringView(&c, 1));
                }
                continue;
            }
            // A quote opens quoting only at a field's start and only once per field, so in x"y the
            // quote is kept as text.
            if (c == u'"' && empty && !wasQuoted) {
                quoted = wasQuoted = true;
            } else if (c == u',') {
                endField();
                wasQuoted = false;
            } else if (c == u'\n') {
                endField();
                return fields;
            } else if (c == u'\r') {
                // A carriage return alone and CR LF each end a record once.
                if (fill() && m_buffer.at(m_pos) == u'\n') ++m_pos;
                endField();
                return fields;
            } else {
                add(QStringView(&c, 1));
            }
        }
    }

    QString m_path, m_table;
    QFile m_file;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_buffer;
    qsizetype m_pos = 0;
    QStringList m_fields, m_record;
    QString m_error;
    qsizetype m_recordNumber = 0;
    bool m_blank = false; // the record read was an empty line
    QList<qsizetype> m_cut;
    QList<RenderWarning> m_warnings;
};

} // namespace

CsvDataProvider::CsvDataProvider(QString folder, QHash<QString, QString> files, PathCheck check)
    : m_folder(std::move(folder)), m_check(std::move(check)) {
    // Keys are case-folded here so that fileFor's case-folded lookup matches in any case.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        m_files.insert(it.key().toCaseFolded(), it.value());
}

// The explicit map wins; otherwise the table "orders" finds the file Orders.csv, compared without
// its 4-character extension.
QString CsvDataProvider::fileFor(const QString& table) const {
    if (auto it = m_files.constFind(table.toCaseFolded()); it != m_files.cend())
        return QDir(m_folder).filePath(*it);
    const QDir dir(m_folder);
    for (const QString& f : dir.entryList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")}, QDir::Files))
        if (f.chopped(4).compare(table, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return {};
}

// Folder files come first in name order, then the mapped names not already listed, in their
// case-folded form.
QStringList CsvDataProvider::tableNames() const {
    QStringList names;
    for (const QString& f : QDir(m_folder).entryList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")},
                                                     QDir::Files, QDir::Name))
        names << f.chopped(4);
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        if (!names.contains(it.key(), Qt::CaseInsensitive)) names << it.key();
    return names;
}

// CSV tables take no master record; each open reads its file from the beginning.
std::unique_ptr<DataCursor> CsvDataProvider::open(const QString& table, const MasterRecord*, QString* error) {
    QString path = fileFor(table);
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("no file %1.csv in %2").arg(table, m_folder);
        return nullptr;
    }
    // The check may refuse the path or return another path, which is the one opened.
    if (m_check) {
        const std::optional<QString> allowed = m_check(path, error);
        if (!allowed) return nullptr;
        path = *allowed;
    }
    auto cursor = std::make_unique<CsvCursor>(path, table);
    QString why;
    // The cursor's own error is copied out only when the caller gave a place for it.
    if (!cursor->start(&why)) {
        if (error) *error = why;
        return nullptr;
    }
    return cursor;
}

} // namespace render
