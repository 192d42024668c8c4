/*
 * Splits one line of script code into highlighter tokens, and carries an open brace or (* *)
 * comment over to the next line through the caller's State. tokenizeLine walks the line once and
 * picks each token's kind from its first character: comments and directives, quoted strings joined
 * with #-codes, double-quoted names, $hex and decimal numbers, words, and single-character
 * symbols. Words are classed as keywords, type names or identifiers by folding their case and
 * binary-searching the two tables, which the static_asserts keep sorted. White space yields no
 * token.
 */
#include "PascalLexer.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Lower case and sorted: looked up by binary search.
// clang-format off
constexpr std::u16string_view kKeywords[] = {
    u"and"sv,       u"array"sv,     u"as"sv,        u"begin"sv,     u"break"sv,     u"case"sv,
    u"class"sv,     u"const"sv,     u"constructor"sv, u"continue"sv, u"destructor"sv, u"div"sv,
    u"do"sv,        u"downto"sv,    u"else"sv,      u"end"sv,       u"except"sv,    u"exit"sv,
    u"false"sv,     u"finally"sv,   u"for"sv,       u"forward"sv,   u"function"sv,  u"goto"sv,
    u"if"sv,        u"implementation"sv, u"in"sv,   u"inherited"sv, u"interface"sv, u"is"sv,
    u"label"sv,     u"mod"sv,       u"nil"sv,       u"not"sv,       u"of"sv,        u"or"sv,
    u"out"sv,       u"procedure"sv, u"program"sv,   u"property"sv,  u"raise"sv,     u"record"sv,
    u"repeat"sv,    u"set"sv,       u"shl"sv,       u"shr"sv,       u"then"sv,      u"to"sv,
    u"true"sv,      u"try"sv,       u"type"sv,      u"unit"sv,      u"until"sv,     u"uses"sv,
    u"var"sv,       u"while"sv,     u"with"sv,      u"xor"sv,
};
// clang-format on
static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords)));

// clang-format off
constexpr std::u16string_view kTypes[] = {
    u"boolean"sv,  u"byte"sv,     u"cardinal"sv,  u"char"sv,     u"currency"sv, u"double"sv,
    u"extended"sv, u"int64"sv,    u"integer"sv,   u"longint"sv,  u"real"sv,     u"shortint"sv,
    u"single"sv,   u"smallint"sv, u"string"sv,    u"tdate"sv,    u"tdatetime"sv, u"tfrxcomponent"sv,
    u"tobject"sv,  u"ttime"sv,    u"variant"sv,   u"word"sv,
};
// clang-format on
static_assert(std::is_sorted(std::begin(kTypes), std::end(kTypes)));

// Folds only ASCII capitals (code plus 32) into a stack buffer and binary-searches the sorted
// table. Longer words are rejected up front, which loses nothing because no entry in either table
// is longer than 16 characters. Non-ASCII letters are kept as they are, so such words never match.
template <size_t N> bool containsWord(const std::u16string_view (&sorted)[N], QStringView word) {
    constexpr qsizetype kLongest = 16;
    if (word.size() > kLongest) return false;
    char16_t buf[kLongest];
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word.at(i).unicode();
        buf[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    return std::binary_search(std::begin(sorted), std::end(sorted),
                              std::u16string_view(buf, static_cast<size_t>(word.size())));
}

bool isIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}

bool isIdentChar(QChar c) {
    // Marks too: vowel signs and diacritics of names in many scripts.
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

// Accepts only ASCII 0-9, unlike QChar::isDigit, which also accepts digits of other scripts.
bool isDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return isDigit(c) || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

} // namespace

