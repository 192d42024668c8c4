/*
 * Maps family names from templates to the face that prints, caching each answer under a key of the
 * trimmed, case-folded name, guarded by a mutex shared by all threads.
 */
#include "FontResolver.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutex>

namespace render {

FontResolver::Choice FontResolver::resolve(const QString& family) {
    static QMutex mutex;
    static QHash<QString, Choice> cache;
    // " Arial " and "arial" share one cache entry.
    const QString key = family.trimmed().toCaseFolded();
    const QMutexLocker lock(&mutex);
    if (const auto it = cache.constFind(key); it != cache.cend()) return *it;
    Choice choice;
    // A blank or installed family is used as it is and is not marked substituted.
    if (family.trimmed().isEmpty() || QFontDatabase::hasFamily(family.trimmed())) {
        choice.family = family.trimmed();
    } else {
        // A lone family: Qt hands it to fontconfig, whose substitution rules pick the face.
        const QFont wanted(family.trimmed());
        choice.family = QFontInfo(wanted).family();
        choice.substituted = true;
        // Metric compatibility is judged by the substitute's family name alone.
        choice.sameMetrics = choice.family.startsWith(u"Liberation ") || choice.family == u"Carlito" ||
                             choice.family == u"Caladea";
    }
    cache.insert(key, choice);
    return choice;
}

QStringList FontResolver::familiesFor(const QString& family) {
    const Choice choice = resolve(family);
    // Without a substitution the QFont gets only the named family.
    if (!choice.substituted || choice.family.isEmpty()) return {family.trimmed()};
    return {family.trimmed(), choice.family};
}

} // namespace render
