/*
 * Tests how TfrxReport loads and saves through streams and files: the process-wide OnLoad event,
 * password prompts for encrypted and password-protected reports, the single error and one-page
 * report left by bad input, very deep and very large files, and saves that fail without touching
 * the file already on disk. Hooks implements report::LoadPrompts to count password prompts and
 * record the error lists the report shows. Each test that installs an OnLoad handler declares a
 * Hooks first, whose destructor clears the handler again, so a handler capturing that test's
 * locals cannot outlive them.
 */
#include "../support/ReportBytes.h"
#include "report/Exception.h"
#include "report/Report.h"
#include "report/ReportStorage.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <new>

#include <csignal>
#include <sys/resource.h>

namespace {

// A minimal 4.x template with a data page, one report page and one memo, Memo1. Tests derive
// variants of it by replacing parts of the text.
const QByteArray kTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
    "<TfrxReport Version=\"4.15.6\" PropData=\"0844617461736574730100095661726961626C65730100"
    "055374796C650100\">\n"
    "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
    "  <TfrxReportPage Name=\"Page1\">\n"
    "    <TfrxMemoView Name=\"Memo1\" Text=\"[Orders.&#34;Total&#34;]\"/>\n"
    "  </TfrxReportPage>\n"
    "</TfrxReport>\n";

using reportbytes::load;
using reportbytes::save;

// What the tests' loads ask and tell: errors recorded, the password answered as set. The load
// event is process-wide and is taken out again.
struct Hooks : report::LoadPrompts {
    // Each showLoadErrors call appends the list it was shown, so tests can count how often errors
    // reached the user.
    std::vector<QStringList> reported;
    // The bytes each OnLoad handler read from its stream, in call order.
    std::vector<QByteArray> seenByEvent;
    // Counts reportPassword calls. Tests reset it by hand when the same Hooks serves several
    // loads.
    int prompts = 0;
    // The answer given to every prompt; nullopt stands for a cancelled prompt.
    std::optional<QString> password;
    ~Hooks() override { frxFR2Events().OnLoad = nullptr; }
    void answer(std::optional<QString> given) { password = std::move(given); }
    // Returns the same stored answer every time, so a wrong password is simply repeated if the
    // report asks again.
    std::optional<QString> reportPassword(TfrxReport&) override {
        ++prompts;
        return password;
    }
    void showLoadErrors(TfrxReport&, const QStringList& errors) override { reported.push_back(errors); }
    // Loads with these prompts.
    bool load(TfrxReport& report, const QByteArray& bytes) {
        // The prompts are attached on every load because each load may use a new report. The Hooks
        // object must outlive any use of it by that report.
        report.SetPrompts(this);
        return reportbytes::load(report, bytes);
    }
};

} // namespace

TEST(ReportLoad, TheLoadEventSeesPlainBytesOnceAndFalseReadsFromWhereTheHandlerLeftOff) {
    Hooks hooks;
    // The compressed copy is built before the handler is installed, so this load runs without the
    // event.
    const QByteArray packed = [&] {
        TfrxReport source;
        EXPECT_TRUE(hooks.load(source, kTemplate));
        source.SetCompressed(true);
        return save(source);
    }();
    bool rewind = false;
    // The handler reads the whole stream and returns false. The report then reads on from wherever
    // the handler left the stream's position.
    frxFR2Events().OnLoad = [&](TfrxReport*, QIODevice& stream) {
        hooks.seenByEvent.push_back(stream.readAll());
        // seek(0) moves the position back to the start, so the report's own read sees the whole
        // document.
        if (rewind) stream.seek(0);
        return false;
    };
    TfrxReport report;
    // The input really is compressed, so a stream starting with plain XML shows the event received
    // decompressed bytes.
    ASSERT_TRUE(TfrxReportStorage::IsCompressed(packed));

    // Not rewound: the report reads from the end of the stream, finds nothing and says so.
    EXPECT_FALSE(hooks.load(report, packed));
    ASSERT_EQ(hooks.seenByEvent.size(), 1u);
    EXPECT_TRUE(hooks.seenByEvent[0].startsWith("<?xml"));
    EXPECT_EQ(report.Errors(),
              QStringList{QStringLiteral("Invalid report file: the file is empty (line 1, column 1)")});
    ASSERT_EQ(hooks.reported.size(), 1u);
    // The errors are shown to the prompts exactly once, and the list shown is the one the report
    // keeps.
    EXPECT_EQ(hooks.reported[0], report.Errors());

    rewind = true;
    // The same report object is reused. This time the rewound stream lets the load succeed.
    EXPECT_TRUE(hooks.load(report, packed)) << report.Errors().join(u'\n').toStdString();
    EXPECT_EQ(hooks.seenByEvent.size(), 2u);
    EXPECT_TRUE(report.FindObject(QStringLiteral("Memo1")));
    // The report remembers that its input was compressed.
    EXPECT_TRUE(report.Compressed());
    // The successful load shows nothing to the prompts, so the count stays at one.
    EXPECT_EQ(hooks.reported.size(), 1u);
}