namespace script {

bool PascalLexer::isKeyword(QStringView word) {
    return containsWord(kKeywords, word);
}

bool PascalLexer::isTypeName(QStringView word) {
    return containsWord(kTypes, word);
}

std::vector<PascalToken> PascalLexer::tokenizeLine(QStringView line, State& state) {
    using K = PascalToken::Kind;
    std::vector<PascalToken> tokens;
    const qsizetype n = line.size();

    // Where the comment the state is in ends (just after its closing mark), or the line's end.
    auto commentEnd = [&](qsizetype from) -> qsizetype {
        // Reads which closing mark to look for from the current state, so callers set the state
        // before calling. When the mark is found the state returns to Normal; otherwise the
        // comment runs past the line and the state stays as it is for the next line.
        const bool brace = state == State::InBraceComment;
        const qsizetype end = brace ? line.indexOf(u'}', from) : line.indexOf(u"*)", from);
        if (end < 0) return n;
        state = State::Normal;
        return end + (brace ? 1 : 2);
    };

    qsizetype i = 0;
    // A comment left open by the previous line covers the start of this one. For example, with
    // state InStarComment the line 'x *) y' gives a Comment token of length 4, and scanning
    // resumes at ' y'.
    if (state != State::Normal) {
        i = commentEnd(0);
        tokens.push_back({K::Comment, 0, i});
    }
    while (i < n) {
        const QChar c = line.at(i);
        const qsizetype start = i;
        if (c.isSpace()) {
            ++i;
        } else if (c == u'/' && i + 1 < n && line.at(i + 1) == u'/') {
            // A // comment runs to the end of the line and never changes the state.
            tokens.push_back({K::Comment, i, n - i});
            i = n;
        } else if (c == u'{' || (c == u'(' && i + 1 < n && line.at(i + 1) == u'*')) {
            const bool brace = c == u'{';
            // Only {$ makes a Directive; (*$ stays an ordinary comment. The search for the closing
            // mark starts after the opening mark, so '(*)' does not close itself.
            const K kind = brace && i + 1 < n && line.at(i + 1) == u'$' ? K::Directive : K::Comment;
            state = brace ? State::InBraceComment : State::InStarComment;
            i = commentEnd(i + (brace ? 1 : 2));
            tokens.push_back({kind, start, i - start});
        } else if (c == u'\'' || c == u'#') {
            // Quoted parts and #13 / #$0D character codes written together make one string.
            while (i < n && (line.at(i) == u'\'' || line.at(i) == u'#')) {
                // A run such as 'a'#13#10'b' becomes one String token. A '#' with no digits after
                // it still moves i by one.
                if (line.at(i) == u'\'') {
                    // An unclosed quote runs the token to the end of the line, and decodeString in
                    // the tokenizer then reports it.
                    for (++i; i < n; ++i) {
                        if (line.at(i) != u'\'') continue;
                        if (i + 1 < n && line.at(i + 1) == u'\'') {
                            ++i; // a doubled quote stands for one
                            continue;
                        }
                        ++i;
                        break;
                    }
                } else if (i + 1 < n && line.at(i + 1) == u'$') {
                    for (i += 2; i < n && isHexDigit(line.at(i));)
                        ++i;
                } else {
                    for (++i; i < n && isDigit(line.at(i));)
                        ++i;
                }
            }
            tokens.push_back({K::String, start, i - start});
        } else if (c == u'"') {
            // "Field" names of <Table."Field">, and strings of report expressions.
            const qsizetype close = line.indexOf(u'"', i + 1);
            // Without a closing double quote, the token runs to the end of the line.
            i = close < 0 ? n : close + 1;
            tokens.push_back({K::String, start, i - start});
        } else if (c == u'$' && i + 1 < n && isHexDigit(line.at(i + 1))) {
            for (++i; i < n && isHexDigit(line.at(i));)
                ++i;
            tokens.push_back({K::Number, start, i - start});
        } else if (isDigit(c)) {
            while (i < n && isDigit(line.at(i)))
                ++i;
            // A fraction needs a digit after the dot, so '1..5' stays 1, then two '.' symbols,
            // then 5.
            if (i + 1 < n && line.at(i) == u'.' && isDigit(line.at(i + 1)))
                for (++i; i < n && isDigit(line.at(i));)
                    ++i;
            // An exponent is taken only when digits follow the optional sign. For '2e' the number
            // ends before 'e', and 'e' then starts an identifier.
            if (i < n && (line.at(i) == u'e' || line.at(i) == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (line.at(j) == u'+' || line.at(j) == u'-')) ++j;
                if (j < n && isDigit(line.at(j)))
                    for (i = j; i < n && isDigit(line.at(i));)
                        ++i;
            }
            tokens.push_back({K::Number, start, i - start});
        } else if (isIdentStart(c)) {
            while (i < n && isIdentChar(line.at(i)))
                ++i;
            const QStringView word = line.mid(start, i - start);
            // No word appears in both tables, so checking keywords first decides nothing between
            // them.
            const K kind = isKeyword(word) ? K::Keyword : isTypeName(word) ? K::Type : K::Identifier;
            tokens.push_back({kind, start, i - start});
        } else {
            // Every other character becomes its own one-character Symbol, including each half of
            // ':='. Pairing symbols is left to the tokenizer.
            ++i;
            tokens.push_back({K::Symbol, start, 1});
        }
    }
    return tokens;
}

} // namespace script
