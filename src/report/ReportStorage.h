#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// How templates are stored besides plain XML: gzip-compressed, and encrypted in our own
// container (Argon2id key derivation, XChaCha20-Poly1305; the header holds the magic, the
// key-derivation parameters, salt and nonce and a checksum of itself, and is authenticated
// with the content).
//
// What a file may ask of the key derivation and of the password check is capped at what we
// write ourselves (libsodium's interactive limits): a crafted file cannot tie up the machine.
class TfrxReportStorage {
public:
    // Inflated content is capped so that a small hostile file cannot take all memory; a plain
    // file is held to the same size.
    static constexpr qsizetype kMaxInflatedSize = qsizetype(1) << 30;

    static bool IsCompressed(QByteArrayView Bytes);
    static QByteArray Compress(QByteArrayView Plain);
    // Reads every gzip member, one after the other. Nothing, with *Error set, for damaged or
    // truncated data and for anything after the last member.
    static std::optional<QByteArray> Decompress(QByteArrayView Packed, QString* Error);

    static bool IsEncrypted(QByteArrayView Bytes);
    static QByteArray Encrypt(QByteArrayView Plain, const QString& Password);
    // The outcome of decrypting a container or checking a password against a stored hash.
    enum class TUnlockResult {
        Ok,
        InvalidPassword,
        Damaged,       // the content does not authenticate, or is cut off
        HeaderDamaged, // the header's checksum or its fields are wrong
        UnknownFormat, // a container version, algorithm or hash form we do not know
        TooCostly,     // the key derivation asks for more than we allow
        OutOfMemory,   // the key derivation could not get its memory
    };
    // Whether the container's header can be used, before any password is asked for.
    static TUnlockResult CheckHeader(QByteArrayView Sealed);
    static TUnlockResult Decrypt(QByteArrayView Sealed, const QString& Password, QByteArray& Plain);
    // The message a load reports for a result other than Ok, of a container's decryption or
    // (Container false) of the check of a report's own password.
    static QString UnlockMessage(TUnlockResult Result, bool Container);

    // A salted Argon2id hash of a report password, and its check; Stored may also be a
    // clear password as older files hold it. A pair that verified is remembered (as a keyed
    // digest): the scanner's copy, the real load and every reload of the design ask again.
    static QString HashPassword(const QString& Password);
    static bool IsPasswordHash(const QString& Stored);
    static bool VerifyPassword(const QString& Stored, const QString& Candidate);
    static TUnlockResult CheckPassword(const QString& Stored, const QString& Candidate);
};
