/*
 * Answers the canvas's questions about element classes and objects: whether a class is a band or a
 * data band, an object's kind and page kind (passed on to the report layer), a short display name,
 * a band's print rank, and the insert palette. The palette is built on the first call into a
 * function-local static list that is never changed afterwards. Pointers that paletteEntry returns
 * into it therefore stay valid for the rest of the run. Lookups in both the rank table and the
 * palette are linear scans in list order.
 */
#include "ObjectCatalog.h"

#include "CanvasUnits.h"
#include "report/AttributeNames.h"
#include "report/Report.h"

namespace canvas {

bool isBandClass(const QByteArray& elementClass) {
    return report::bandClassOf(elementClass) != nullptr;
}

bool isDataBandClass(const QByteArray& elementClass) {
    return report::isDataBandClass(elementClass);
}

// Only an object with a Name property counts. A null pointer gives false, so callers need not
// check for null first.
bool isReportObject(const TfrxComponent* object) {
    return object && object->HasProp(report::attr::Name);
}

// The page must not be null. Only descendants are counted, at every depth, and the page itself is
// not. The visitor returns true so the walk never stops early.
int countReportObjects(const TfrxComponent* page) {
    int n = 0;
    page->ForEachDescendant([&n](TfrxComponent* c) {
        if (isReportObject(c)) ++n;
        return true;
    });
    return n;
}

PageKind pageKindOf(const TfrxComponent* page) {
    return report::pageKindOf(page);
}

ObjectKind kindOf(const TfrxComponent* object) {
    return report::objectKindOf(object);
}

// At most one prefix and at most one suffix are removed. For example, "TfrxMemoView" gives "Memo"
// and "TfrxButtonControl" gives "Button". The size checks keep a bare suffix from becoming empty:
// "TfrxView" leaves "View", which has size 4, not more than 4, so it stays "View".
QString shortClassName(const QByteArray& elementClass) {
    QByteArray n = elementClass;
    if (n.startsWith("Tfrx"))
        n = n.mid(4);
    else if (n.startsWith("Tfcx"))
        n = n.mid(4);
    else if (n.startsWith('T'))
        n = n.mid(1);
    if (n.endsWith("View") && n.size() > 4)
        n.chop(4);
    else if (n.endsWith("Control") && n.size() > 7)
        n.chop(7);
    return QString::fromLatin1(n);
}

// The rank is the class's index in this table, so Overlay is 0 and PageFooter is 17. A class that
// is not listed gets the table's length, 18, so unknown classes sort after every known band.
int bandPrintRank(const QByteArray& elementClass) {
    static const char* const order[] = {
        "TfrxOverlay",       "TfrxReportTitle",  "TfrxPageHeader",  "TfrxColumnHeader",  "TfrxHeader",
        "TfrxGroupHeader",   "TfrxMasterData",   "TfrxDetailData",  "TfrxSubdetailData", "TfrxDataBand4",
        "TfrxDataBand5",     "TfrxDataBand6",    "TfrxGroupFooter", "TfrxFooter",        "TfrxChild",
        "TfrxReportSummary", "TfrxColumnFooter", "TfrxPageFooter",
    };
    int i = 0;
    for (const char* o : order) {
        if (elementClass == o) return i;
        ++i;
    }
    return i;
}

const QList<PaletteEntry>& paletteEntries() {
    // The lambda runs once, when the static is first initialised. Bands, views and controls are
    // appended in that order, which is the order the palette lists them in.
    static const QList<PaletteEntry> entries = [] {
        QList<PaletteEntry> e;
        // Bands get a width of 0 because their width follows the page. Only their height,
        // converted from millimetres, is stored.
        auto band = [&e](const char* cls, const char* caption, const char* prefix, double h) {
            e.append(
                {cls, QString::fromLatin1(caption), QString::fromLatin1(prefix), QSizeF(0, h), true, false});
        };
        auto view = [&e](const char* cls, const char* caption, const char* prefix, double w, double h) {
            e.append(
                {cls, QString::fromLatin1(caption), QString::fromLatin1(prefix), QSizeF(w, h), false, false});
        };
        // Dialog controls are given in plain pixels, not through mmToPx. For example, the Button
        // entry is 75 by 25 px at any zoom or unit.
        auto control = [&e](const char* cls, const char* caption, const char* prefix, double w, double h) {
            e.append(
                {cls, QString::fromLatin1(caption), QString::fromLatin1(prefix), QSizeF(w, h), false, true});
        };
        band("TfrxReportTitle", "Report Title", "ReportTitle", mmToPx(10));
        band("TfrxPageHeader", "Page Header", "PageHeader", mmToPx(6));
        band("TfrxColumnHeader", "Column Header", "ColumnHeader", mmToPx(6));
        band("TfrxHeader", "Header", "Header", mmToPx(6));
        band("TfrxMasterData", "Master Data", "MasterData", mmToPx(6));
        band("TfrxDetailData", "Detail Data", "DetailData", mmToPx(6));
        band("TfrxSubdetailData", "Subdetail Data", "SubdetailData", mmToPx(6));
        band("TfrxGroupHeader", "Group Header", "GroupHeader", mmToPx(6));
        band("TfrxGroupFooter", "Group Footer", "GroupFooter", mmToPx(6));
        band("TfrxFooter", "Footer", "Footer", mmToPx(6));
        band("TfrxChild", "Child", "Child", mmToPx(6));
        band("TfrxColumnFooter", "Column Footer", "ColumnFooter", mmToPx(6));
        band("TfrxReportSummary", "Report Summary", "ReportSummary", mmToPx(10));
        band("TfrxPageFooter", "Page Footer", "PageFooter", mmToPx(6));
        band("TfrxOverlay", "Overlay", "Overlay", mmToPx(10));
        view("TfrxMemoView", "Text", "Memo", mmToPx(25), mmToPx(5));
        view("TfrxSysMemoView", "System Text", "SysMemo", mmToPx(25), mmToPx(5));
        // The line's height is 0. ObjectItem::shape later gives such zero-height boxes a few
        // pixels to grab.
        view("TfrxLineView", "Line", "Line", mmToPx(25), 0);
        view("TfrxShapeView", "Shape", "Shape", mmToPx(20), mmToPx(10));
        view("TfrxPictureView", "Picture", "Picture", mmToPx(20), mmToPx(20));
        view("TfrxChartView", "Chart", "Chart", mmToPx(70), mmToPx(40));
        view("TfrxBarCodeView", "Barcode", "BarCode", mmToPx(30), mmToPx(10));
        view("TfrxOLEView", "OLE Object", "OLE", mmToPx(25), mmToPx(20));
        view("TfrxRichView", "Rich Text", "Rich", mmToPx(50), mmToPx(10));
        view("TfrxDBCrossView", "Cross-tab", "DBCross", mmToPx(50), mmToPx(20));
        view("TfrxCheckBoxView", "Check Box", "CheckBox", mmToPx(5), mmToPx(5));
        view("TfrxGradientView", "Gradient", "Gradient", mmToPx(25), mmToPx(10));
        view("TfrxSubreport", "Subreport", "Subreport", mmToPx(25), mmToPx(5));
        control("TfrxLabelControl", "Label", "Label", 60, 16);
        control("TfrxEditControl", "Edit", "Edit", 121, 21);
        control("TfrxMemoControl", "Memo", "Memo", 185, 89);
        control("TfrxButtonControl", "Button", "Button", 75, 25);
        control("TfrxCheckBoxControl", "Check Box", "CheckBox", 97, 17);
        control("TfrxRadioButtonControl", "Radio Button", "RadioButton", 113, 17);
        control("TfrxListBoxControl", "List Box", "ListBox", 121, 97);
        control("TfrxComboBoxControl", "Combo Box", "ComboBox", 145, 21);
        control("TfrxDateEditControl", "Date Edit", "DateEdit", 145, 21);
        control("TfrxGroupBoxControl", "Group Box", "GroupBox", 185, 105);
        control("TfrxPanelControl", "Panel", "Panel", 185, 41);
        return e;
    }();
    return entries;
}

// The first entry whose class matches is returned. A class with no palette entry gives null.
const PaletteEntry* paletteEntry(const QByteArray& elementClass) {
    for (const PaletteEntry& e : paletteEntries())
        if (e.elementClass == elementClass) return &e;
    return nullptr;
}

} // namespace canvas
