// Feeds arbitrary bytes to the report reader: plain, compressed or encrypted input must end
// in a loaded report or an error in the list, and a loaded report must save.
#include "report/Report.h"
#include "report/ReportStorage.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // The report has no prompts: encrypted input stops at "No password given" without deriving keys.
    QByteArray bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TfrxReport report;
    if (report.LoadFromStream(in)) {
        for (int i = 0; i < report.PagesCount(); ++i)
            report.Pages(i)->FindObject(QStringLiteral("definicija"));
        for (const TfrxDataSetItem& item : report.DataSets())
            (void)item.DataSetName();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        report.SavePlainToStream(out);
        // What was read comes back as it was, short of what the reader drops on purpose
        // (comments, processing instructions) and clear passwords, which are hashed.
        const bool verbatim = !bytes.contains("<!--") && bytes.count("<?") <= 1 &&
                              !bytes.contains("assword") && !TfrxReportStorage::IsCompressed(bytes) &&
                              !TfrxReportStorage::IsEncrypted(bytes);
        if (verbatim && out.data() != bytes) __builtin_trap();

        // Every object changed: start tags are rebuilt from what was read, and must read back
        // to the same attributes. (A password would be asked for again.)
        if (bytes.contains("assword")) return 0;
        std::vector<TfrxComponent*> objects;
        report.Root()->ForEachDescendant([&](TfrxComponent* o) {
            objects.push_back(o);
            return objects.size() < 200;
        });
        using Values = std::vector<std::pair<QByteArray, QString>>;
        auto valuesOf = [](const TfrxComponent* o) {
            Values list;
            o->ForEachAttribute([&](const TfrxAttribute& a) {
                list.emplace_back(a.Name, o->Prop(QString::fromLatin1(a.Name)));
                return true;
            });
            return list;
        };
        std::vector<Values> before;
        for (TfrxComponent* o : objects) {
            o->SetProp(QStringLiteral("FuzzMark"), QStringLiteral("1"));
            before.push_back(valuesOf(o));
        }
        QBuffer changed;
        changed.open(QIODevice::WriteOnly);
        report.SavePlainToStream(changed);
        changed.close();
        changed.open(QIODevice::ReadOnly);
        TfrxReport again;
        if (!again.LoadFromStream(changed)) __builtin_trap();
        size_t at = 0;
        again.Root()->ForEachDescendant([&](TfrxComponent* o) {
            if (at >= before.size()) return false;
            if (valuesOf(o) != before[at++]) __builtin_trap();
            return true;
        });
    }
    return 0;
}
