// A file that does not load must never become the window's file: the window keeps the report
// and the name it had (on start-up: an untitled report), and a save never goes to the file that
// failed. An encrypted report stays encrypted through edits, undo and a failed open. A save that
// breaks a hard link says so.
#include "DesignerDM.h"
#include "DesignerTestSupport.h"
#include "designer/TfrxDesignerForm.h"
#include "report/Report.h"
#include "report/ReportStorage.h"

#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>

// Lets GoogleTest print QString values as quoted text when an expectation fails, and gives the
// tests below small file helpers and a guard that scripts the answer to the unsaved-changes
// prompt. failingFiles builds six byte strings from one fixture, each meant to fail loading in its
// own way, and pairs each with the answer the password prompt should give. The tests write these
// bytes into a temporary directory and drive File > Open, start-up loading and Save through the
// real designer window. Afterwards they compare each file byte for byte with what was written. The
// hard-link test calls POSIX link, so it needs a file system that allows hard links.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty expected content instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fatal ASSERT inside a void helper returns only from the helper, so the caller carries on after
// a failed open.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gathers the tooltips of the enabled actions in the menu named RecentMenu and skips actions whose
// tooltip is empty. If no such menu exists the list is empty.
QStringList recentFiles(TfrxDesignerForm& form) {
    QStringList files;
    if (auto* menu = form.findChild<QMenu*>("RecentMenu"))
        for (QAction* a : menu->actions())
            if (!a->toolTip().isEmpty() && a->isEnabled()) files << a->toolTip();
    return files;
}

// Answers "Discard" when unsaved changes are about to be replaced, for as long as it lives.
class DiscardUnsaved {
public:
    // Keeps the saveChanges callback that was in place so the destructor can restore it. An answer
    // scripted outside the guard's scope is therefore unaffected once the guard ends.
    explicit DiscardUnsaved(ScriptedDialogs& dialogs) : m_dialogs(dialogs), m_previous(dialogs.saveChanges) {
        dialogs.saveChanges = [](const QString&) { return int(QMessageBox::Discard); };
    }
    ~DiscardUnsaved() { m_dialogs.saveChanges = m_previous; }

private:
    ScriptedDialogs& m_dialogs;
    // The callback in place before construction, put back by the destructor.
    std::function<int(const QString&)> m_previous;
};

struct FailingFile {
    const char* name;
    QByteArray bytes;
    // std::nullopt answers the prompt as if it were cancelled.
    std::optional<QString> answer; // to the password prompt
};

// Files that fail to load in each way that once left their name on the window.
std::vector<FailingFile> failingFiles() {
    // Every case comes from one fixture: plain is its XML, packed is that XML compressed, and
    // sealed is the compressed form encrypted with the password tajna.
    const QByteArray plain = readAll(Fixture("kupci.fr3"));
    const QByteArray packed = TfrxReportStorage::Compress(plain);
    const QByteArray sealed = TfrxReportStorage::Encrypt(packed, "tajna");
    // The damaged case copies sealed and changes it 30 bytes before its end, so the right password
    // is given but the content still fails. The truncated cases keep only the first half, and the
    // last case is 5000 bytes of 0x01.
    return {
        {"encrypted, wrong password", sealed, QStringLiteral("kriva")},
        {"encrypted, prompt cancelled", sealed, std::nullopt},
        {"encrypted, damaged", QByteArray(sealed).replace(sealed.size() - 30, 1, "\x00"),
         QStringLiteral("tajna")},
        {"truncated XML", plain.left(plain.size() / 2), std::nullopt},
        {"truncated gzip", packed.left(packed.size() / 2), std::nullopt},
        {"not a report", QByteArray(5000, '\x01'), std::nullopt},
    };
}