TEST(ReportLoad, AnExceptionFromTheHandlerIsReportedAndTheReportIsNotRead) {
    Hooks hooks;
    TfrxReport report;
    ASSERT_TRUE(hooks.load(report, kTemplate));
    // The text of the thrown Exception becomes the report's only error, word for word.
    frxFR2Events().OnLoad = [](TfrxReport*, QIODevice&) -> bool {
        throw Exception(QStringLiteral("A component named Report already exists"));
    };
    // The input renames Memo1 to Other. Finding Memo1 but not Other afterwards shows the report
    // kept its earlier content.
    EXPECT_FALSE(hooks.load(report, QByteArray(kTemplate).replace("Memo1", "Other")));
    EXPECT_EQ(report.Errors(), QStringList{QStringLiteral("A component named Report already exists")});
    ASSERT_EQ(hooks.reported.size(), 1u);
    // Not read: what was there stays.
    EXPECT_TRUE(report.FindObject(QStringLiteral("Memo1")));
    EXPECT_FALSE(report.FindObject(QStringLiteral("Other")));

    // Memory running out in the handler is said as such, not in the library's words.
    frxFR2Events().OnLoad = [](TfrxReport*, QIODevice&) -> bool { throw std::bad_alloc(); };
    EXPECT_FALSE(hooks.load(report, kTemplate));
    EXPECT_EQ(report.Errors(), QStringList{QStringLiteral("Not enough memory to load the report")});

    // A handler that loads the report itself leaves it alone.
    frxFR2Events().OnLoad = [](TfrxReport*, QIODevice&) { return true; };
    // Returning true means the handler loaded the report itself. Even bytes that are no report
    // then succeed, no errors are recorded, and the earlier content stays.
    EXPECT_TRUE(hooks.load(report, "garbage"));
    EXPECT_TRUE(report.Errors().isEmpty());
    EXPECT_TRUE(report.FindObject(QStringLiteral("Memo1")));
}

TEST(ReportLoad, LoadFromFileOfAMissingFile) {
    Hooks hooks;
    TfrxReport report;
    ASSERT_TRUE(hooks.load(report, kTemplate));
    // With the second argument false, a missing file returns false without throwing. The overload
    // without it throws Exception instead.
    EXPECT_FALSE(report.LoadFromFile(QStringLiteral("/nonexistent/report.fr3"), false));
    // The failed open still leaves one page and drops the Memo1 of the earlier load.
    EXPECT_EQ(report.PagesCount(), 1);
    EXPECT_FALSE(report.FindObject(QStringLiteral("Memo1")));
    // A missing file records no error and shows nothing to the prompts.
    EXPECT_TRUE(report.Errors().isEmpty());
    EXPECT_TRUE(hooks.reported.empty());
    EXPECT_THROW(report.LoadFromFile(QStringLiteral("/nonexistent/report.fr3")), Exception);
}

