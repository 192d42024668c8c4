// Feeds arbitrary bytes to the CSV reader as a table's file: every record must come out or
// the read must end with an error, never a crash or a loop.
#include "render/CsvDataProvider.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size > 1 << 20) return 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.csv"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size));
    }
    render::CsvDataProvider provider(dir.path());
    QString error;
    std::unique_ptr<render::DataCursor> cursor = provider.open(QStringLiteral("T"), nullptr, &error);
    if (!cursor) return 0;
    const qsizetype fields = cursor->fieldNames().size();
    // A record holds at least one byte of the file, so there are no more records than bytes.
    for (size_t records = 0; cursor->next(); ++records) {
        if (records > Size) __builtin_trap();
        for (qsizetype i = 0; i < fields + 1; ++i)
            (void)cursor->value(static_cast<int>(i));
    }
    (void)cursor->errorString();
    return 0;
}
