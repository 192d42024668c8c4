/*
 * Checks the file dialog that createReportFileDialog builds for opening and for saving reports.
 * For opening, it offers a single filter entry and lists only files with the given extension; for
 * saving, it offers one pattern and sets the default suffix. Both tests reach the dialog's widgets
 * by their object names.
 */
#include "designer/ReportFiles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(ReportFiles, OpenDialogOffersTheSingleReportEntryAndListsOnlyTemplates) {
    QTemporaryDir dir;
    // The .txt file and the .fr3.bak file are decoys that the filter must hide.
    for (const char* name : {"a.fr3", "b.txt", "c.fr3.bak"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    std::unique_ptr<QFileDialog> dialog(createReportFileDialog(nullptr, false, QStringLiteral("fr3")));
    dialog->setDirectory(dir.path());
    dialog->show();
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 1);
    // The open entry carries an empty extra pattern after the comma.
    EXPECT_EQ(types->currentText(), QStringLiteral("Report (*.fr3, )"));

    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    QStringList shown;
    // The directory is read asynchronously, so events are pumped for up to 10 s until the view
    // shows at least one row.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        shown.clear();
        const QModelIndex root = list->rootIndex();
        for (int r = 0; r < list->model()->rowCount(root); ++r)
            shown << list->model()->index(r, 0, root).data().toString();
        if (!shown.isEmpty()) break;
    }
    EXPECT_EQ(shown, QStringList({"a.fr3"}));
}

// Save As names the one kind it writes, without the open entry's empty extra filter.
TEST(ReportFiles, SaveDialogOffersReportWithItsOnePattern) {
    std::unique_ptr<QFileDialog> dialog(createReportFileDialog(nullptr, true, QStringLiteral("fr3")));
    dialog->show();
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 1);
    EXPECT_EQ(types->currentText(), QStringLiteral("Report (*.fr3)"));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("fr3"));
}

} // namespace
