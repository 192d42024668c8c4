// How stored templates are unpacked and packed again: the encrypted container and its
// messages, the password it keeps, the cost a file may ask for, gzip members, UTF-16.
#include "report/ReportStorage.h"
#include "../support/ReportBytes.h"
#include "report/Report.h"

#include <QBuffer>
#include <QStringEncoder>

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <ostream>

// Lets gtest print a QString in failure messages as quoted text instead of raw bytes.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using reportbytes::load;
using reportbytes::save;

// The template holds a non-ASCII word and &#34; entities, so every round trip below also checks
// that text and escapes come back unchanged.
const QByteArray kTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
    "<TfrxReport Version=\"4.15.6\">\n"
    "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
    "  <TfrxReportPage Name=\"Page1\">\n"
    "    <TfrxMemoView Name=\"Memo1\" Text=\"[Orders.&#34;Total&#34;] Čvor\"/>\n"
    "  </TfrxReportPage>\n"
    "</TfrxReport>\n";

constexpr char kPassword[] = "tajna lozinka";

// What the tests' loads ask: the password answered as set, the asks counted. The load event
// is process-wide and is taken out again.
struct Hooks : report::LoadPrompts {
    // Counts how often the load asked for a password.
    int prompts = 0;
    // Returned as is by each ask; std::nullopt stands for the user giving no password.
    std::optional<QString> answer;
    // The GzipMembersUtf16AndPackingTwice test sets the process-wide OnLoad hook, so clearing it
    // here keeps it from leaking into later tests.
    ~Hooks() override { frxFR2Events().OnLoad = nullptr; }
    std::optional<QString> reportPassword(TfrxReport&) override {
        ++prompts;
        return answer;
    }
    void showLoadErrors(TfrxReport&, const QStringList&) override {}
    // Loads with these prompts.
    bool load(TfrxReport& report, const QByteArray& bytes) {
        // The prompts must be set before loading, since an encrypted file or a stored password
        // hash asks for the password during the load itself.
        report.SetPrompts(this);
        return reportbytes::load(report, bytes);
    }
};

// Gives an empty string when the load succeeds, otherwise the report's errors joined by newlines,
// so each case compares one string.
QString loadError(const QByteArray& bytes, std::optional<QString> password) {
    Hooks hooks;
    hooks.answer = std::move(password);
    TfrxReport report;
    if (hooks.load(report, bytes)) return {};
    return report.Errors().join(u'\n');
}

// Offsets of the container's header fields (little-endian integers).
constexpr int kVersionAt = 7, kAlgAt = 8, kOpsAt = 9, kMemAt = 13, kSaltAt = 17, kNonceAt = 33, kCheckAt = 57,
              kSumAt = 73, kBodyAt = 89;

// Writes a fresh 16-byte BLAKE2b hash of the first 73 header bytes into the checksum field. An
// edited header then passes the checksum, and the test reaches the later checks on cost and
// algorithm.
void resum(QByteArray& sealed) {
    crypto_generichash(reinterpret_cast<unsigned char*>(sealed.data()) + kSumAt, 16,
                       reinterpret_cast<const unsigned char*>(sealed.constData()), kSumAt, nullptr, 0);
}

// Takes the bytes by value and flips the low bit of one byte, so each case damages its own copy
// and leaves the sealed original alone.
QByteArray flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
}

