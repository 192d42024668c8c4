// Interim entry point: runs the data module headless until the designer window lands.
#include "DesignerDM.h"
#include "DesignerPlatform.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
class ConsolePlatform : public IDesignerPlatform {
public:
    void DesignReport(TfrxReport* Report) override {
        std::printf("Orlinde: report with %d page(s)\n", Report->PagesCount());
    }
    void Terminate() override { QCoreApplication::exit(0); }
    int ScreenCursor() const override { return crDefault; }
    void SetScreenCursor(int) override {}
    void ShowException(const QString& Message) override { std::fprintf(stderr, "%s\n", qPrintable(Message)); }
    void ShowMessage(const QString& Text) override { std::printf("%s\n", qPrintable(Text)); }
    void ShowTablesEditor(TDesignerTables*, TComponent*) override {}
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orlinde"));
    ConsolePlatform platform;
    TDesignerDM dm(&platform, QCoreApplication::arguments().mid(1));
    dm.DataModuleCreate();
    return 0;
}