TEST(FailedOpen, TheWindowKeepsItsReportAndNameAndNeverSavesToTheFileThatFailed) {
    QTemporaryDir dir;
    const QString current = dir.filePath("current.fr3");
    ASSERT_TRUE(QFile::copy(Fixture("kupci.fr3"), current));
    // Each case is written to failing<i>.fr3 beside the working copy, so its bytes can be compared
    // after every open and again after the final save.
    const std::vector<FailingFile> cases = failingFiles();
    for (size_t i = 0; i < cases.size(); ++i)
        writeFile(dir.filePath(QStringLiteral("failing%1.fr3").arg(i)), cases[i].bytes);

    ScriptedDialogs dialogs;
    RunDesigner({current}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM& dm) {
        // The edit comes first so the window is modified; a failed open must lose neither the edit
        // nor the modified flag.
        SetMemoText(form, "Napomena", QStringLiteral("edited before the failed open"));
        form.ReportChanged("Text");
        const QString title = form.windowTitle();
        // The registry's table names are taken before any open, so each one can be checked again
        // after every failed case.
        const QStringList tables = [&] {
            QStringList names;
            for (const auto& e : dm.tables->Entries())
                names << e.Key->UserName();
            return names;
        }();
        for (size_t i = 0; i < cases.size(); ++i) {
            const FailingFile& c = cases[i];
            SCOPED_TRACE(c.name);
            const QString failing = dir.filePath(QStringLiteral("failing%1.fr3").arg(i));
            // The lambda captures c by reference; c stays valid for the whole iteration in which
            // the prompt can be shown.
            dialogs.password = [&] { return c.answer; };
            // File > Open as the user runs it: the load-error box, or the error display for a
            // file refused before it is read, says why.
            ModalWatcher watcher;
            // Both error lists are cleared so that the count check below sees only what this case
            // reported.
            dialogs.loadErrors.clear();
            dialogs.errors.clear();
            // The open dialog answers with this case's path. It is reset to nullptr afterwards so
            // that no later prompt gets the same answer.
            dialogs.fileName = [&](bool, const QString&) { return failing; };
            {
                // The guard's scope ends right after the trigger, so the earlier saveChanges
                // answer is back before the checks run.
                DiscardUnsaved discard(dialogs);
                form.FindAction("actOpen")->trigger();
            }
            dialogs.fileName = nullptr;
            // A file refused before it is read reports through errors, and one that fails while
            // loading reports through loadErrors; at least one report is needed.
            EXPECT_GE(dialogs.loadErrors.size() + dialogs.errors.size(), 1u);
            EXPECT_TRUE(watcher.seen().empty());

            EXPECT_EQ(form.Report()->FileName(), current);
            EXPECT_EQ(form.windowTitle(), title);
            EXPECT_EQ(MemoText(form, "Napomena"), QStringLiteral("edited before the failed open"));
            EXPECT_TRUE(form.IsModified());
            EXPECT_FALSE(recentFiles(form).contains(failing));
            for (const QString& table : tables)
                EXPECT_TRUE(RegistryHas(dm, table)) << table.toStdString();
            // The failing file must still hold exactly the bytes that were written for this case.
            EXPECT_EQ(readAll(failing), c.bytes);
        }
        // Save goes where the report came from; every file that failed is as it was.
        form.FindAction("actSave")->trigger();
        // Only one save follows all six failures: it must clear the modified flag and write the
        // edit into current.
        EXPECT_FALSE(form.IsModified());
        EXPECT_TRUE(readAll(current).contains("edited before the failed open"));
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(readAll(dir.filePath(QStringLiteral("failing%1.fr3").arg(i))), cases[i].bytes)
                << cases[i].name;
    });
}

// Each case starts a fresh designer with the failing file on its command line. Because loading
// fails, the report has no file name, so Save must ask for one exactly once. An empty answer acts
// as a cancel.
TEST(FailedOpen, AtStartUpTheReportIsUntitledAndSaveAsksForAName) {
    QTemporaryDir dir;
    for (const FailingFile& c : failingFiles()) {
        SCOPED_TRACE(c.name);
        const QString failing = dir.filePath("failing.fr3");
        writeFile(failing, c.bytes);
        ScriptedDialogs dialogs;
        dialogs.password = [&] { return c.answer; };
        ModalWatcher watcher;
        RunDesigner({failing}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
            EXPECT_TRUE(form.Report()->FileName().isEmpty());
            int asked = 0;
            dialogs.fileName = [&](bool Save, const QString&) {
                // Checks that the prompt is a save prompt and not an open prompt.
                EXPECT_TRUE(Save);
                ++asked;
                return QString(); // cancelled
            };
            form.FindAction("actSave")->trigger();
            EXPECT_EQ(asked, 1);
        });
        // Checked after RunDesigner returns, so a write made while the window closes would also
        // show up here.
        EXPECT_EQ(readAll(failing), c.bytes);
    }
}

