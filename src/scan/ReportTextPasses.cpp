#include "ReportTextPasses.h"

#include "ReportText.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// A table and field pair, stored as "table\0field" (a table name never holds a NUL) and looked
// up without building that string.
struct FieldKey {
    std::string_view Table, Field;
};
FieldKey split(const std::string& stored) {
    const std::size_t zero = stored.find('\0');
    return {std::string_view(stored).substr(0, zero), std::string_view(stored).substr(zero + 1)};
}
struct FieldKeyHash {
    using is_transparent = void;
    std::size_t operator()(FieldKey k) const {
        const std::hash<std::string_view> h;
        return h(k.Table) * 31 + h(k.Field);
    }
    std::size_t operator()(const std::string& stored) const { return (*this)(split(stored)); }
};
struct FieldKeyEqual {
    using is_transparent = void;
    bool operator()(FieldKey a, FieldKey b) const { return a.Table == b.Table && a.Field == b.Field; }
    bool operator()(const std::string& a, FieldKey b) const { return (*this)(split(a), b); }
    bool operator()(FieldKey a, const std::string& b) const { return (*this)(a, split(b)); }
    bool operator()(const std::string& a, const std::string& b) const { return a == b; }
};
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

} // namespace

void TReportTextPasses::Run(std::string_view Bytes, const TScanPatterns::TDataSetMatch& OnDataSet,
                            const TScanPatterns::TFieldMatch& OnField, std::size_t PieceSize) {
    const TScanPatterns& patterns = TScanPatterns::Instance();
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    std::unordered_set<std::string, NameHash, std::equal_to<>> dataSets;
    // Field matches wait until the data-set pass is through; set elements keep their address.
    std::unordered_set<std::string, FieldKeyHash, FieldKeyEqual> fieldKeys;
    std::vector<const std::string*> fields;

    std::size_t pos = 0;
    while (pos < Bytes.size()) {
        std::size_t cut = std::min(Bytes.size(), pos + std::max<std::size_t>(PieceSize, 1));
        if (cut < Bytes.size()) {
            const void* lf = std::memchr(Bytes.data() + cut - 1, '\n', Bytes.size() - cut + 1);
            cut =
                lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - Bytes.data()) + 1 : Bytes.size();
        }
        const std::string_view piece = Bytes.substr(pos, cut - pos);
        if (TReportText::MaxDecodedSize(piece.size()) > capacity) {
            capacity = TReportText::MaxDecodedSize(piece.size());
            buffer.reset(new char[capacity]);
        }
        const std::string_view text(buffer.get(), TReportText::DecodeTo(piece, buffer.get()));
        patterns.ForEachDataSetName(text, [&](std::string_view name) {
            if (dataSets.find(name) != dataSets.end()) return;
            dataSets.emplace(name);
            OnDataSet(name);
        });
        patterns.ForEachFieldReference(text, [&](std::string_view table, std::string_view field) {
            if (fieldKeys.find(FieldKey{table, field}) != fieldKeys.end()) return;
            std::string key;
            key.reserve(table.size() + 1 + field.size());
            key.append(table).push_back('\0');
            key.append(field);
            fields.push_back(&*fieldKeys.insert(std::move(key)).first);
        });
        pos = cut;
    }
    for (const std::string* key : fields) {
        const FieldKey k = split(*key);
        OnField(k.Table, k.Field);
    }
}
