/*
 * Stores report templates in three forms: gzip streams, password-sealed containers and Argon2id
 * password hashes, all as static helpers of TfrxReportStorage over libsodium and zlib. Encrypt
 * writes a version 2 header whose bytes are both the checksum input and the associated data of the
 * XChaCha20-Poly1305 seal. Decrypt first runs CheckHeader, which turns away unknown, damaged or
 * over-costly headers before any key derivation. It then compares derived check bytes, which tells
 * a wrong password apart from damaged content. CheckPassword accepts a clear password or a hash
 * string and keeps successful hash checks in a small process-wide cache of keyed digests, so
 * repeated checks of one pair skip Argon2.
 */
#include "ReportStorage.h"

#include <QRegularExpression>

#include <sodium.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

// The static runs sodium_init once per process, thread-safely; a failure is remembered, so every
// later call throws again.
void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

// Container layout, all integers little-endian:
//   magic[8] "ORLFR3E2" | alg u8 (1) | opslimit u32 | memlimit KiB u32 | salt[16] | nonce[24]
//   | key check[16] | header checksum[16] | ciphertext with tag
// The checksum (BLAKE2b of what precedes it) tells a damaged header from a wrong password.
// Version 1 ("ORLFR3E1") has no checksum; it is still read.
constexpr char kMagicStem[7] = {'O', 'R', 'L', 'F', 'R', '3', 'E'};
// Byte 7 of the magic is the version; IsEncrypted matches only the first seven bytes, so both
// versions share one stem.
constexpr char kVersion1 = '1', kVersion2 = '2';
constexpr unsigned char kAlgArgon2idXChaCha = 1;
constexpr qsizetype kSaltSize = crypto_pwhash_SALTBYTES;
constexpr qsizetype kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype kCheckSize = 16;
constexpr qsizetype kSumSize = 16;
// 73 bytes: magic 8, algorithm 1, the two u32 costs, salt 16, nonce 24 and key check 16, at
// offsets 0, 8, 9, 13, 17, 33 and 57. Version 2 adds the 16-byte checksum at 73, so its ciphertext
// starts at 89.
constexpr qsizetype kFieldsSize = 8 + 1 + 4 + 4 + kSaltSize + kNonceSize + kCheckSize;
constexpr qsizetype kHeaderSizeV1 = kFieldsSize;
constexpr qsizetype kHeaderSizeV2 = kFieldsSize + kSumSize;
// What a file may ask for: what we write ourselves.
constexpr quint32 kMaxOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
// Held in KiB because the header stores memory in KiB; the same value caps the m= field of stored
// password hashes, which is also in KiB.
constexpr quint32 kMaxMemLimitKiB = crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;

// The layout gives the salt a fixed 16 bytes, so libsodium's salt size must match it.
static_assert(kSaltSize == 16);

// Pairs of stored hash and password that verified, remembered as a keyed digest (never the
// password): a report reloaded from the designer's history is checked again at every undo,
// and an Argon2 verification each time would make every undo cost what opening the file did.
class VerifiedPasswords {
public:
    // The mutex is held only for the search; the digest, with its one-time key, is computed
    // outside it.
    bool contains(const QByteArray& stored, const QByteArray& password) {
        const auto d = digest(stored, password);
        const std::lock_guard lock(m_mutex);
        return std::find(m_seen.begin(), m_seen.end(), d) != m_seen.end();
    }
    // A pair already present is not stored twice; otherwise it overwrites the oldest slot, as
    // m_next walks the eight slots in a ring, so at most eight pairs are remembered.
    void add(const QByteArray& stored, const QByteArray& password) {
        const auto d = digest(stored, password);
        const std::lock_guard lock(m_mutex);
        if (std::find(m_seen.begin(), m_seen.end(), d) != m_seen.end()) return;
        m_seen[m_next] = d;
        m_next = (m_next + 1) % m_seen.size();
    }

private:
    using Digest = std::array<unsigned char, crypto_generichash_BYTES>;
    // Keyed BLAKE2b over the stored hash's length, the stored hash and the password, with a key
    // drawn at random once per process. The length prefix keeps ("ab","c") and ("a","bc") apart,
    // which plain concatenation would merge.
    Digest digest(const QByteArray& stored, const QByteArray& password) {
        std::call_once(m_keyOnce, [this] { randombytes_buf(m_key.data(), m_key.size()); });
        crypto_generichash_state state;
        crypto_generichash_init(&state, m_key.data(), m_key.size(), crypto_generichash_BYTES);
        const quint64 storedSize = static_cast<quint64>(stored.size());
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&storedSize),
                                  sizeof storedSize);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(stored.constData()),
                                  static_cast<unsigned long long>(stored.size()));
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(password.constData()),
                                  static_cast<unsigned long long>(password.size()));
        Digest out{};
        crypto_generichash_final(&state, out.data(), out.size());
        return out;
    }
    // Guards the single random key draw; the mutex guards only m_seen and m_next.
    std::once_flag m_keyOnce;
    std::array<unsigned char, crypto_generichash_KEYBYTES> m_key{};
    std::mutex m_mutex;
    std::array<Digest, 8> m_seen{};
    size_t m_next = 0;
};

