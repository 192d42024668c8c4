/*
 * Turns the part names of a split report into paths inside one output folder. place splits a name
 * on '/', cleans each component with forbidden and shorten, and joins them again. It then looks
 * the case-folded result up in m_given and tries -2, -3, ... through numbered until the path is
 * free. The chosen path is recorded, so every later call sees it. safeValue applies the same
 * character rule to a single value, '/' included, so the value can never add a folder level.
 */
#include "OutputNames.h"

#include <QDir>
#include <QStringList>

namespace rendertool {

namespace {

// Room below the usual 255-byte limit for a number and the save's temporary name.
constexpr qsizetype kMaxComponentBytes = 200;

bool forbidden(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\:*?\"<>|").contains(c);
}

// Keeps the extension and as much of the stem as fits.
QString shorten(const QString& component) {
    // The limit is counted in UTF-8 bytes, not characters, so one accented letter can use two of
    // the 200.
    if (component.toUtf8().size() <= kMaxComponentBytes) return component;
    const qsizetype dot = component.lastIndexOf(u'.');
    // The suffix counts as an extension only when the dot is not the first character and the
    // suffix, dot included, is at most 10 characters: "notes.tar.gz" keeps ".gz".
    const QString ext = dot > 0 && component.size() - dot <= 10 ? component.mid(dot) : QString();
    QString stem = component.left(component.size() - ext.size());
    while (!stem.isEmpty() && (stem + ext).toUtf8().size() > kMaxComponentBytes) {
        stem.chop(1);
        // Removing a low surrogate leaves its high surrogate at the end, so that is removed too,
        // and no half character is written.
        if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    }
    return stem + ext;
}

QString numbered(const QString& path, int n) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // The number goes before the last component's extension, or at the end when there is none:
    // ("out/x.pdf", 2) gives "out/x-2.pdf", and ("out/readme", 2) gives "out/readme-2".
    const qsizetype at = dot > slash + 1 ? dot : path.size();
    return path.left(at) + QStringLiteral("-%1").arg(n) + path.mid(at);
}

} // namespace

OutputNames::OutputNames(QString folder) : m_folder(std::move(folder)) {}

QString OutputNames::safeValue(const QString& value) {
    QString out = value;
    for (QChar& c : out)
        if (forbidden(c)) c = u'_';
    return out;
}

QString OutputNames::place(const QString& name, QString* note) {
    QStringList parts;
    for (const QString& raw : name.split(u'/')) {
        QString c = raw.trimmed();
        for (QChar& ch : c)
            if (ch != u'/' && forbidden(ch)) ch = u'_';
        // Trailing dots and spaces vanish on some file systems; two names would meet.
        while (c.endsWith(u'.') || c.endsWith(u' '))
            c.chop(1);
        // A component made only of dots or spaces, such as "." or "..", ends up empty and becomes
        // "_", so it cannot climb out of the folder.
        if (c.isEmpty()) {
            if (raw.isEmpty()) continue; // "a//b"
            c = QStringLiteral("_");
        }
        // A part's file is never hidden.
        if (c.startsWith(u'.')) c.prepend(u'_');
        parts << shorten(c);
    }
    // A name with nothing left, such as "" or "/", still gets the file "_".
    if (parts.isEmpty()) parts << QStringLiteral("_");
    QString relative = parts.join(u'/');
    const QString wanted = relative;
    // Numbering always starts again from the cleaned name, so a third "x.pdf" becomes "x-3.pdf",
    // never "x-2-2.pdf".
    for (int n = 2; m_given.contains(relative.toCaseFolded()); ++n)
        relative = numbered(wanted, n);
    m_given.insert(relative.toCaseFolded());
    if (note) {
        // madeSafe compares with the raw input, so trimming spaces alone also produces a note.
        const bool madeSafe = wanted != name, taken = relative != wanted;
        const QString what = madeSafe && taken ? QStringLiteral("was made safe and was given before")
                             : madeSafe        ? QStringLiteral("was made safe")
                                               : QStringLiteral("was given before");
        *note = madeSafe || taken
                    ? QStringLiteral("the name \"%1\" %2; written as \"%3\"").arg(name, what, relative)
                    : QString();
    }
    return QDir(m_folder).filePath(relative);
}

} // namespace rendertool
