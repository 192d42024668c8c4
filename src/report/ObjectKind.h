#pragma once

#include <QByteArray>
#include <span>

class TfrxComponent;

namespace report {

// What a template's element is, by its class (or, for an ancestor's element written as
// <inherited>, by what it holds). The designer and the render engine both go by this.
enum class ObjectKind {
    Band,
    Memo,
    RichText,
    Line,
    Shape,
    Picture,
    Gradient,
    CheckBox,
    Barcode,
    Subreport,
    DialogControl,
    DataComponent, // datasets and queries on the data page
    Other,
};

enum class PageKind { Report, Dialog, Data, Other };

enum class BandKind {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    ColumnHeader,
    ColumnFooter,
    Header,
    Footer,
    MasterData,
    DetailData,
    SubdetailData,
    GroupHeader,
    GroupFooter,
    Child,
    Overlay,
    Other
};

struct BandClass {
    const char* element;
    BandKind kind;
    int dataLevel; // 1 master, 2 detail, 3 subdetail ...; 0 for bands that run over no data
};

// Every band class, in no particular order.
std::span<const BandClass> bandClasses();
// The band class of an element class name; null when it is none.
const BandClass* bandClassOf(const QByteArray& elementClass);
bool isDataBandClass(const QByteArray& elementClass);

// A band's class: its element's, or for an ancestor's band the one its default name tells
// ("MasterData1"); null when the element is no band.
const BandClass* bandClassOf(const TfrxComponent* object);

bool isPage(const TfrxComponent* object);
PageKind pageKindOf(const TfrxComponent* page);
ObjectKind objectKindOf(const TfrxComponent* object);

} // namespace report