// A function-local static: one cache per process, built on first use.
VerifiedPasswords& verifiedPasswords() {
    static VerifiedPasswords cache;
    return cache;
}

// Reads byte 7, so it needs at least eight bytes, which IsEncrypted in CheckHeader ensures first.
// Any version byte other than '1' gives the version 2 size.
qsizetype headerSize(QByteArrayView sealed) {
    return sealed[7] == kVersion1 ? kHeaderSizeV1 : kHeaderSizeV2;
}

// Unkeyed BLAKE2b of the first 73 bytes only, written into, or compared against, the 16 bytes that
// follow them.
void headerSum(const unsigned char* header, unsigned char* sum) {
    crypto_generichash(sum, kSumSize, header, kFieldsSize, nullptr, 0);
}

// Little-endian: 0x01020304 becomes the bytes 04 03 02 01, and getU32 reads them back.
void putU32(unsigned char* p, quint32 v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
quint32 getU32(const unsigned char* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// False when the derivation could not get its memory.
bool deriveKey(const QString& password, const unsigned char* salt, quint32 ops, quint32 memKiB,
               unsigned char* key, unsigned char* check) {
    const QByteArray pw = password.toUtf8();
    // One Argon2id run yields key and check together: the first KEYBYTES are the cipher key, the
    // next 16 the password check, so a wrong password shows without touching the ciphertext.
    unsigned char material[crypto_aead_xchacha20poly1305_ietf_KEYBYTES + kCheckSize];
    // The KiB count is widened to size_t before scaling, so a value read from a header cannot wrap
    // in 32 bits.
    if (crypto_pwhash(material, sizeof material, pw.constData(), static_cast<unsigned long long>(pw.size()),
                      salt, ops, static_cast<size_t>(memKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return false;
    std::memcpy(key, material, crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
    std::memcpy(check, material + crypto_aead_xchacha20poly1305_ietf_KEYBYTES, kCheckSize);
    // The derived material is wiped once copied out; the caller wipes the key.
    sodium_memzero(material, sizeof material);
    return true;
}

} // namespace

// The two gzip identification bytes, 0x1F 0x8B; a raw deflate or zlib stream does not match.
bool TfrxReportStorage::IsCompressed(QByteArrayView Bytes) {
    return Bytes.size() >= 2 && static_cast<unsigned char>(Bytes[0]) == 0x1F &&
           static_cast<unsigned char>(Bytes[1]) == 0x8B;
}

// Window bits 15 + 16 select the gzip wrapper, so the output starts with the bytes IsCompressed
// looks for. The buffer is sized by deflateBound, so one Z_FINISH call is expected to finish;
// anything short of Z_STREAM_END throws after the stream is released.
QByteArray TfrxReportStorage::Compress(QByteArrayView Plain) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib could not be initialised");
    QByteArray out;
    out.resize(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(Plain.size()))));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Plain.data()));
    zs.avail_in = static_cast<uInt>(Plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("the report could not be compressed");
    return out;
}

// Output grows in chunks that roughly double: 64 KiB while under 128 KiB are held, then as much
// again as is held, capped at the room left below kMaxInflatedSize unless that room is under 64
// KiB. At 1 MiB held, for example, the next chunk is 1 MiB. Each chunk is trimmed back to what
// inflate wrote.
std::optional<QByteArray> TfrxReportStorage::Decompress(QByteArrayView Packed, QString* Error) {
    auto failed = [Error](const QString& message) {
        if (Error) *Error = message;
        return std::nullopt;
    };
    z_stream zs{};
    // 15 + 16 accepts gzip only; a zlib or raw stream fails at its header.
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return failed(QStringLiteral("The compressed report cannot be read"));
    // Releases the inflate state on every return path, the early failures included.
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&zs, inflateEnd);
    QByteArray out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Packed.data()));
    zs.avail_in = static_cast<uInt>(Packed.size());
    for (;;) {
        int rc = Z_OK;
        while (rc == Z_OK) {
            if (out.size() >= kMaxInflatedSize)
                return failed(QStringLiteral("The compressed report is too large"));
            const qsizetype chunk =
                std::max<qsizetype>(64 * 1024, std::min(out.size(), kMaxInflatedSize - out.size()));
            const qsizetype before = out.size();
            out.resize(before + chunk);
            zs.next_out = reinterpret_cast<Bytef*>(out.data() + before);
            zs.avail_out = static_cast<uInt>(chunk);
            rc = inflate(&zs, Z_NO_FLUSH);
            out.resize(before + chunk - static_cast<qsizetype>(zs.avail_out));
            // Z_BUF_ERROR with a full output chunk and input left means only more room is needed,
            // so the loop goes on with a new chunk.
            if (rc == Z_BUF_ERROR && zs.avail_in > 0 && zs.avail_out == 0) rc = Z_OK;
        }
        if (rc != Z_STREAM_END)
            return failed(QStringLiteral("The compressed report is damaged or truncated"));
        // No input left after a stream end means the whole view was consumed.
        if (zs.avail_in == 0) break;
        // gzip allows several members in a row; they make one content.
        if (!IsCompressed(QByteArrayView(reinterpret_cast<const char*>(zs.next_in), zs.avail_in)))
            return failed(QStringLiteral("The compressed report has data after its end"));
        // Starts the next member on the same stream, keeping the output gathered so far.
        if (inflateReset(&zs) != Z_OK) return failed(QStringLiteral("The compressed report cannot be read"));
    }
    return out;
}

