#include "../support/TestFiles.h"
#include "DesignerTestSupport.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/PageCanvas.h"
#include "report/Report.h"
#include "report/ReportHooks.h"

#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QTabBar>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Named elements below each page, counted straight from the file's tags without the report
// layer: page name -> count. Values never hold a raw '>' in these files.
QMap<QString, int> NamedObjectsPerPage(const QByteArray& Bytes) {
    QMap<QString, int> pages;
    QString page;
    int depth = 0;
    qsizetype pos = 0;
    while ((pos = Bytes.indexOf('<', pos)) >= 0) {
        const qsizetype end = Bytes.indexOf('>', pos);
        if (end < 0) break;
        const char next = pos + 1 < Bytes.size() ? Bytes[pos + 1] : '\0';
        if (next == '?' || next == '!') {
            pos = end + 1;
            continue;
        }
        if (next == '/') {
            if (depth-- == 2) page.clear();
            pos = end + 1;
            continue;
        }
        const QByteArray tag = Bytes.mid(pos, end - pos + 1);
        ++depth;
        const qsizetype nameAt = tag.indexOf(" Name=\"");
        QString name;
        if (nameAt >= 0) {
            const qsizetype from = nameAt + 7;
            name = QString::fromLatin1(tag.mid(from, tag.indexOf('"', from) - from));
        }
        const QByteArray element = tag.mid(1, tag.indexOf(' ') > 0 ? tag.indexOf(' ') - 1 : tag.size() - 2);
        if (depth == 2 && element != "Datasets" && element != "Variables" && element != "Styles") {
            page = name;
            pages[page];
        } else if (depth >= 3 && !page.isNull() && nameAt >= 0) {
            ++pages[page];
        }
        if (tag.endsWith("/>")) {
            if (depth-- == 2) page.clear();
        }
        pos = end + 1;
    }
    return pages;
}

// Opens each file in the window: every page draws every named object of the file, and the
// window refuses exactly the files the report layer cannot read. Returns the pages checked.
int openEachInTheWindow(const QStringList& files) {
    QStandardPaths::setTestModeEnabled(true);
    QStringList unreadable, refused;
    // Quietly (a report of its own asks nobody): the window's own load is the one that must
    // show the errors.
    for (const QString& path : files) {
        TfrxReport report;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !report.LoadFromStream(file)) unreadable << path;
    }
    int checkedPages = 0;
    ScriptedDialogs dialogs;
    RunDesigner({}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        ASSERT_NE(form.Canvas(), nullptr);
        for (const QString& path : files) {
            SCOPED_TRACE(path.toStdString());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QMap<QString, int> expected = NamedObjectsPerPage(file.readAll());
            ModalWatcher watcher;
            dialogs.loadErrors.clear();
            form.OpenReport(path);
            if (!watcher.seen().empty() || !dialogs.loadErrors.empty()) {
                refused << path;
                continue;
            }
            for (int i = 0; i < form.Report()->PagesCount(); ++i) {
                form.SetCurrentPage(i);
                const QString page = form.Report()->Pages(i)->Name();
                EXPECT_EQ(form.Canvas()->drawnObjectCount(), expected.value(page, 0))
                    << "page " << page.toStdString();
                ++checkedPages;
            }
        }
    });
    EXPECT_EQ(refused, unreadable);
    return checkedPages;
}

TEST(CorpusInTheWindow, EveryPageOfOurFixturesDrawsEveryObjectOfTheFile) {
    const QStringList files = testfiles::fixtureFiles();
    ASSERT_FALSE(files.isEmpty());
    EXPECT_GE(openEachInTheWindow(files), files.size());
}

TEST(CorpusInTheWindow, EveryPageDrawsEveryObjectOfTheFile) {
    ORLINDE_REQUIRE_CORPUS();
    EXPECT_GT(openEachInTheWindow(testfiles::corpusFiles()), 0);
}

} // namespace
