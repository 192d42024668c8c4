/*
 * Builds report templates as XML text, loads them into a TfrxReport, renders them through
 * ReportEngine against tables held in memory, and picks the output apart for assertions. memo and
 * band produce element strings, and makeReport wraps them into a whole document with one report
 * page per entry. run ties load, the engine and a CollectingSink together, and returns the pages,
 * warnings and error of one run. MemoryData serves tables by name, case-insensitively, and narrows
 * a related table to the rows of the current master record. textsOf, bandCount and warningCauses
 * flatten the rendered pages and warnings into plain values to compare.
 */
#pragma once

#include "render/CollectingSink.h"
#include "render/DataProvider.h"
#include "render/PageSink.h"
#include "render/ReportEngine.h"
#include "render/RowsCursor.h"
#include "report/Report.h"

#include <QBuffer>
#include <QStringList>
#include <map>
#include <memory>

// Small templates and in-memory data for the render engine's tests.
namespace rendertest {

// A memo view at (left, top) of size (width, height), text as written (quotes escaped here).
inline QString memo(const QString& name, double left, double top, double width, double height,
                    const QString& text, const QString& extra = {}) {
    // The ampersand is replaced first so the entities added below are not escaped again: "<" would
    // otherwise end up as "&#38;#60;".
    QString t = text;
    t.replace(u'&', QStringLiteral("&#38;"));
    t.replace(u'"', QStringLiteral("&#34;"));
    t.replace(u'<', QStringLiteral("&#60;"));
    t.replace(u'>', QStringLiteral("&#62;"));
    // A raw newline inside an XML attribute is read back as a space, so line breaks are written as
    // character references.
    t.replace(u'\n', QStringLiteral("&#13;&#10;"));
    // extra is inserted as written, as raw attributes, while only the text is escaped.
    return QStringLiteral(
               "<TfrxMemoView Name=\"%1\" Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"%5\" %6 Text=\"%7\"/>")
        .arg(name)
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height)
        .arg(extra, t);
}

// A band element with its objects.
inline QString band(const QString& cls, const QString& name, double top, double height,
                    const QString& attributes, const QStringList& objects = {}) {
    // Every band is 718 wide and starts at the left edge; attributes are inserted unescaped.
    QString s = QStringLiteral("<%1 Name=\"%2\" Left=\"0\" Top=\"%3\" Width=\"718\" Height=\"%4\" %5>")
                    .arg(cls, name)
                    .arg(top)
                    .arg(height)
                    .arg(attributes);
    for (const QString& o : objects)
        s += o;
    return s + QStringLiteral("</%1>").arg(cls);
}

// A template with one report page (A4, 10 mm margins unless pageAttributes say otherwise)
// per entry of pages.
inline QByteArray makeReport(const QStringList& pages, const QString& rootAttributes = {},
                             const QString& pageAttributes = {}) {
    QString s =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                       "<TfrxReport Version=\"6.2.1\" %1>\n"
                       "<TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n")
            .arg(rootAttributes);
    // Pages are named Page1, Page2 and so on in list order, which is what subreports name in their
    // Page attribute.
    for (int i = 0; i < pages.size(); ++i)
        s += QStringLiteral("<TfrxReportPage Name=\"Page%1\" PaperWidth=\"210\" PaperHeight=\"297\" "
                            "%2>%3</TfrxReportPage>\n")
                 .arg(i + 1)
                 .arg(pageAttributes, pages.at(i));
    s += QStringLiteral("</TfrxReport>\n");
    return s.toUtf8();
}

// The returned report is owned by the caller and must outlive any engine built on it.
inline std::unique_ptr<TfrxReport> load(const QByteArray& bytes) {
    auto r = std::make_unique<TfrxReport>();
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    r->LoadFromStream(in);
    return r;
}

