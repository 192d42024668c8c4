#include "report/Report.h"

#include <QBuffer>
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
        QBuffer in;
        in.setData(original);
        in.open(QIODevice::ReadOnly);
        TfrxReport report;
        const bool ok = report.LoadFromStream(in);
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
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        report.SaveToStream(out);
        const QByteArray saved = out.data();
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
