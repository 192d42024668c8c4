// Writes a generated template, for profiling the tools by hand:
//     orlinde-generate-report MEGABYTES PICTURE_SHARE OUTPUT [TABLES]
#include "ReportGenerator.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>

// Exit code 2 means bad usage or bad arguments, and 1 means a failed write; the size is given in
// mebibytes and the seed is fixed, so the same arguments always give the same file.
int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: orlinde-generate-report MEGABYTES PICTURE_SHARE OUTPUT [TABLES]\n");
        return 2;
    }
    const double megabytes = std::atof(argv[1]);
    const double pictureShare = std::atof(argv[2]);
    // std::atof and std::atoi return 0 for text that is not a number, so the check below rejects
    // such a size or table count.
    const int tables = argc == 5 ? std::atoi(argv[4]) : 12;
    QFile out(QFile::decodeName(argv[3]));
    if (megabytes <= 0 || pictureShare < 0 || pictureShare >= 1 || tables < 8 ||
        !out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "orlinde-generate-report: bad arguments or cannot write %s\n", argv[3]);
        return 2;
    }
    // The size becomes bytes by multiplying by 2^20, so MEGABYTES 1.5 asks for 1572864 bytes.
    const QByteArray bytes =
        GenerateReport(static_cast<std::int64_t>(megabytes * (1 << 20)), pictureShare, 2026, tables);
    return out.write(bytes) == bytes.size() && out.flush() ? 0 : 1;
}
