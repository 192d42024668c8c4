#include "../support/ReportBytes.h"
#include "report/Report.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <iostream>

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QStringList corpusFiles() {
    return QDir(QStringLiteral(ORLINDE_CORPUS_DIR))
        .entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
}

// The one file that is two reports glued together.
const QString kGluedFile = QStringLiteral("IgorKukhtin__DSD__Otchet_-_zayavki_Ostatki.fr3");

} // namespace

// No file needs a deliberate normalisation: the data page that templates before 4.0 lack
// is added for the model but not written while it stays empty and untouched.
TEST(ReportCorpus, EveryFileLoadsAndAnUnchangedSaveIsByteIdentical) {
    const QStringList files = corpusFiles();
    ASSERT_EQ(files.size(), 60);
    int loaded = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray original = readFile(QStringLiteral(ORLINDE_CORPUS_DIR "/") + name);
        TfrxReport report;
        const bool ok = reportbytes::load(report, original);
        if (name == kGluedFile) {
            EXPECT_FALSE(ok);
            ASSERT_EQ(report.Errors().size(), 1);
            std::cout << "glued file: " << report.Errors().front().toStdString() << "\n";
            EXPECT_TRUE(report.Errors().front().startsWith(u"Invalid report file:"))
                << report.Errors().front().toStdString();
            continue;
        }
        ASSERT_TRUE(ok) << report.Errors().join(u'\n').toStdString();
        ++loaded;
        EXPECT_GE(report.PagesCount(), 1);
        EXPECT_TRUE(dynamic_cast<TfrxDataPage*>(report.Pages(0)));
        const QByteArray saved = reportbytes::save(report);
        if (saved != original) {
            qsizetype i = 0;
            while (i < saved.size() && i < original.size() && saved[i] == original[i])
                ++i;
            ADD_FAILURE() << "first difference at byte " << i << ": saved '"
                          << saved.mid(std::max<qsizetype>(0, i - 60), 160).toStdString() << "' original '"
                          << original.mid(std::max<qsizetype>(0, i - 60), 160).toStdString() << "'";
        }
    }
    EXPECT_EQ(loaded, 59);
}

// The data-set lists that propdata.py decoded from every root PropData of the corpus.
TEST(ReportCorpus, DataSetListsMatchTheDecodedPropData) {
    const QByteArray decoded = readFile(QStringLiteral(ORLINDE_CORPUS_DIR "/../propdata_decoded.txt"));
    ASSERT_FALSE(decoded.isEmpty());
    const QList<QByteArray> lines = decoded.split('\n');
    QString file;
    int compared = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("=====") && i + 1 < lines.size() && lines[i + 1].endsWith(".fr3")) {
            file = QString::fromUtf8(lines[i + 1]);
            continue;
        }
        const qsizetype at = lines[i].indexOf("=> data-set list: [");
        if (at < 0 || file == kGluedFile) continue;
        const QByteArray list = lines[i].mid(at + 19);
        if (list.contains("not UTF-8")) continue; // shown there in another code page
        QStringList expected;
        for (const QByteArray& part : list.split('\''))
            if (!part.isEmpty() && part != "]" && part != ", ") expected << QString::fromUtf8(part);
        if (list.startsWith("]")) expected.clear();
        SCOPED_TRACE(file.toStdString());
        const QByteArray bytes = readFile(QStringLiteral(ORLINDE_CORPUS_DIR "/") + file);
        TfrxReport report;
        ASSERT_TRUE(reportbytes::load(report, bytes));
        QStringList names;
        for (const TfrxDataSetItem& item : report.DataSets())
            names << item.DataSetName();
        EXPECT_EQ(names, expected);
        ++compared;
    }
    EXPECT_GE(compared, 35);
}
