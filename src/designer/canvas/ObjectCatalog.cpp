#include "ObjectCatalog.h"

#include "CanvasUnits.h"
#include "report/Report.h"

namespace canvas {

namespace {

const char* const kBandClasses[] = {
    "TfrxReportTitle",   "TfrxReportSummary", "TfrxPageHeader", "TfrxPageFooter", "TfrxColumnHeader",
    "TfrxColumnFooter",  "TfrxHeader",        "TfrxFooter",     "TfrxMasterData", "TfrxDetailData",
    "TfrxSubdetailData", "TfrxDataBand4",     "TfrxDataBand5",  "TfrxDataBand6",  "TfrxGroupHeader",
    "TfrxGroupFooter",   "TfrxChild",         "TfrxOverlay",    "TfrxNullBand",
};

bool oneOf(const QByteArray& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

bool hasNamedChild(const TfrxComponent* object) {
    for (int i = 0; i < object->ObjectCount(); ++i)
        if (isReportObject(object->Objects(i))) return true;
    return false;
}

} // namespace

bool isBandClass(const QByteArray& elementClass) {
    for (const char* b : kBandClasses)
        if (elementClass == b) return true;
    return false;
}

bool isDataBandClass(const QByteArray& elementClass) {
    return oneOf(elementClass, {"TfrxMasterData", "TfrxDetailData", "TfrxSubdetailData", "TfrxDataBand4",
                                "TfrxDataBand5", "TfrxDataBand6"});
}

bool isReportObject(const TfrxComponent* object) {
    return object && object->HasProp(u"Name");
}

int countReportObjects(const TfrxComponent* page) {
    int n = 0;
    page->ForEachDescendant([&n](TfrxComponent* c) {
        if (isReportObject(c)) ++n;
        return true;
    });
    return n;
}

PageKind pageKindOf(const TfrxComponent* page) {
    if (!page) return PageKind::Other;
    if (dynamic_cast<const TfrxDataPage*>(page)) return PageKind::Data;
    if (dynamic_cast<const TfrxDialogPage*>(page)) return PageKind::Dialog;
    if (dynamic_cast<const TfrxReportPage*>(page)) return PageKind::Report;
    // Pages of inherited reports are written as <inherited>: tell them by what they hold.
    if (page->HasProp(u"PaperWidth") || page->HasProp(u"PaperSize")) return PageKind::Report;
    if (page->HasProp(u"ClientWidth")) return PageKind::Dialog;
    if (page->Name() == u"Data") return PageKind::Data;
    return PageKind::Other;
}

ObjectKind kindOf(const TfrxComponent* object) {
    const QByteArray& cls = object->RawElementName();
    if (isBandClass(cls) || dynamic_cast<const TfrxBand*>(object)) return ObjectKind::Band;
    if (object->IsInherited()) {
        // An ancestor's object: a band holds objects and sits on a report page.
        const TfrxComponent* parent = object->Parent();
        if (parent && pageKindOf(parent) == PageKind::Report && hasNamedChild(object))
            return ObjectKind::Band;
        if (object->HasProp(u"Text") || object->HasProp(u"Memo.Text")) return ObjectKind::Memo;
        return ObjectKind::Other;
    }
    if (dynamic_cast<const TfrxCustomMemoView*>(object) ||
        oneOf(cls, {"TfrxMemoView", "TfrxSysMemoView", "TfrxDMPMemoView"}))
        return ObjectKind::Memo;
    if (oneOf(cls, {"TfrxLineView", "TfrxDMPLineView"})) return ObjectKind::Line;
    if (oneOf(cls, {"TfrxShapeView", "TfrxDMPShapeView"})) return ObjectKind::Shape;
    if (cls == "TfrxPictureView") return ObjectKind::Picture;
    if (cls == "TfrxGradientView") return ObjectKind::Gradient;
    if (cls == "TfrxCheckBoxView") return ObjectKind::CheckBox;
    if (oneOf(cls, {"TfrxBarCodeView", "TfrxBarcode2DView", "TfrxQRcode"})) return ObjectKind::Barcode;
    if (cls == "TfrxSubreport") return ObjectKind::Subreport;
    if (cls.startsWith("Tfrx") && cls.endsWith("Control")) return ObjectKind::DialogControl;
    const TfrxComponent* parent = object->Parent();
    if (parent && pageKindOf(parent) == PageKind::Data) return ObjectKind::DataComponent;
    return ObjectKind::Other;
}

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
    static const QList<PaletteEntry> entries = [] {
        QList<PaletteEntry> e;
        auto band = [&e](const char* cls, const char* caption, const char* prefix, double h) {
            e.append(
                {cls, QString::fromLatin1(caption), QString::fromLatin1(prefix), QSizeF(0, h), true, false});
        };
        auto view = [&e](const char* cls, const char* caption, const char* prefix, double w, double h) {
            e.append(
                {cls, QString::fromLatin1(caption), QString::fromLatin1(prefix), QSizeF(w, h), false, false});
        };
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

const PaletteEntry* paletteEntry(const QByteArray& elementClass) {
    for (const PaletteEntry& e : paletteEntries())
        if (e.elementClass == elementClass) return &e;
    return nullptr;
}

} // namespace canvas
