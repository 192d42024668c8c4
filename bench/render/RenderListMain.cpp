// Renders the benchmark's list report over N generated records and throws the pages away:
// the engine's own memory, without a PDF writer's. For the peak-memory benchmark.
//     orlinde-render-list N
#include "ListReport.h"
#include "render/ReportEngine.h"
#include "report/Report.h"

#include <QBuffer>
#include <QGuiApplication>

namespace {

class DiscardingSink : public render::PageSink {
public:
    bool addPage(render::PreparedPage&&) override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000;
    TfrxReport report;
    QBuffer in;
    in.setData(renderbench::listReport());
    in.open(QIODevice::ReadOnly);
    if (!report.LoadFromStream(in)) return 1;
    renderbench::GeneratedOrders data(records);
    render::ReportEngine engine(report, data);
    DiscardingSink sink;
    return engine.run(sink) && engine.warnings().isEmpty() ? 0 : 1;
}