bool TfrxReportStorage::IsEncrypted(QByteArrayView Bytes) {
    return Bytes.size() >= 8 && std::memcmp(Bytes.data(), kMagicStem, sizeof kMagicStem) == 0;
}

// For a 100-byte plain text the result is 89 header bytes, 100 ciphertext bytes and a 16-byte tag,
// 205 in all. Salt and nonce are fresh random bytes on every call, so sealing the same text twice
// gives different output.
QByteArray TfrxReportStorage::Encrypt(QByteArrayView Plain, const QString& Password) {
    ensureSodium();
    QByteArray out(kHeaderSizeV2 + Plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    auto* h = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(h, kMagicStem, sizeof kMagicStem);
    h[7] = kVersion2;
    h[8] = kAlgArgon2idXChaCha;
    const auto ops = static_cast<quint32>(crypto_pwhash_OPSLIMIT_INTERACTIVE);
    const auto memKiB = static_cast<quint32>(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024);
    putU32(h + 9, ops);
    putU32(h + 13, memKiB);
    unsigned char* salt = h + 17;
    unsigned char* nonce = salt + kSaltSize;
    unsigned char* check = nonce + kNonceSize;
    randombytes_buf(salt, kSaltSize);
    randombytes_buf(nonce, kNonceSize);
    unsigned char key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    if (!deriveKey(Password, salt, ops, memKiB, key, check))
        throw std::runtime_error("not enough memory to derive the report key");
    // The checksum is written before sealing because the full 89-byte header, checksum included,
    // is the associated data: any later change to it makes decryption fail.
    headerSum(h, h + kFieldsSize);
    unsigned long long sealed = 0;
    // Ciphertext and tag go straight after the header in the same buffer.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        h + kHeaderSizeV2, &sealed, reinterpret_cast<const unsigned char*>(Plain.data()),
        static_cast<unsigned long long>(Plain.size()), h, kHeaderSizeV2, nullptr, nonce, key);
    sodium_memzero(key, sizeof key);
    out.resize(kHeaderSizeV2 + static_cast<qsizetype>(sealed));
    return out;
}