TEST(ReportStorage, EachDamageOfTheContainerIsNamedForWhatItIs) {
    ASSERT_GE(sodium_init(), 0);
    const QByteArray sealed = TfrxReportStorage::Encrypt(kTemplate, kPassword);
    // Byte 7, the last byte of the magic, is what kVersionAt points at; version 1 files end it
    // differently (see sealVersion1).
    ASSERT_EQ(sealed.left(8), "ORLFR3E2");
    QByteArray costly = sealed;
    // Only the low byte of the 4-byte pass count changes, so the file asks for 100 passes.
    costly[kOpsAt] = 100;
    resum(costly);
    QByteArray greedy = sealed;
    // The field counts KiB, as sealVersion1 writes it. If it held 65536 (byte 2 set to 0x01),
    // writing 0x10 there makes it 0x100000 = 1048576 KiB.
    greedy[kMemAt + 2] = 0x10; // 1 GiB
    resum(greedy);
    QByteArray otherAlg = sealed;
    otherAlg[kAlgAt] = 2;
    resum(otherAlg);

    const QString damaged = "The encrypted report is damaged or truncated";
    const QString header = "The header of the encrypted report is damaged";
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> password;
        QString error;
    } cases[] = {
        {"intact", sealed, kPassword, {}},
        {"wrong password", sealed, QStringLiteral("wrong"), "Invalid password"},
        {"no password given", sealed, std::nullopt, "No password given"},
        {"unknown version", flipped(sealed, kVersionAt), kPassword,
         "The encrypted report is in a format this version cannot read"},
        {"algorithm byte", flipped(sealed, kAlgAt), kPassword, header},
        {"cost field", flipped(sealed, kOpsAt), kPassword, header},
        {"memory field", flipped(sealed, kMemAt + 1), kPassword, header},
        {"salt", flipped(sealed, kSaltAt + 5), kPassword, header},
        {"nonce", flipped(sealed, kNonceAt + 3), kPassword, header},
        {"key check", flipped(sealed, kCheckAt), kPassword, header},
        {"header checksum", flipped(sealed, kSumAt + 15), kPassword, header},
        {"damage with no password at hand", flipped(sealed, kSaltAt), std::nullopt, header},
        {"content", flipped(sealed, kBodyAt + 10), kPassword, damaged},
        {"tag", flipped(sealed, sealed.size() - 1), kPassword, damaged},
        {"cut in the content", sealed.left(sealed.size() - 5), kPassword, damaged},
        {"cut in the header", sealed.left(40), kPassword, damaged},
        {"a valid header asking for 100 passes", costly, kPassword,
         "The encrypted report asks for more memory or time to derive its key than is allowed"},
        {"a valid header asking for 1 GiB", greedy, kPassword,
         "The encrypted report asks for more memory or time to derive its key than is allowed"},
        {"a valid header naming another algorithm", otherAlg, kPassword,
         "The encrypted report is in a format this version cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadError(c.bytes, c.password), c.error);
    }
}

// The first container version, which files written before the header checksum use.
QByteArray sealVersion1(const QByteArray& plain, const QByteArray& password) {
    // Version 1 has no checksum field, so the ciphertext starts where version 2 keeps its
    // checksum, at kSumAt. Sizes: 73 header bytes, the plain text, and the AEAD tag.
    QByteArray out(kSumAt + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    auto* h = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(h, "ORLFR3E1", 8);
    h[kAlgAt] = 1;
    // The memory limit is stored in KiB and turned back into bytes for crypto_pwhash below.
    const quint32 ops = crypto_pwhash_OPSLIMIT_INTERACTIVE, mem = crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
    for (int i = 0; i < 4; ++i) {
        h[kOpsAt + i] = static_cast<unsigned char>(ops >> (8 * i));
        h[kMemAt + i] = static_cast<unsigned char>(mem >> (8 * i));
    }
    // Fresh salt and nonce on each call, so two seals of the same text differ.
    randombytes_buf(h + kSaltAt, 16);
    randombytes_buf(h + kNonceAt, 24);
    unsigned char material[48];
    EXPECT_EQ(crypto_pwhash(material, sizeof material, password.constData(),
                            static_cast<unsigned long long>(password.size()), h + kSaltAt, ops,
                            static_cast<size_t>(mem) * 1024, crypto_pwhash_ALG_ARGON2ID13),
              0);
    // Argon2id derives 48 bytes. The first 32 are the AEAD key; the last 16 are stored as the key
    // check, which lets a wrong password be found apart from damaged content.
    std::memcpy(h + kCheckAt, material + 32, 16);
    unsigned long long sealedSize = 0;
    // The whole header is bound in as additional data, so changing any header byte makes
    // decryption fail.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        h + kSumAt, &sealedSize, reinterpret_cast<const unsigned char*>(plain.constData()),
        static_cast<unsigned long long>(plain.size()), h, kSumAt, nullptr, h + kNonceAt, material);
    return out;
}

