#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Replaces a file's content all or nothing, and keeps what the file was. Every save of a
// user's file goes through here (reports, rendered outputs).
//
// - The target is followed through symbolic links, except a link in a shared sticky folder
//   (world-writable, like /tmp) that belongs neither to us nor to the folder's owner: another
//   user may have planted it (the kernel's protected-symlinks rule). The rule holds for every
//   component of the path, a link to a folder as much as one to the file.
// - A target that exists and is not a regular file (directory, device, FIFO, socket) is
//   refused; it is never replaced by a regular file.
// - The new content goes to a temporary file in the target's folder (unnamed where the file
//   system allows, else a hidden name that fits the name limit), is synced, gets the old
//   file's owner and group (where the process may change them), mode bits and extended
//   attributes, and is renamed over the target; then the folder is synced. Any failure leaves
//   the old file as it was and is reported with the system's reason.
// - A file with other hard links is replaced too (the other names keep the old content); the
//   returned warnings say so.
// - Temporaries of our own naming left next to the target by a save that was killed are
//   removed by the next save of that file.
class AtomicFile {
public:
    // Throws Exception ("Cannot save file <name>: <reason>"). Returns warnings for the user.
    // fileName may carry bytes that are not UTF-8 (see NativePath).
    static QStringList write(const QString& fileName, QByteArrayView content);

    // The part of the temporary names for a target called name (its last path component,
    // as bytes) that precedes the random tail, in a folder whose names hold at most nameMax
    // bytes: "." + name (shortened when needed) + "~orlinde.".
    static QByteArray temporaryPrefix(const QByteArray& name, long nameMax);
    static constexpr int kRandomTail = 6;
};