// Each step relies on the one before. The magic and version byte come first. Next the length must
// cover header and tag, so the checksum may read its 73 bytes. Then the checksum is checked, and
// only then the fields.
TfrxReportStorage::TUnlockResult TfrxReportStorage::CheckHeader(QByteArrayView Sealed) {
    ensureSodium();
    if (!IsEncrypted(Sealed)) return TUnlockResult::UnknownFormat;
    const char version = Sealed[7];
    if (version != kVersion1 && version != kVersion2) return TUnlockResult::UnknownFormat;
    if (Sealed.size() <
        headerSize(Sealed) + static_cast<qsizetype>(crypto_aead_xchacha20poly1305_ietf_ABYTES))
        return TUnlockResult::Damaged;
    const auto* h = reinterpret_cast<const unsigned char*>(Sealed.data());
    if (version == kVersion2) {
        unsigned char sum[kSumSize];
        headerSum(h, sum);
        if (sodium_memcmp(sum, h + kFieldsSize, kSumSize) != 0) return TUnlockResult::HeaderDamaged;
    }
    const quint32 ops = getU32(h + 9), memKiB = getU32(h + 13);
    // Version 1 cannot tell damage from a crafted header; version 2 can.
    if (h[8] != kAlgArgon2idXChaCha)
        return version == kVersion2 ? TUnlockResult::UnknownFormat : TUnlockResult::HeaderDamaged;
    // Below libsodium's own minimum the derivation could not run, so such values count as damage
    // in either version.
    if (ops < crypto_pwhash_OPSLIMIT_MIN || memKiB < crypto_pwhash_MEMLIMIT_MIN / 1024)
        return TUnlockResult::HeaderDamaged;
    // The caps are the costs Encrypt writes, so any container written here passes.
    if (ops > kMaxOpsLimit || memKiB > kMaxMemLimitKiB)
        return version == kVersion2 ? TUnlockResult::TooCostly : TUnlockResult::HeaderDamaged;
    return TUnlockResult::Ok;
}

// Plain is assigned only on Ok; every other result leaves it untouched.
TfrxReportStorage::TUnlockResult TfrxReportStorage::Decrypt(QByteArrayView Sealed, const QString& Password,
                                                            QByteArray& Plain) {
    if (const TUnlockResult header = CheckHeader(Sealed); header != TUnlockResult::Ok) return header;
    const qsizetype size = headerSize(Sealed);
    const auto* h = reinterpret_cast<const unsigned char*>(Sealed.data());
    const quint32 ops = getU32(h + 9), memKiB = getU32(h + 13);
    const unsigned char* salt = h + 17;
    const unsigned char* nonce = salt + kSaltSize;
    const unsigned char* check = nonce + kNonceSize;
    unsigned char key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    unsigned char expected[kCheckSize];
    // A derivation that cannot get its memory gives OutOfMemory here, where Encrypt throws.
    if (!deriveKey(Password, salt, ops, memKiB, key, expected)) return TUnlockResult::OutOfMemory;
    // The stored check bytes match only for the same password, salt and costs, so a mismatch is
    // reported as a wrong password before any decryption.
    if (sodium_memcmp(expected, check, kCheckSize) != 0) {
        sodium_memzero(key, sizeof key);
        return TUnlockResult::InvalidPassword;
    }
    // At least the 16-byte tag, as CheckHeader required; the buffer is one tag longer than the
    // plain text and is trimmed afterwards.
    const qsizetype bodySize = Sealed.size() - size;
    QByteArray plain(bodySize, '\0');
    unsigned long long plainSize = 0;
    // The associated data is the header of this file's own version, 73 or 89 bytes, the same bytes
    // that were sealed with.
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(plain.data()), &plainSize, nullptr, h + size,
        static_cast<unsigned long long>(bodySize), h, static_cast<unsigned long long>(size), nonce, key);
    sodium_memzero(key, sizeof key);
    // With the check bytes already right, a failing tag means the ciphertext or header was altered
    // or cut off.
    if (rc != 0) return TUnlockResult::Damaged;
    plain.resize(static_cast<qsizetype>(plainSize));
    Plain = std::move(plain);
    return TUnlockResult::Ok;
}

// Container changes the wording only for results that read differently for a container and for a
// stored password hash; Ok gives an empty string.
QString TfrxReportStorage::UnlockMessage(TUnlockResult Result, bool Container) {
    switch (Result) {
    case TUnlockResult::Ok:
        break;
    case TUnlockResult::InvalidPassword:
        return QStringLiteral("Invalid password");
    case TUnlockResult::Damaged:
        return QStringLiteral("The encrypted report is damaged or truncated");
    case TUnlockResult::HeaderDamaged:
        return QStringLiteral("The header of the encrypted report is damaged");
    case TUnlockResult::UnknownFormat:
        return Container
                   ? QStringLiteral("The encrypted report is in a format this version cannot read")
                   : QStringLiteral("The report's password is stored in a form this version cannot check");
    case TUnlockResult::TooCostly:
        return Container
                   ? QStringLiteral("The encrypted report asks for more memory or time to derive its key "
                                    "than is allowed")
                   : QStringLiteral("The report's password check asks for more memory or time than is "
                                    "allowed");
    case TUnlockResult::OutOfMemory:
        // A process memory limit is the usual cause: say how much the derivation wants.
        return (Container ? QStringLiteral("Not enough memory to derive the key of the encrypted report "
                                           "(it needs up to %1 MiB)")
                          : QStringLiteral("Not enough memory to check the report's password "
                                           "(it needs up to %1 MiB)"))
            .arg(kMaxMemLimitKiB / 1024);
    }
    // Reached for Ok and for any value outside the enumeration.
    return {};
}