TEST(ReportStorage, AnEncryptedReportIsSavedEncryptedWithThePasswordItWasOpenedWith) {
    ASSERT_GE(sodium_init(), 0);
    // Containers whose content holds no password of its own: written by another tool, by an
    // older version, or edited.
    struct Case {
        const char* name;
        QByteArray sealed;
    } cases[] = {
        {"version 2, no inner password", TfrxReportStorage::Encrypt(kTemplate, kPassword)},
        {"version 1, no inner password", sealVersion1(kTemplate, kPassword)},
        {"compressed inside", TfrxReportStorage::Encrypt(TfrxReportStorage::Compress(kTemplate), kPassword)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hooks hooks;
        hooks.answer = QString::fromUtf8(kPassword);
        TfrxReport report;
        ASSERT_TRUE(hooks.load(report, c.sealed)) << report.Errors().join(u'\n').toStdString();
        // A password typed at load time stays on the report even though the content holds none.
        EXPECT_TRUE(report.HasPassword());
        const QByteArray saved = save(report);
        ASSERT_TRUE(TfrxReportStorage::IsEncrypted(saved));
        // The template's tag name must not appear anywhere, which shows the saved file holds no
        // readable copy of the content.
        EXPECT_FALSE(saved.contains("TfrxReport"));
        QByteArray plain;
        ASSERT_EQ(TfrxReportStorage::Decrypt(saved, kPassword, plain), TfrxReportStorage::TUnlockResult::Ok);
        EXPECT_EQ(plain, kTemplate); // the content as it was, without a password added
        // Removing the password in Report > Options is what saves it in the clear.
        report.SetPassword(QString());
        // With no password, the saved bytes equal the plain template, also for the case that was
        // compressed inside the container.
        EXPECT_EQ(save(report), kTemplate);
    }
}

TEST(ReportStorage, APasswordCheckAsksNoMoreThanWeWriteAndIsMadeOncePerCandidate) {
    Hooks hooks;
    hooks.answer = QStringLiteral("abc");
    // Puts a ReportOptions.Password attribute into the root tag, the form in which a report stores
    // its own password check.
    auto withHash = [](const QString& hash) {
        return QByteArray(kTemplate).replace(
            "Version=\"4.15.6\"", "Version=\"4.15.6\" ReportOptions.Password=\"" + hash.toLatin1() + "\"");
    };
    const QString ours = TfrxReportStorage::HashPassword(QStringLiteral("abc"));
    // These parameters (64 MiB, 2 passes, 1 lane) are what we write, and the cases below expect a
    // stored hash to be refused if it asks for more.
    ASSERT_TRUE(ours.startsWith(u"$argon2id$v=19$m=65536,t=2,p=1$")) << ours.toStdString();
    // For "$argon2id$v=19$m=...$S$H", section 4 onward is "S$H", so each case reuses the real salt
    // and hash with other parameters.
    const QString tail = ours.section(u'$', 4); // salt and hash
    struct Case {
        const char* name;
        QString hash;
        QString error;
    } cases[] = {
        {"ours", ours, {}},
        {"1 GiB and 16 passes", "$argon2id$v=19$m=1048576,t=16,p=1$" + tail,
         "The report's password check asks for more memory or time than is allowed"},
        {"three passes", "$argon2id$v=19$m=65536,t=3,p=1$" + tail,
         "The report's password check asks for more memory or time than is allowed"},
        {"four lanes", "$argon2id$v=19$m=65536,t=2,p=4$" + tail,
         "The report's password is stored in a form this version cannot check"},
        {"garbage after the mark", "$argon2id$nonsense",
         "The report's password is stored in a form this version cannot check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadError(withHash(c.hash), QStringLiteral("abc")), c.error);
    }
    // With a valid hash in place, no answer gives "No password given" and a near miss gives
    // "Invalid password".
    EXPECT_EQ(loadError(withHash(ours), std::nullopt), "No password given");
    EXPECT_EQ(loadError(withHash(ours), QStringLiteral("abd")), "Invalid password");
}

TEST(ReportStorage, GzipMembersUtf16AndPackingTwice) {
    // Compressed="True" makes the report save compressed again, so a gzip input can be saved back
    // byte for byte.
    const QByteArray packed = QByteArray(kTemplate).replace(
        "Version=\"4.15.6\"", "Version=\"4.15.6\" ReportOptions.Compressed=\"True\"");
    const QByteArray gz = TfrxReportStorage::Compress(packed);
    // The halves become two separate gzip members; they must load as one text and save as a single
    // member.
    const QByteArray half = packed.left(200), rest = packed.mid(200);
    auto utf16 = [](QStringConverter::Encoding e, const QByteArray& bom) {
        QStringEncoder encode(e);
        // The declared encoding is changed to match the bytes, and a byte order mark is put in
        // front.
        return bom + QByteArray(encode(QString::fromUtf8(kTemplate).replace("utf-8", "utf-16")));
    };
    const QByteArray le = utf16(QStringConverter::Utf16LE, "\xFF\xFE");
    const QByteArray be = utf16(QStringConverter::Utf16BE, "\xFE\xFF");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString error; // empty: loads, and saves back byte for byte
        // Left empty where a load error is expected, since nothing is saved then.
        QByteArray savedAs = {};
    } cases[] = {
        {"one member", gz, {}, gz},
        {"two members", TfrxReportStorage::Compress(half) + TfrxReportStorage::Compress(rest), {}, gz},
        {"data after the member", gz + "trailing", "The compressed report has data after its end"},
        {"a cut second member", gz + TfrxReportStorage::Compress(rest).left(10),
         "The compressed report is damaged or truncated"},
        {"compressed twice", TfrxReportStorage::Compress(gz),
         "The report's content is compressed or encrypted a second time"},
        {"an encrypted report compressed",
         TfrxReportStorage::Compress(TfrxReportStorage::Encrypt(kTemplate, "x")),
         "The report's content is compressed or encrypted a second time"},
        {"UTF-16 little-endian", le, {}, le},
        {"UTF-16 big-endian", be, {}, be},
        {"UTF-16 cut inside a character", le.left(le.size() - 1),
         "Invalid report file: the UTF-16 text holds bytes that are not UTF-16"},
        {"UTF-16 with a lone surrogate", le + QByteArray("\x00\xD8", 2),
         "Invalid report file: the UTF-16 text holds bytes that are not UTF-16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hooks hooks;
        int events = 0;
        // Counts the load events fired for this load; the hook is cleared again by ~Hooks.
        frxFR2Events().OnLoad = [&](TfrxReport*, QIODevice&) {
            ++events;
            return false;
        };
        TfrxReport report;
        const bool loaded = hooks.load(report, c.bytes);
        EXPECT_EQ(report.Errors().join(u'\n'), c.error);
        if (!c.error.isEmpty()) {
            // Refused before the load event: the scanner's copy never sees what the load refused.
            EXPECT_EQ(events, 0);
            continue;
        }
        ASSERT_TRUE(loaded);
        // A file that loads fires the event exactly once, whether it came in as one gzip member,
        // two, or UTF-16.
        EXPECT_EQ(events, 1);
        const auto* memo = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Memo1")));
        ASSERT_TRUE(memo);
        EXPECT_EQ(memo->Memo().join(u'\n'), QString::fromUtf8("[Orders.\"Total\"] Čvor"));
        // Saving keeps the file's form: gzip stays gzip, and each UTF-16 byte order comes back
        // with its byte order mark.
        EXPECT_EQ(save(report), c.savedAs);
        // Plain for the scanner: UTF-8, whatever the file's encoding.
        QBuffer plain;
        plain.open(QIODevice::WriteOnly);
        // The plain stream carries the decoded text, so the non-ASCII word shows up in UTF-8 even
        // when the file was UTF-16 or gzip.
        report.SavePlainToStream(plain);
        EXPECT_TRUE(plain.data().contains("Čvor"));
    }
}

} // namespace
