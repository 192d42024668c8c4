#pragma once

#include "ReportComponent.h"

// A page of a report: the data page, a report page or a dialog page.
class TfrxPage : public TfrxComponent {
public:
    using TfrxComponent::TfrxComponent;
};

// The report's first page, holding data components and the definition memo.
class TfrxDataPage : public TfrxPage {
public:
    TfrxDataPage() : TfrxPage(QByteArrayLiteral("TfrxDataPage")) {}
    using TfrxPage::TfrxPage;
};

namespace report {

enum class PrinterOrientation { poPortrait, poLandscape };

} // namespace report

// A printable page. Sizes and margins are in millimetres.
class TfrxReportPage : public TfrxPage {
public:
    TfrxReportPage() : TfrxPage(QByteArrayLiteral("TfrxReportPage")) {}
    using TfrxPage::TfrxPage;

    // Absent values read as an A4 portrait page with 10 mm margins.
    int PaperSize() const { return PropInt(u"PaperSize", 9); }
    double PaperWidth() const { return PropDouble(u"PaperWidth", 210); }
    double PaperHeight() const { return PropDouble(u"PaperHeight", 297); }
    double LeftMargin() const { return PropDouble(u"LeftMargin", 10); }
    double RightMargin() const { return PropDouble(u"RightMargin", 10); }
    double TopMargin() const { return PropDouble(u"TopMargin", 10); }
    double BottomMargin() const { return PropDouble(u"BottomMargin", 10); }
    report::PrinterOrientation Orientation() const;

    void SetPaperSize(int V) { SetPropInt(QStringLiteral("PaperSize"), V); }
    void SetPaperWidth(double V) { SetPropDouble(QStringLiteral("PaperWidth"), V); }
    void SetPaperHeight(double V) { SetPropDouble(QStringLiteral("PaperHeight"), V); }
    void SetLeftMargin(double V) { SetPropDouble(QStringLiteral("LeftMargin"), V); }
    void SetRightMargin(double V) { SetPropDouble(QStringLiteral("RightMargin"), V); }
    void SetTopMargin(double V) { SetPropDouble(QStringLiteral("TopMargin"), V); }
    void SetBottomMargin(double V) { SetPropDouble(QStringLiteral("BottomMargin"), V); }
    void SetOrientation(report::PrinterOrientation V);
};

class TfrxDialogPage : public TfrxPage {
public:
    TfrxDialogPage() : TfrxPage(QByteArrayLiteral("TfrxDialogPage")) {}
    using TfrxPage::TfrxPage;
};
