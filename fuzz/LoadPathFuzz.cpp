// The designer's whole load path on arbitrary bytes: the load hook empties the registry and
// scans (temporary copy, definition memo, text passes), then the real load reads the report.
// Also checks that the text passes' `."` prefilter finds exactly what a plain find-all finds.
#include "app/DesignerDM.h"
#include "app/DesignerPlatform.h"
#include "scan/CodePage.h"
#include "scan/ReportText.h"
#include "scan/ScanPatterns.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class NoDesktop : public IDesignerPlatform {
public:
    void DesignReport(TfrxReport*) override {}
    void Terminate() override {}
    int ScreenCursor() const override { return crDefault; }
    void SetScreenCursor(int) override {}
    void ShowException(const QString&) override {}
    void ShowMessage(const QString&) override {}
    void ShowTablesEditor(TDesignerTables*, TComponent*) override {}
};

using Matches = std::vector<std::pair<std::string, std::string>>;

void checkTextPasses(std::string_view bytes) {
    const TReportText text = TReportText::Decode(bytes);
    const std::string_view view = text.View();
    if (!IsValidUtf8(QByteArrayView(view.data(), static_cast<qsizetype>(view.size())))) __builtin_trap();
    Matches fast, plain;
    const auto& patterns = TScanPatterns::Instance();
    patterns.ForEachFieldReference(view,
                                   [&](std::string_view t, std::string_view f) { fast.emplace_back(t, f); });
    patterns.ForEachFieldReferencePlain(
        view, [&](std::string_view t, std::string_view f) { plain.emplace_back(t, f); });
    if (fast != plain) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static NoDesktop platform;
    static TDesignerDM* dm = [] {
        // No password prompt: encrypted input stops at "Invalid password" without deriving keys.
        frxPasswordPrompt() = nullptr;
        frxLoadErrorReporter() = nullptr;
        auto* module = new TDesignerDM(&platform, {});
        module->DataModuleCreate();
        return module;
    }();
    const std::string_view input(reinterpret_cast<const char*>(Data), Size);
    checkTextPasses(input);

    QByteArray bytes(input.data(), static_cast<qsizetype>(Size));
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    dm->Report->LoadFromStream(stream);
    if (dm->FScanningReport) __builtin_trap();
    // Whatever the registry holds is consistent: each table's two halves list the same fields.
    for (const auto& e : dm->tables->Entries())
        if (e.Value->Fields().Keys() != e.Key->Fields()) __builtin_trap();
    return 0;
}