TEST(ReportLoad, EncryptedRoundTripWrongPasswordAndTampering) {
    Hooks hooks;
    TfrxReport source;
    ASSERT_TRUE(hooks.load(source, kTemplate));
    // A password together with compression makes the save encrypted.
    source.SetPassword(QStringLiteral("tajna lozinka"));
    source.SetCompressed(true);
    const QByteArray sealed = save(source);
    ASSERT_TRUE(TfrxReportStorage::IsEncrypted(sealed));
    // The password text does not appear anywhere in the sealed bytes.
    EXPECT_FALSE(sealed.contains("tajna"));

    hooks.answer(QStringLiteral("tajna lozinka"));
    TfrxReport report;
    ASSERT_TRUE(hooks.load(report, sealed)) << report.Errors().join(u'\n').toStdString();
    EXPECT_EQ(hooks.prompts, 1); // the decrypting password also passes the report's own check
    EXPECT_TRUE(report.FindObject(QStringLiteral("Memo1")));
    // After decryption, the report still has a password and is still marked compressed.
    EXPECT_TRUE(report.HasPassword());
    EXPECT_TRUE(report.Compressed());
    // The saved settings hold a salted hash, never the password.
    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    report.SavePlainToStream(plain);
    EXPECT_FALSE(plain.data().contains("tajna"));
    EXPECT_TRUE(plain.data().contains("ReportOptions.Password=\"$argon2id$"));
    // Saved again, it is encrypted again with the same password.
    TfrxReport again;
    // Loading the resaved bytes works with the same stored answer, so the resave was sealed with
    // the same password.
    ASSERT_TRUE(hooks.load(again, save(report)));

    // Each case gives the input bytes, the prompt answer and the single expected error. Three
    // damaged inputs all give the damage message rather than a password error: one with the low
    // bit of the byte 20 from the end flipped, which keeps the length; one with its last 5 bytes
    // cut off; and one cut to its first 40 bytes.
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> password;
        const char* error;
    } cases[] = {
        {"wrong password", sealed, QStringLiteral("wrong"), "Invalid password"},
        {"cancelled prompt", sealed, std::nullopt, "No password given"},
        {"flipped content byte",
         QByteArray(sealed).replace(sealed.size() - 20, 1, QByteArray(1, sealed[sealed.size() - 20] ^ 1)),
         QStringLiteral("tajna lozinka"), "The encrypted report is damaged or truncated"},
        {"truncated", sealed.left(sealed.size() - 5), QStringLiteral("tajna lozinka"),
         "The encrypted report is damaged or truncated"},
        {"header only", sealed.left(40), QStringLiteral("tajna lozinka"),
         "The encrypted report is damaged or truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.answer(c.password);
        TfrxReport r;
        // Each case uses a fresh report, so errors from the previous case cannot carry over.
        EXPECT_FALSE(hooks.load(r, c.bytes));
        EXPECT_EQ(r.Errors(), QStringList{QString::fromLatin1(c.error)});
    }
}

// The load event reads a copy of the same bytes (as the scanner does): the copy uses the
// password the load was unlocked with, and a password the copy is given serves the load,
// so that a protected report asks once.
TEST(ReportLoad, ACopyReadByTheLoadEventDoesNotAskForThePasswordAgain) {
    Hooks hooks;
    TfrxReport source;
    ASSERT_TRUE(hooks.load(source, kTemplate));
    source.SetPassword(QStringLiteral("tajna"));
    const QByteArray sealed = save(source);
    // A plain save keeps the password setting as a hash but does not encrypt. This gives the
    // second input: a plain file that still asks for a password.
    QBuffer plainOut;
    plainOut.open(QIODevice::WriteOnly);
    source.SavePlainToStream(plainOut);
    const QByteArray plainWithHash = plainOut.data();
    ASSERT_TRUE(TfrxReportStorage::IsEncrypted(sealed));
    ASSERT_TRUE(plainWithHash.contains("ReportOptions.Password=\"$argon2id$"));

    // inCopy stops the handler from recursing when the copy's own load fires the same process-wide
    // event.
    bool inCopy = false;
    std::optional<bool> copyLoaded;
    frxFR2Events().OnLoad = [&](TfrxReport* sender, QIODevice& stream) {
        if (inCopy) return false; // the copy's own load
        inCopy = true;
        TfrxReport copy;
        // The copy shares the sender's prompts, so any prompt it raised would be counted as well.
        // A total of one prompt therefore shows the copy and the load shared a single answer.
        copy.SetPrompts(sender->Prompts());
        copyLoaded = copy.LoadFromStream(stream);
        inCopy = false;
        // The copy has read the stream to its end. seek(0) lets the outer load read the whole
        // document again.
        stream.seek(0);
        return false;
    };
    // Both inputs run the same checks: the encrypted file, and the plain file carrying a password
    // hash.
    for (const QByteArray& bytes : {sealed, plainWithHash}) {
        SCOPED_TRACE(bytes == sealed ? "encrypted" : "plain with a password");
        // The prompt count and the copy's result are reset for each input, because hooks persists
        // across the loop.
        hooks.prompts = 0;
        copyLoaded.reset();
        hooks.answer(QStringLiteral("tajna"));
        TfrxReport report;
        ASSERT_TRUE(hooks.load(report, bytes)) << report.Errors().join(u'\n').toStdString();
        EXPECT_EQ(copyLoaded, std::optional<bool>(true));
        EXPECT_EQ(hooks.prompts, 1);
        EXPECT_TRUE(report.FindObject(QStringLiteral("Memo1")));

        // A wrong answer still fails.
        copyLoaded.reset();
        hooks.answer(QStringLiteral("wrong"));
        TfrxReport refused;
        EXPECT_FALSE(hooks.load(refused, bytes));
        EXPECT_EQ(refused.Errors(), QStringList{QStringLiteral("Invalid password")});
        EXPECT_FALSE(refused.FindObject(QStringLiteral("Memo1")));
        // With a wrong answer the copy must not report success; copyLoaded may be false or may
        // never have been set.
        EXPECT_NE(copyLoaded, std::optional<bool>(true));
    }
}

