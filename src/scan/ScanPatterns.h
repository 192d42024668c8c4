#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace scan {

// The scanner's three patterns, compiled once with PCRE2 (8-bit, UTF, JIT when available).
//
// Their character classes are spelled out instead of coming from caseless matching, \w and
// character tables, because PCRE2 would otherwise also accept U+017F and U+212A for ASCII
// letters, and its interpreter and JIT disagree on Latin-1 letters in \w repeats:
// - a word character is an ASCII letter or digit, "_", or one of the Latin-1 letters U+00AA,
//   U+00B5, U+00BA, U+00C0-U+00D6, U+00D8-U+00F6, U+00F8-U+00FF; nothing from U+0100 up;
// - "[A-Z]" accepts a to z too, and keywords match in any ASCII letter case;
// - the first character of the memo table name is ASCII only;
// - white space around "=" in a memo line is TAB, LF, VT, FF, CR or space (ASCII only);
// - "." stops at any line end (CR, LF, VT, FF, NEL, U+2028, U+2029).
//
// Subjects handed to the find-all passes must be valid UTF-8 (scan::ReportText is); they are not
// validated again, which would make every find-all quadratic.
class ScanPatterns {
public:
    using DataSetMatch = std::function<void(std::string_view Name)>;
    using FieldMatch = std::function<void(std::string_view Table, std::string_view Field)>;

    static const ScanPatterns& instance();

    // Group 1 of every match of DataSetName="([A-Z]\w{0,50})", left to right. Looks for the
    // "tN" of the keyword first and lets PCRE2 decide each match from there.
    void forEachDataSetName(std::string_view Text, const DataSetMatch& OnMatch) const;
    // The same matches from a plain PCRE2 find-all over the whole text.
    void forEachDataSetNamePlain(std::string_view Text, const DataSetMatch& OnMatch) const;
    // Groups 1 and 2 of every match of ([A-Z]\w{0,50})\."(\w[^"\r\n]*)", left to right.
    // Looks for the `."` every match holds first and lets PCRE2 decide each match from there.
    void forEachFieldReference(std::string_view Text, const FieldMatch& OnMatch) const;
    // The texts of field matches seen so far, whole ("Table.\"Field\"").
    struct SeenHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using SeenFieldMatches = std::unordered_set<std::string, SeenHash, std::equal_to<>>;
    // As forEachFieldReference, but only matches whose text is not in Seen yet are reported,
    // and added to it. A candidate whose text up to its closing quote is in Seen is passed
    // over without asking PCRE2 again: the same bytes always make the same match, and most
    // references in a report are repeats.
    void forEachNewFieldReference(std::string_view Text, SeenFieldMatches& Seen,
                                  const FieldMatch& OnNew) const;
    // The same matches from a plain PCRE2 find-all over the whole text; the reference the
    // fast form is checked against.
    void forEachFieldReferencePlain(std::string_view Text, const FieldMatch& OnMatch) const;

    // ^(\w+)\.ExtraFields\s*=\s*(.+) against one memo line.
    bool matchExtraFields(const QString& Line, QString* Table, QString* Fields) const;

    ScanPatterns(const ScanPatterns&) = delete;
    ScanPatterns& operator=(const ScanPatterns&) = delete;

private:
    ScanPatterns();
    ~ScanPatterns();
    template <typename OnMatch>
    void scanFieldReferences(std::string_view Text, SeenFieldMatches* Seen, OnMatch&& onMatch) const;

    struct Compiled;
    Compiled* m_dataSet;
    Compiled* m_dataSetAnchored;
    Compiled* m_field;
    Compiled* m_fieldAnchored; // the field pattern anchored at compile time, so that JIT runs it
    Compiled* m_extraFields;
};

} // namespace scan
