/*
 * Reads and writes a band's print options through one table. The table pairs each boolean field
 * with its attribute name and with the value a band lacking that attribute has, so of, writeTo and
 * attributeOf agree on spelling. of reads every field and clamps the counts; writeTo reads the
 * band again and writes only the fields whose values changed.
 */
#include "BandOptions.h"

#include "ReportComponent.h"

#include <algorithm>

namespace report {

namespace {

struct StoredFlag {
    const char16_t* name;
    bool BandOptions::*member;
    // Must equal the field's initializer in BandOptions, so that a band with no attributes reads
    // as a default BandOptions.
    bool absent; // what a band that does not say has
};

constexpr StoredFlag kFlags[] = {
    {u"Visible", &BandOptions::visible, true},
    {u"Stretched", &BandOptions::stretched, false},
    {u"StartNewPage", &BandOptions::startNewPage, false},
    {u"KeepTogether", &BandOptions::keepTogether, false},
    {u"AllowSplit", &BandOptions::allowSplit, false},
    {u"KeepChild", &BandOptions::keepChild, false},
    {u"PrintOnFirstPage", &BandOptions::printOnFirstPage, true},
    {u"PrintOnLastPage", &BandOptions::printOnLastPage, true},
    {u"PrintIfDetailEmpty", &BandOptions::printIfDetailEmpty, false},
    {u"ReprintOnNewPage", &BandOptions::reprintOnNewPage, false},
    {u"KeepHeader", &BandOptions::keepHeader, false},
    {u"KeepFooter", &BandOptions::keepFooter, false},
    {u"FooterAfterEach", &BandOptions::footerAfterEach, false},
    {u"PrintChildIfInvisible", &BandOptions::printChildIfInvisible, false},
};

} // namespace

// Linear search by member pointer; a member not in the table gives an empty string.
QString BandOptions::attributeOf(Flag flag) {
    for (const auto& f : kFlags)
        if (f.member == flag) return QString::fromUtf16(f.name);
    return {};
}

BandOptions BandOptions::of(const TfrxComponent* band) {
    BandOptions o;
    for (const StoredFlag& f : kFlags)
        o.*f.member = band->PropBool(QStringView(f.name), f.absent);
    // A negative RowCount reads as 0, and Columns is held to 1..50, so 0 reads as 1 and 80 as 50.
    o.rowCount = std::max(0, band->PropInt(u"RowCount", 1));
    o.columns = std::clamp(band->PropInt(u"Columns", 1), 1, 50);
    o.columnWidth = band->PropDouble(u"ColumnWidth");
    o.columnGap = band->PropDouble(u"ColumnGap");
    o.condition = band->Prop(u"Condition");
    o.child = band->Prop(u"Child");
    return o;
}

void BandOptions::writeTo(TfrxComponent* band) const {
    // Compares against the clamped values: a stored Columns of 80 reads as 50, so writing columns
    // = 50 leaves the stored 80 in place.
    const BandOptions old = of(band);
    for (const StoredFlag& f : kFlags)
        if (this->*f.member != old.*f.member) band->SetPropBool(QString::fromUtf16(f.name), this->*f.member);
    if (rowCount != old.rowCount) band->SetPropInt(QStringLiteral("RowCount"), rowCount);
    if (columns != old.columns) band->SetPropInt(QStringLiteral("Columns"), columns);
    if (columnWidth != old.columnWidth) band->SetPropDouble(QStringLiteral("ColumnWidth"), columnWidth);
    if (columnGap != old.columnGap) band->SetPropDouble(QStringLiteral("ColumnGap"), columnGap);
    if (condition != old.condition) band->SetProp(QStringLiteral("Condition"), condition);
    if (child != old.child) band->SetProp(QStringLiteral("Child"), child);
}

} // namespace report
