#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace scan {

// A report's saved bytes as the scanner's patterns read them: decoded tolerantly (valid UTF-8
// as UTF-8, every other byte as Windows-1250), repaired as FixReportText does, and held as
// UTF-8. One pass over the bytes; the result equals
// FixReportText(text::decodeTolerant(Bytes)).toUtf8() and is always valid UTF-8.
class ReportText {
public:
    static ReportText decode(std::string_view Bytes);
    // Decodes into Out, which must hold maxDecodedSize(Bytes.size()) bytes; returns the
    // length written. Text cut after a line feed decodes piece by piece to the same result.
    static std::size_t decodeTo(std::string_view Bytes, char* Out);
    static constexpr std::size_t maxDecodedSize(std::size_t ByteCount) { return ByteCount * 3 + 16; }

    ReportText() = default;
    std::string_view view() const { return {m_data.get(), m_size}; }

private:
    // Uninitialised storage: only the bytes written are touched.
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
};

} // namespace scan