TEST(FailedOpen, AnEncryptedReportStaysEncryptedThroughUndoAndAFailedOpen) {
    QTemporaryDir dir;
    // Encrypted by another tool or an older version: its content holds no password of its own.
    const QByteArray plain = readAll(Fixture("kupci.fr3"));
    const QString sealed = dir.filePath("sealed.fr3");
    // Unlike the cases in failingFiles, the XML is encrypted without being compressed first.
    writeFile(sealed, TfrxReportStorage::Encrypt(plain, "tajna"));
    const QString broken = dir.filePath("broken.fr3");
    writeFile(broken, plain.left(plain.size() / 2));
    ScriptedDialogs dialogs;
    // Always answers with the right password, so only the open of broken can fail.
    dialogs.password = [] { return std::optional<QString>(QStringLiteral("tajna")); };
    RunDesigner({}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        ASSERT_TRUE(form.OpenReport(sealed));
        ASSERT_EQ(form.Report()->FileName(), sealed);
        SetMemoText(form, "Napomena", QStringLiteral("first"));
        form.ReportChanged("Text");
        SetMemoText(form, "Napomena", QStringLiteral("second"));
        form.ReportChanged("Text");
        // Two edits and one undo leave the memo holding "first". The failed open below must keep
        // that undone state.
        form.Undo();
        {
            ModalWatcher watcher;
            DiscardUnsaved discard(dialogs);
            // broken is half of the plain XML. DiscardUnsaved answers the unsaved-changes prompt,
            // and the open must return false.
            EXPECT_FALSE(form.OpenReport(broken));
        }
        EXPECT_EQ(MemoText(form, "Napomena"), QStringLiteral("first"));
        form.FindAction("actSave")->trigger();
    });
    const QByteArray saved = readAll(sealed);
    // The file, read after the window has closed, must still be encrypted and must decrypt with
    // tajna to the undone text "first".
    ASSERT_TRUE(TfrxReportStorage::IsEncrypted(saved));
    QByteArray decrypted;
    ASSERT_EQ(TfrxReportStorage::Decrypt(saved, "tajna", decrypted), TfrxReportStorage::TUnlockResult::Ok);
    EXPECT_TRUE(decrypted.contains("first"));
}

TEST(SaveWarnings, SavingAFileWithAnotherHardLinkSaysTheOtherNameKeepsTheOldContent) {
    QTemporaryDir dir;
    const QString path = dir.filePath("report.fr3"), other = dir.filePath("other-name.fr3");
    ASSERT_TRUE(QFile::copy(Fixture("kupci.fr3"), path));
    // link gives the same file a second name and returns 0 on success. Both names then hold the
    // fixture's bytes.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray before = readAll(path);
    RunDesigner({path}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        SetMemoText(form, "Napomena", QStringLiteral("changed"));
        form.ReportChanged("Text");
        form.FindAction("actSave")->trigger();
        EXPECT_FALSE(form.IsModified());
        // The box is found by its object name. It must still be visible and carry the warning icon
        // after the save action returns.
        auto* box = form.findChild<QMessageBox*>("SaveWarningBox");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->text(),
                  path + " had 2 hard links; the file was saved under this name only, and the other "
                         "names keep the previous content");
        box->close();
    });
    EXPECT_TRUE(readAll(path).contains("changed"));
    // The other name keeps its old bytes, so the save replaced the entry under path instead of
    // writing into the shared file.
    EXPECT_EQ(readAll(other), before);
}

} // namespace
