// The bare pipeline the orlinde-scan process is measured against: read the file, parse it
// twice with pugixml (as the scan's temporary copy and the real load do), decode and repair
// it, and run both patterns as plain PCRE2-JIT find-alls.
#include "scan/ReportText.h"
#include "scan/ScanPatterns.h"

#include <cstdio>
#include <pugixml.hpp>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orlinde-scan-pipeline FILE\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "rb");
    if (!f) return 1;
    std::string bytes;
    char chunk[1 << 16];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.append(chunk, n);
    std::fclose(f);

    std::size_t found = 0;
    {
        pugi::xml_document copy;
        copy.load_buffer(bytes.data(), bytes.size());
        found += copy.first_child() ? 1 : 0;
    }
    {
        const scan::ReportText text = scan::ReportText::decode(bytes);
        const scan::ScanPatterns& patterns = scan::ScanPatterns::instance();
        patterns.forEachDataSetName(text.view(), [&](std::string_view) { ++found; });
        patterns.forEachFieldReferencePlain(text.view(),
                                            [&](std::string_view, std::string_view) { ++found; });
    }
    pugi::xml_document report;
    report.load_buffer(bytes.data(), bytes.size());
    std::printf("%zu\n", found + (report.first_child() ? 1 : 0));
    return 0;
}