TEST(ReportLoad, AClearPasswordOfAnOlderFileIsCheckedAndThenStoredHashed) {
    Hooks hooks;
    // Inserting a clear Password attribute on the root imitates an older file that stored the
    // password unhashed.
    const QByteArray file = QByteArray(kTemplate).replace(
        "Version=\"4.15.6\"", "Version=\"4.15.6\" ReportOptions.Password=\"abc\"");
    hooks.answer(QStringLiteral("abd"));
    TfrxReport report;
    // The wrong answer fails the load and leaves no content from the file.
    EXPECT_FALSE(hooks.load(report, file));
    EXPECT_EQ(report.Errors(), QStringList{QStringLiteral("Invalid password")});
    EXPECT_FALSE(report.FindObject(QStringLiteral("Memo1")));

    hooks.answer(QStringLiteral("abc"));
    // The same report object is loaded again, this time with the right answer.
    ASSERT_TRUE(hooks.load(report, file));
    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    report.SavePlainToStream(plain);
    // After a successful check, the clear value is no longer written.
    EXPECT_FALSE(plain.data().contains("Password=\"abc\""));
    TfrxReport again;
    hooks.answer(QStringLiteral("abc"));
    ASSERT_TRUE(hooks.load(again, save(report))) << again.Errors().join(u'\n').toStdString();
    // CheckPassword is tested against the password carried over by the resave: abc is accepted and
    // abd rejected.
    EXPECT_TRUE(again.CheckPassword(QStringLiteral("abc")));
    EXPECT_FALSE(again.CheckPassword(QStringLiteral("abd")));
}

TEST(ReportLoad, BadInputEndsInOneErrorAndAnEmptyReport) {
    Hooks hooks;
    // The fixed seed keeps the random bytes the same on every run.
    QByteArray randomBytes(4096, '\0');
    QRandomGenerator rng(42);
    for (char& c : randomBytes)
        c = static_cast<char>(rng.bounded(256));
    // Compress gives a gzip stream. Half of it, and the two magic bytes alone, both fail as
    // damaged compressed input.
    const QByteArray gz = TfrxReportStorage::Compress(kTemplate);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "Invalid report file: the file is empty"},
        {"whitespace", " \n ", "Invalid report file: the file holds no report"},
        {"random bytes", randomBytes, "Invalid report file: not an XML report"},
        {"declaration only", "<?xml version=\"1.0\"?>\n", "Invalid report file: the file holds no report"},
        {"unclosed root", "<TfrxReport>\n  <TfrxReportPage Name=\"P\">\n",
         "Invalid report file: the file ends inside the element <TfrxReportPage>"},
        {"mismatched end tag", "<TfrxReport><TfrxReportPage></TfrxReport>",
         "Invalid report file: the end tag does not match the element <TfrxReportPage>"},
        {"unquoted value", "<TfrxReport Name=x/>", "Invalid report file: an unquoted attribute value"},
        {"unterminated value", "<TfrxReport Name=\"x/>",
         "Invalid report file: the file ends inside an attribute value"},
        {"text content", "<TfrxReport>text</TfrxReport>", "Invalid report file: text between elements"},
        {"second root", "<TfrxReport/><TfrxReport/>",
         "Invalid report file: content after the end of the report"},
        {"cdata", "<TfrxReport><![CDATA[x]]></TfrxReport>",
         "Invalid report file: CDATA or a document type where elements were expected"},
        {"truncated gzip", gz.left(gz.size() / 2), "The compressed report is damaged or truncated"},
        {"gzip magic only", "\x1f\x8b", "The compressed report is damaged or truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        EXPECT_FALSE(hooks.load(report, c.bytes));
        ASSERT_EQ(report.Errors().size(), 1);
        EXPECT_TRUE(report.Errors()[0].startsWith(QString::fromLatin1(c.error)))
            << report.Errors()[0].toStdString();
        // Every refused input leaves the report with a single page.
        EXPECT_EQ(report.PagesCount(), 1);
    }
}

