// Every template loads, or ends in one clear error, and an unchanged save writes it back byte
// for byte: over our fixtures always, over the real corpus when its folder is there.
#include "../support/ReportBytes.h"
#include "../support/TestFiles.h"
#include "report/Report.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

struct Verdicts {
    int loaded = 0;
    QStringList refused;
};

Verdicts loadAndSaveEach(const QStringList& files) {
    Verdicts v;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray original = testfiles::readAll(path);
        TfrxReport report;
        if (!reportbytes::load(report, original)) {
            // Refused: one error that says the file is not a report we can read.
            v.refused << QFileInfo(path).fileName();
            EXPECT_EQ(report.Errors().size(), 1) << report.Errors().join(u'\n').toStdString();
            EXPECT_TRUE(report.Errors().value(0).startsWith(u"Invalid report file:"))
                << report.Errors().value(0).toStdString();
            continue;
        }
        ++v.loaded;
        // Files before 4.0 have no data page: the model gets one that is not written back.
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
    return v;
}

} // namespace

TEST(ReportFixtures, EveryFileLoadsAndAnUnchangedSaveIsByteIdentical) {
    const QStringList files = testfiles::fixtureFiles();
    ASSERT_FALSE(files.isEmpty());
    const Verdicts v = loadAndSaveEach(files);
    // Only the two reports glued into one file are refused.
    EXPECT_EQ(v.refused, QStringList{QStringLiteral("glued.fr3")});
    EXPECT_EQ(v.loaded, files.size() - 1);
}

TEST(ReportCorpus, EveryFileLoadsOrEndsInOneClearErrorAndAnUnchangedSaveIsByteIdentical) {
    ORLINDE_REQUIRE_CORPUS();
    const QStringList files = testfiles::corpusFiles();
    const Verdicts v = loadAndSaveEach(files);
    for (const QString& name : v.refused)
        std::cout << "refused: " << name.toStdString() << "\n";
    EXPECT_GT(v.loaded, 0);
}

// The data-set lists that propdata.py decoded from every root PropData of the corpus.
TEST(ReportCorpus, DataSetListsMatchTheDecodedPropData) {
    ORLINDE_REQUIRE_CORPUS();
    const QString reference = testfiles::corpusDir() + QStringLiteral("/../propdata_decoded.txt");
    if (!QFileInfo::exists(reference))
        GTEST_SKIP() << "no decoded PropData beside the corpus at " << reference.toStdString();
    const QList<QByteArray> lines = testfiles::readAll(reference).split('\n');
    QString file;
    int compared = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("=====") && i + 1 < lines.size() && lines[i + 1].endsWith(".fr3")) {
            file = QString::fromUtf8(lines[i + 1]);
            continue;
        }
        const qsizetype at = lines[i].indexOf("=> data-set list: [");
        if (at < 0) continue;
        const QByteArray list = lines[i].mid(at + 19);
        if (list.contains("not UTF-8")) continue; // shown there in another code page
        QStringList expected;
        for (const QByteArray& part : list.split('\''))
            if (!part.isEmpty() && part != "]" && part != ", ") expected << QString::fromUtf8(part);
        if (list.startsWith("]")) expected.clear();
        SCOPED_TRACE(file.toStdString());
        TfrxReport report;
        if (!reportbytes::load(report, testfiles::readAll(testfiles::corpusDir() + u'/' + file)))
            continue; // refused files are the test above's business
        QStringList names;
        for (const TfrxDataSetItem& item : report.DataSets())
            names << item.DataSetName();
        EXPECT_EQ(names, expected);
        ++compared;
    }
    EXPECT_GT(compared, 0);
}
