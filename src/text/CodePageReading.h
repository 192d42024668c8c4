#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

namespace text {

// How bytes that are not UTF-8 read in one code page. Each byte beyond ASCII is judged by the
// word it falls in: good when the word is what a writer of that code page types (letters of one
// script, sensible letter case, common characters), bad when it is nonsense (scripts mixed in a
// word, capitals inside a word, accents on every letter, symbols among letters, rare
// characters of a double-byte code page, Latin letters that no one language writes together),
// neutral otherwise (digits, punctuation, a non-Latin word with a Latin letter in it).
class CodePageReading {
public:
    CodePageReading(QByteArrayView sample, int codePage);

    int codePage() const { return m_codePage; }
    // Every byte is a character, or part of one, in the code page.
    bool isPossible() const { return m_possible; }
    int highBytes() const { return m_highBytes; }
    int goodBytes() const { return m_goodBytes; }
    int badBytes() const { return m_badBytes; }
    // Good bytes less three times the bad ones: nonsense costs more than sense earns.
    int score() const { return m_goodBytes - 3 * m_badBytes; }
    // Possible, with a few good bytes and hardly any bad ones.
    bool isPlausible() const;
    const QString& text() const { return m_text; }

private:
    struct Unit {
        char32_t ch = 0;
        unsigned char lead = 0, trail = 0, length = 1;
        bool high() const { return lead >= 0x80; }
    };

    bool decode(QByteArrayView sample);
    void judge();
    void judgeWord(qsizetype begin, qsizetype end);
    bool isRare(const Unit& u) const;
    void judgeAlphabet();

    int m_codePage;
    bool m_possible = false;
    int m_highBytes = 0, m_goodBytes = 0, m_badBytes = 0;
    QList<Unit> m_units;
    QString m_text;
    // Accented Latin letters of the good words, small, with how often each occurs.
    QHash<char32_t, int> m_accented;
};

} // namespace text