TEST(ReportLoad, HundredThousandLevelsOfNesting) {
    // The load, FindObject, save and Clone must each finish on a tree 100,000 pages deep.
    constexpr int depth = 100000;
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport>";
    for (int i = 0; i < depth; ++i)
        bytes += "<TfrxReportPage Name=\"P\">";
    for (int i = 0; i < depth; ++i)
        bytes += "</TfrxReportPage>";
    bytes += "</TfrxReport>\n";
    TfrxReport report;
    ASSERT_TRUE(load(report, bytes)) << report.Errors().join(u'\n').toStdString();
    // The failed search has to pass every level before it returns null.
    EXPECT_EQ(report.FindObject(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(save(report), bytes);
    // Pages(1) is the outermost TfrxReportPage, since page 0 is the data page. The clone's
    // ObjectCount of 1 counts only the page directly inside it.
    std::unique_ptr<TfrxComponent> copy = report.Pages(1)->Clone();
    EXPECT_EQ(copy->ObjectCount(), 1);
}

TEST(ReportLoad, AHundredMegabyteFileLoadsAndSavesUnchanged) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.fr3"));
    // The hash is fed the same bytes as the file, so the copy can be checked without holding 100
    // MiB in memory twice.
    QCryptographicHash written(QCryptographicHash::Sha256);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        auto put = [&](const QByteArray& b) {
            f.write(b);
            written.addData(b);
        };
        put("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport Version=\"4.15.6\">\n"
            "  <TfrxDataPage Name=\"Data\"/>\n  <TfrxReportPage Name=\"Page1\">\n"
            "    <TfrxPictureView Name=\"Picture1\" Picture.PropData=\"");
        // The 16-byte string repeated 64 * 1024 times makes 1,048,576 bytes. One hundred chunks
        // give the 104,857,600 bytes checked below.
        const QByteArray chunk = QByteArray("0123456789ABCDEF").repeated(64 * 1024); // 1 MiB of hex
        for (int i = 0; i < 100; ++i)
            put(chunk);
        put("\"/>\n  </TfrxReportPage>\n</TfrxReport>\n");
    }
    TfrxReport report;
    ASSERT_TRUE(report.LoadFromFile(path)) << report.Errors().join(u'\n').toStdString();
    TfrxComponent* picture = report.FindObject(QStringLiteral("Picture1"));
    ASSERT_TRUE(picture);
    // Attributes().back() is Picture.PropData, the last attribute on the element. Its Raw bytes
    // are the full hex value as it stands in the file.
    EXPECT_EQ(picture->Attributes().back().Raw.size(), 100 * 1024 * 1024);
    const QString copy = dir.filePath(QStringLiteral("copy.fr3"));
    // The unchanged report must be written exactly as loaded, which the equal SHA-256 digests
    // show.
    report.SaveToFile(copy);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QCryptographicHash read(QCryptographicHash::Sha256);
    read.addData(&f);
    EXPECT_EQ(read.result(), written.result());
}

TEST(ReportLoad, AFailedSaveLeavesTheOldFileAsItWas) {
    // The memo size is chosen for each limit: 64 K characters for the 16 KiB limit, 2048 for the
    // 256-byte limit. Either way, the new content exceeds the limit.
    for (const rlim_t limit : {rlim_t{16 * 1024}, rlim_t{256}}) { // mid-stream, and within the last flush
        SCOPED_TRACE(limit);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.fr3"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // This is the existing file whose bytes must survive the failed save.
            f.write(kTemplate);
        }
        TfrxReport report;
        ASSERT_TRUE(report.LoadFromFile(path));
        auto memo = std::make_unique<TfrxMemoView>();
        memo->SetName(QStringLiteral("Big"));
        memo->SetText(QString(limit > 1024 ? 64 * 1024 : 2048, u'x'));
        report.Pages(1)->AddObject(std::move(memo));

        // Files may not grow past 16 KiB for a moment: the write of the new content fails.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = limit;
        // Only the soft limit is lowered, so it can be raised back to old afterwards.
        setrlimit(RLIMIT_FSIZE, &small);
        bool threw = false;
        try {
            report.SaveToFile(path);
        } catch (const Exception&) {
            threw = true;
        }
        // The limit and the signal handler are restored before any ASSERT can return from the
        // test, so later tests write normally.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_TRUE(threw);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), kTemplate);
        // The listing includes hidden files, so it also shows the failed save left no temporary
        // file in the directory.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("report.fr3")});

        // With the limit restored, the same save succeeds and the added memo is read back.
        report.SaveToFile(path);
        TfrxReport again;
        ASSERT_TRUE(again.LoadFromFile(path));
        EXPECT_TRUE(again.FindObject(QStringLiteral("Big")));
    }
}
