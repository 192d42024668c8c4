#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The templates the tests read: our own fixtures in the repository, each showing one thing
// real files do, and the folder of real third-party templates when it is there.
namespace testfiles {

inline QStringList templatesIn(const QString& folder) {
    const QDir dir(folder);
    QStringList out;
    for (const QString& name : dir.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

inline QString fixtureDir() {
    return QStringLiteral(ORLINDE_SOURCE_DIR "/tests/fixtures");
}

inline QString fixture(const QString& name) {
    return fixtureDir() + u'/' + name;
}

inline QStringList fixtureFiles() {
    return templatesIn(fixtureDir());
}

// ORLINDE_CORPUS_DIR from the environment, else the shared corpus beside the source tree.
inline QString corpusDir() {
    const QString fromEnvironment = qEnvironmentVariable("ORLINDE_CORPUS_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(ORLINDE_DEFAULT_CORPUS_DIR) : fromEnvironment;
}

// Empty when the folder is absent.
inline QStringList corpusFiles() {
    return templatesIn(corpusDir());
}

inline bool corpusPresent() {
    return QFileInfo(corpusDir()).isDir();
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace testfiles

// Skips the test, with one line saying where it looked, when the corpus folder is absent;
// fails it when the folder is there but holds no templates.
#define ORLINDE_REQUIRE_CORPUS()                                                                             \
    do {                                                                                                     \
        if (!testfiles::corpusPresent())                                                                     \
            GTEST_SKIP() << "no corpus folder at " << testfiles::corpusDir().toStdString()                   \
                         << "; set ORLINDE_CORPUS_DIR to a folder of .fr3 templates to run this test";       \
        if (testfiles::corpusFiles().isEmpty())                                                              \
            FAIL() << "the corpus folder " << testfiles::corpusDir().toStdString()                           \
                   << " holds no .fr3 templates";                                                            \
    } while (false)
