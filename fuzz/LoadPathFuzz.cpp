// The designer's whole load path on arbitrary bytes: the load hook empties the registry and
// scans (temporary copy, definition memo, text passes), then the real load reads the report.
// Also checks that the text passes' `."` prefilter finds exactly what a plain find-all finds.
#include "app/DesignerDM.h"
#include "app/HeadlessDesignerPlatform.h"
#include "scan/ReportText.h"
#include "scan/ReportTextPasses.h"
#include "scan/ScanPatterns.h"
#include "text/CodePage.h"

#include <QBuffer>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Matches = std::vector<std::pair<std::string, std::string>>;

// The prefiltered passes must find what plain find-alls over the whole decoded text find, also
// when the bytes are decoded piece by piece.
void checkTextPasses(std::string_view bytes) {
    const scan::ReportText text = scan::ReportText::decode(bytes);
    const std::string_view view = text.view();
    if (!text::isValidUtf8(QByteArrayView(view.data(), static_cast<qsizetype>(view.size()))))
        __builtin_trap();
    const auto& patterns = scan::ScanPatterns::instance();
    Matches fast, plain;
    patterns.forEachFieldReference(view,
                                   [&](std::string_view t, std::string_view f) { fast.emplace_back(t, f); });
    patterns.forEachFieldReferencePlain(
        view, [&](std::string_view t, std::string_view f) { plain.emplace_back(t, f); });
    if (fast != plain) __builtin_trap();
    std::vector<std::string> names, namesPlain;
    patterns.forEachDataSetName(view, [&](std::string_view n) { names.emplace_back(n); });
    patterns.forEachDataSetNamePlain(view, [&](std::string_view n) { namesPlain.emplace_back(n); });
    if (names != namesPlain) __builtin_trap();

    // Piece by piece, repeats dropped: the first occurrences in order.
    std::vector<std::string> firstNames;
    for (const std::string& n : namesPlain)
        if (std::find(firstNames.begin(), firstNames.end(), n) == firstNames.end()) firstNames.push_back(n);
    Matches firstFields;
    for (const auto& m : plain)
        if (std::find(firstFields.begin(), firstFields.end(), m) == firstFields.end())
            firstFields.push_back(m);
    std::vector<std::string> pieceNames;
    Matches pieceFields;
    scan::ReportTextPasses::run(
        bytes, [&](std::string_view n) { pieceNames.emplace_back(n); },
        [&](std::string_view t, std::string_view f) { pieceFields.emplace_back(t, f); }, 7);
    if (pieceNames != firstNames || pieceFields != firstFields) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static app::HeadlessDesignerPlatform platform;
    static TDesignerDM* dm = [] {
        // No prompts: encrypted input stops at "No password given" without deriving keys.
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
        if (e.Value->Fields().keys() != e.Key->Fields()) __builtin_trap();
    return 0;
}
