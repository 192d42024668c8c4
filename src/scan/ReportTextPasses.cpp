/*
 * Runs the data-set and field passes piece by piece over a report's bytes. Each piece is decoded
 * into one reused buffer and given to both patterns before the next piece is cut. Data-set names
 * are reported as they are found. Field pairs are collected and reported only after the last
 * piece, so every OnDataSet call comes before any OnField call.
 */
#include "ReportTextPasses.h"

#include "ReportText.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

void scan::ReportTextPasses::run(std::string_view Bytes, const scan::ScanPatterns::DataSetMatch& OnDataSet,
                                 const scan::ScanPatterns::FieldMatch& OnField, std::size_t PieceSize) {
    const scan::ScanPatterns& patterns = scan::ScanPatterns::instance();
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    // Holds the names already reported across all pieces and is looked up by string_view.
    std::unordered_set<std::string, scan::ScanPatterns::SeenHash, std::equal_to<>> dataSets;
    // Field matches wait until the data-set pass is through.
    scan::ScanPatterns::SeenFieldMatches seenFields;
    std::vector<std::pair<std::string, std::string>> fields;

    std::size_t pos = 0;
    while (pos < Bytes.size()) {
        // A PieceSize of 0 counts as 1, so pos always advances.
        std::size_t cut = std::min(Bytes.size(), pos + std::max<std::size_t>(PieceSize, 1));
        if (cut < Bytes.size()) {
            // The search starts at cut-1, so a piece that already ends in a line feed is cut
            // there. Otherwise it runs to the next line feed, or to the end. With PieceSize 4 and
            // "ab\ncd\nef", the first piece is "ab\ncd\n".
            const void* lf = std::memchr(Bytes.data() + cut - 1, '\n', Bytes.size() - cut + 1);
            cut =
                lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - Bytes.data()) + 1 : Bytes.size();
        }
        const std::string_view piece = Bytes.substr(pos, cut - pos);
        // The buffer only grows: it is replaced only when a piece needs more than the current
        // capacity.
        if (scan::ReportText::maxDecodedSize(piece.size()) > capacity) {
            capacity = scan::ReportText::maxDecodedSize(piece.size());
            buffer.reset(new char[capacity]);
        }
        const std::string_view text(buffer.get(), scan::ReportText::decodeTo(piece, buffer.get()));
        patterns.forEachDataSetName(text, [&](std::string_view name) {
            if (dataSets.find(name) != dataSets.end()) return;
            dataSets.emplace(name);
            OnDataSet(name);
        });
        patterns.forEachNewFieldReference(
            text, seenFields,
            [&](std::string_view table, std::string_view field) { fields.emplace_back(table, field); });
        pos = cut;
    }
    // Pairs go out in the order of their first occurrence.
    for (const auto& [table, field] : fields)
        OnField(table, field);
}
