/*
 * Classifies template components into bands, pages and object kinds. A band is recognised by its
 * element class through a fixed table; a data level above zero marks a data band. Components
 * written as inherited carry no class of their own, so they are classified by their default name,
 * their place in the tree, or the attributes they hold. objectKindOf tries band, then inherited,
 * then class-specific views, then data-page children.
 */
#include "ObjectKind.h"

#include "Band.h"
#include "Page.h"
#include "View.h"

#include <QRegularExpression>

namespace report {

namespace {

// Each entry pairs an element class with a band kind and a data level. Levels 4 to 6 are still
// SubdetailData but keep their own level.
constexpr BandClass kBandClasses[] = {
    {"TfrxReportTitle", BandKind::ReportTitle, 0},
    {"TfrxReportSummary", BandKind::ReportSummary, 0},
    {"TfrxPageHeader", BandKind::PageHeader, 0},
    {"TfrxPageFooter", BandKind::PageFooter, 0},
    {"TfrxColumnHeader", BandKind::ColumnHeader, 0},
    {"TfrxColumnFooter", BandKind::ColumnFooter, 0},
    {"TfrxHeader", BandKind::Header, 0},
    {"TfrxFooter", BandKind::Footer, 0},
    {"TfrxMasterData", BandKind::MasterData, 1},
    {"TfrxDetailData", BandKind::DetailData, 2},
    {"TfrxSubdetailData", BandKind::SubdetailData, 3},
    {"TfrxDataBand4", BandKind::SubdetailData, 4},
    {"TfrxDataBand5", BandKind::SubdetailData, 5},
    {"TfrxDataBand6", BandKind::SubdetailData, 6},
    {"TfrxGroupHeader", BandKind::GroupHeader, 0},
    {"TfrxGroupFooter", BandKind::GroupFooter, 0},
    {"TfrxChild", BandKind::Child, 0},
    {"TfrxOverlay", BandKind::Overlay, 0},
    {"TfrxNullBand", BandKind::Other, 0},
};

// Exact, case-sensitive comparison against each name.
bool oneOf(const QByteArray& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Only direct children are checked.
bool hasNamedChild(const TfrxComponent* object) {
    for (int i = 0; i < object->ObjectCount(); ++i)
        if (object->Objects(i)->HasProp(u"Name")) return true;
    return false;
}

} // namespace

std::span<const BandClass> bandClasses() {
    return kBandClasses;
}

// Linear search of the table; null when the class is not a band class.
const BandClass* bandClassOf(const QByteArray& elementClass) {
    for (const BandClass& b : kBandClasses)
        if (elementClass == b.element) return &b;
    return nullptr;
}

bool isDataBandClass(const QByteArray& elementClass) {
    const BandClass* b = bandClassOf(elementClass);
    return b && b->dataLevel > 0;
}

const BandClass* bandClassOf(const TfrxComponent* object) {
    if (!object->IsInherited()) return bandClassOf(object->RawElementName());
    // An ancestor's band keeps its default name ("MasterData1") often enough to tell it.
    static const QRegularExpression trailingDigits(QStringLiteral("\\d+$"));
    // "MasterData1" loses its digits and becomes "TfrxMasterData". A renamed band gives no match.
    return bandClassOf("Tfrx" + object->Name().remove(trailingDigits).toLatin1());
}

bool isPage(const TfrxComponent* object) {
    if (!object) return false;
    // The typed check comes first; the inherited rule applies only to direct children of the root.
    if (dynamic_cast<const TfrxPage*>(object)) return true;
    // Pages of an inherited report are <inherited> children of the root.
    return object->IsInherited() && object->Parent() && !object->Parent()->Parent();
}

PageKind pageKindOf(const TfrxComponent* page) {
    if (!page) return PageKind::Other;
    // Typed page classes win. A DMP page is recognised by its element name alone.
    if (dynamic_cast<const TfrxDataPage*>(page)) return PageKind::Data;
    if (dynamic_cast<const TfrxDialogPage*>(page)) return PageKind::Dialog;
    if (dynamic_cast<const TfrxReportPage*>(page) || page->RawElementName() == "TfrxDMPPage")
        return PageKind::Report;
    // Pages of inherited reports are written as <inherited>: tell them by what they hold.
    if (page->HasProp(u"PaperWidth") || page->HasProp(u"PaperSize")) return PageKind::Report;
    if (page->HasProp(u"ClientWidth")) return PageKind::Dialog;
    if (page->Name() == u"Data") return PageKind::Data;
    return PageKind::Other;
}

ObjectKind objectKindOf(const TfrxComponent* object) {
    const QByteArray& cls = object->RawElementName();
    // Band recognition comes first, so a band class is never classified as a view.
    if (bandClassOf(object) || dynamic_cast<const TfrxBand*>(object)) return ObjectKind::Band;
    if (object->IsInherited()) {
        // An ancestor's object: a band holds objects and sits on a report page.
        const TfrxComponent* parent = object->Parent();
        // An inherited component on a report page that holds any named child counts as a band.
        if (parent && pageKindOf(parent) == PageKind::Report && hasNamedChild(object))
            return ObjectKind::Band;
        // Otherwise, any text attribute makes an inherited component a memo.
        if (object->HasProp(u"Text") || object->HasProp(u"Memo.Text")) return ObjectKind::Memo;
        return ObjectKind::Other;
    }
    if (dynamic_cast<const TfrxCustomMemoView*>(object) ||
        oneOf(cls, {"TfrxMemoView", "TfrxSysMemoView", "TfrxDMPMemoView"}))
        return ObjectKind::Memo;
    if (cls == "TfrxRichView") return ObjectKind::RichText;
    if (oneOf(cls, {"TfrxLineView", "TfrxDMPLineView"})) return ObjectKind::Line;
    if (oneOf(cls, {"TfrxShapeView", "TfrxDMPShapeView"})) return ObjectKind::Shape;
    if (cls == "TfrxPictureView") return ObjectKind::Picture;
    if (cls == "TfrxGradientView") return ObjectKind::Gradient;
    if (oneOf(cls, {"TfrxCheckBoxView", "TfrxDMPCheckBoxView"})) return ObjectKind::CheckBox;
    if (oneOf(cls, {"TfrxBarCodeView", "TfrxBarcode2DView", "TfrxQRcode", "TfrxQRCodeView"}))
        return ObjectKind::Barcode;
    if (cls == "TfrxSubreport") return ObjectKind::Subreport;
    // Any element class of the form Tfrx...Control is a dialog control.
    if (cls.startsWith("Tfrx") && cls.endsWith("Control")) return ObjectKind::DialogControl;
    const TfrxComponent* parent = object->Parent();
    // Remaining components whose parent is a data page count as data components.
    if (parent && pageKindOf(parent) == PageKind::Data) return ObjectKind::DataComponent;
    return ObjectKind::Other;
}

} // namespace report
