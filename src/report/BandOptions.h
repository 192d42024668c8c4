#pragma once

#include <QString>

class TfrxComponent;

namespace report {

// What a band's attributes say about when and how it prints. Absent flags read as a band
// in a new report has them.
struct BandOptions {
    bool visible = true;
    bool stretched = false;
    bool startNewPage = false;
    bool keepTogether = false;
    bool allowSplit = false;
    bool keepChild = false;
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    bool printIfDetailEmpty = false;
    bool reprintOnNewPage = false;
    bool keepHeader = false;
    bool keepFooter = false;
    bool footerAfterEach = false;
    bool printChildIfInvisible = false;
    // Data bands: records without a data set, and the columns across the page.
    int rowCount = 1;
    int columns = 1;
    double columnWidth = 0;
    double columnGap = 0;
    QString condition; // a group header's
    QString child;     // the child band's name

    using Flag = bool BandOptions::*;
    // The attribute that stores a flag.
    static QString attributeOf(Flag flag);

    static BandOptions of(const TfrxComponent* band);
    // Writes the flags that differ from the band's attributes.
    void writeTo(TfrxComponent* band) const;
    bool operator==(const BandOptions&) const = default;
};

} // namespace report