// Tables held in memory; a detail table may keep only the rows whose key equals a master field.
class MemoryData : public render::DataProvider {
public:
    // A table with an empty key is never filtered; with a key, the key field of each row is
    // compared to masterField of the master record.
    struct Table {
        QStringList fields;
        std::vector<QVariantList> rows;
        QString key, masterField; // relation, when set
    };
    std::map<QString, Table> tables;

    // Replaces any table of the same name and clears its relation, so relate must be called after
    // add.
    void add(const QString& name, const QStringList& fields, std::vector<QVariantList> rows) {
        tables[name] = Table{fields, std::move(rows), {}, {}};
    }
    void relate(const QString& detail, const QString& key, const QString& masterField) {
        tables[detail].key = key;
        tables[detail].masterField = masterField;
    }
    // Counts successful opens, so a test can see how often a table was read, for example once per
    // master record.
    int opened = 0;

    QStringList tableNames() const override {
        QStringList n;
        for (const auto& [name, t] : tables)
            n << name;
        return n;
    }
    std::unique_ptr<render::DataCursor> open(const QString& table, const render::MasterRecord* master,
                                             QString* error) override {
        // The map is sorted, so if two names differ only in case, the first in sorted order is
        // served.
        for (const auto& [name, t] : tables) {
            if (name.compare(table, Qt::CaseInsensitive) != 0) continue;
            ++opened;
            std::vector<QVariantList> rows = t.rows;
            // Rows are copied, so the stored table is never narrowed. With key MID and master
            // field ID = 2, only rows whose MID is 2 remain. A master without that field leaves no
            // rows at all.
            if (master && !t.key.isEmpty()) {
                const std::optional<QVariant> want = master->value(t.masterField);
                const int k = static_cast<int>(t.fields.indexOf(t.key));
                std::erase_if(rows, [&](const QVariantList& r) { return !want || r.at(k) != *want; });
            }
            return std::make_unique<render::RowsCursor>(t.fields, std::move(rows));
        }
        *error = QStringLiteral("no table %1").arg(table);
        return nullptr;
    }
};

// The outcome of one render: success, the engine's error text, the collected pages and the
// warnings.
struct RenderRun {
    bool ok = false;
    QString error;
    std::vector<render::PreparedPage> pages;
    render::RenderWarnings warnings;
};

inline RenderRun run(const QByteArray& bytes, render::DataProvider& data,
                     render::RenderOptions options = {}) {
    // A fixed clock makes date expressions repeatable: Date + 3 prints 20 May 2024.
    if (!options.now.isValid()) options.now = QDateTime(QDate(2024, 5, 17), QTime(14, 30, 5));
    auto report = load(bytes);
    render::ReportEngine engine(*report, data, options);
    render::CollectingSink sink;
    RenderRun r;
    // The pages are taken from the sink only after the run has ended.
    r.ok = engine.run(sink);
    r.error = engine.errorString();
    r.pages = std::move(sink.pages);
    r.warnings = engine.warnings();
    return r;
}

// The texts of a page's items from the named object, top to bottom.
inline QStringList textsOf(const render::PreparedPage& page, const QString& object) {
    QStringList out;
    for (const render::PreparedItem& item : page.items)
        if (item.objectName == object)
            if (const auto* t = std::get_if<render::TextItem>(&item.content)) out << t->text;
    return out;
}

inline QStringList textsOf(const std::vector<render::PreparedPage>& pages, const QString& object) {
    QStringList out;
    for (const auto& p : pages)
        out << textsOf(p, object);
    return out;
}

inline int bandCount(const std::vector<render::PreparedPage>& pages, const QString& bandName) {
    int n = 0;
    for (const auto& p : pages)
        for (const auto& b : p.bands)
            n += b.bandName == bandName;
    return n;
}

inline QStringList warningCauses(const render::RenderWarnings& w) {
    QStringList out;
    for (const auto& x : w.list())
        out << render::RenderWarning::causeName(x.cause) + u':' + x.object;
    return out;
}

} // namespace rendertest
