#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// How templates are stored besides plain XML: gzip-compressed, and encrypted in our own
// container (Argon2id key derivation, XChaCha20-Poly1305; the header holds the magic, the
// key-derivation parameters, salt and nonce, and is authenticated with the content).
class TfrxReportStorage {
public:
    // Inflated content is capped so that a small hostile file cannot take all memory.
    static constexpr qsizetype kMaxInflatedSize = qsizetype(1) << 30;

    static bool IsCompressed(QByteArrayView Bytes);
    static QByteArray Compress(QByteArrayView Plain);
    // Nothing, with *Error set, for damaged or truncated data.
    static std::optional<QByteArray> Decompress(QByteArrayView Packed, QString* Error);

    static bool IsEncrypted(QByteArrayView Bytes);
    static QByteArray Encrypt(QByteArrayView Plain, const QString& Password);
    enum class TDecryptResult { Ok, InvalidPassword, Damaged };
    static TDecryptResult Decrypt(QByteArrayView Sealed, const QString& Password, QByteArray& Plain);

    // A salted Argon2id hash of a report password, and its check; Stored may also be a
    // clear password as older files hold it.
    static QString HashPassword(const QString& Password);
    static bool IsPasswordHash(const QString& Stored);
    static bool VerifyPassword(const QString& Stored, const QString& Candidate);
};
