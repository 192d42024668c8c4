// Runs a one-memo report whose report variables come from the input: the first line is the
// memo's text, every further line "name=expression" a variable. Variables may refer to each
// other in any way (chains, cycles, doubling); every input must render or fail with an error,
// never crash, hang or run out of memory.
#include "render/CollectingSink.h"
#include "render/ReportEngine.h"
#include "report/Report.h"

#include <QBuffer>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

namespace {

QString attribute(QString s) {
    s.replace(u'&', QStringLiteral("&#38;")).replace(u'"', QStringLiteral("&#34;"));
    s.replace(u'<', QStringLiteral("&#60;")).replace(u'>', QStringLiteral("&#62;"));
    s.replace(u'\r', QStringLiteral("&#13;")).replace(u'\n', QStringLiteral("&#10;"));
    return s;
}

class NoData : public render::DataProvider {
public:
    QStringList tableNames() const override { return {}; }
    std::unique_ptr<render::DataCursor> open(const QString& table, const render::MasterRecord*,
                                             QString* error) override {
        *error = QStringLiteral("no table %1").arg(table);
        return nullptr;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size > 8192) return 0;
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)).split(u'\n');
    QString variables;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype eq = lines.at(i).indexOf(u'=');
        if (eq <= 0) continue;
        variables += QStringLiteral("<item Name=\"%1\" Value=\"%2\"/>")
                         .arg(attribute(lines.at(i).left(eq)), attribute(lines.at(i).mid(eq + 1)));
    }
    const QString xml =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.2.1\">"
            "<Variables>%1</Variables><TfrxReportPage Name=\"Page1\"><TfrxReportTitle "
            "Name=\"Title\" Top=\"0\" Width=\"700\" Height=\"20\"><TfrxMemoView Name=\"M\" Width=\"700\" "
            "Height=\"20\" Text=\"%2\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>")
            .arg(variables, attribute(lines.value(0)));
    TfrxReport report;
    QBuffer in;
    in.setData(xml.toUtf8());
    in.open(QIODevice::ReadOnly);
    try {
        report.LoadFromStream(in);
    } catch (...) {
        return 0;
    }
    NoData data;
    render::RenderOptions options;
    options.timeLimitMs = 20000;
    render::ReportEngine engine(report, data, options);
    render::CollectingSink sink;
    (void)engine.run(sink);
    return 0;
}