// libsodium writes a self-describing string holding algorithm, version, costs, salt and hash, at
// the interactive costs, which are the caps checkHashForm allows. Throws when the memory cannot be
// had.
QString TfrxReportStorage::HashPassword(const QString& Password) {
    ensureSodium();
    const QByteArray pw = Password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("not enough memory to hash the report password (it needs " +
                                 std::to_string(crypto_pwhash_MEMLIMIT_INTERACTIVE >> 20) + " MiB)");
    // The string is ASCII and NUL-terminated within the buffer.
    return QString::fromLatin1(out);
}

// Only the prefix is looked at; CheckPassword treats anything else as a clear password.
bool TfrxReportStorage::IsPasswordHash(const QString& Stored) {
    return Stored.startsWith(u"$argon2id$");
}

namespace {

// Only hashes of the form we write, at no more than the cost we write them with.
TfrxReportStorage::TUnlockResult checkHashForm(const QString& stored) {
    // Accepts only version 19 and one lane, with unpadded base64 salt and hash; up to ten digits
    // per cost always fit an unsigned 64-bit value. A hash from HashPassword carries exactly the
    // caps and passes; one with m one KiB higher gives TooCostly.
    static const QRegularExpression form(QStringLiteral(
        R"(^\$argon2id\$v=19\$m=(\d{1,10}),t=(\d{1,10}),p=1\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]+$)"));
    const QRegularExpressionMatch m = form.match(stored);
    if (!m.hasMatch()) return TfrxReportStorage::TUnlockResult::UnknownFormat;
    if (m.captured(1).toULongLong() > kMaxMemLimitKiB || m.captured(2).toULongLong() > kMaxOpsLimit)
        return TfrxReportStorage::TUnlockResult::TooCostly;
    return TfrxReportStorage::TUnlockResult::Ok;
}

} // namespace

// Every failure, TooCostly and OutOfMemory included, becomes false.
bool TfrxReportStorage::VerifyPassword(const QString& Stored, const QString& Candidate) {
    return CheckPassword(Stored, Candidate) == TUnlockResult::Ok;
}

TfrxReportStorage::TUnlockResult TfrxReportStorage::CheckPassword(const QString& Stored,
                                                                  const QString& Candidate) {
    // Clear passwords are compared as UTF-8 bytes: lengths first, since sodium_memcmp compares a
    // fixed count, then the bytes in constant time.
    if (!IsPasswordHash(Stored)) {
        const QByteArray a = Stored.toUtf8(), b = Candidate.toUtf8();
        const bool same = a.size() == b.size() &&
                          sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
        return same ? TUnlockResult::Ok : TUnlockResult::InvalidPassword;
    }
    ensureSodium();
    // The hash string is ASCII, so Latin-1 keeps it byte for byte; a string as long as libsodium's
    // buffer for it cannot be one libsodium wrote.
    const QByteArray stored = Stored.toLatin1(), pw = Candidate.toUtf8();
    if (stored.size() >= crypto_pwhash_STRBYTES) return TUnlockResult::UnknownFormat;
    if (const TUnlockResult form = checkHashForm(Stored); form != TUnlockResult::Ok) return form;
    // A remembered pair skips the Argon2 run; only successful verifications are added, so a hit
    // stands for an earlier Ok.
    if (verifiedPasswords().contains(stored, pw)) return TUnlockResult::Ok;
    // Cleared so that a value left by an earlier call cannot pass for libsodium's.
    errno = 0;
    if (crypto_pwhash_str_verify(stored.constData(), pw.constData(),
                                 static_cast<unsigned long long>(pw.size())) != 0)
        // libsodium says EINVAL for a mismatch; anything else is the derivation failing.
        return errno == EINVAL ? TUnlockResult::InvalidPassword : TUnlockResult::OutOfMemory;
    verifiedPasswords().add(stored, pw);
    return TUnlockResult::Ok;
}
