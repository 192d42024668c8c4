/*
 * Builds the inspector's rows for report pages and objects, and converts values between the stored
 * attribute text, the text the user sees and the text the user types. knownProperties picks the
 * rows from the page kind or object kind. propertiesOf adds a row for every other attribute the
 * object holds, and commonProperties keeps only the rows that every selected object shares.
 * propertyValue reads a row's current value, and displayText and valueFromText convert it to and
 * from the chosen measure unit. setPropertyValue writes a value back and returns true only when
 * the object changed, with knock-on updates to paper size, orientation and font ownership.
 */
#include "PropertyCatalog.h"

#include "report/Highlight.h"
#include "report/Length.h"
#include "report/NamedStyle.h"
#include "report/PageFormat.h"

#include "CanvasUnits.h"
#include "EditOperations.h"
#include "ObjectCatalog.h"
#include "ObjectStyle.h"
#include "PageLayout.h"
#include "PaperSizes.h"
#include "PictureLoader.h"
#include "report/AttributeCodec.h"
#include "report/Report.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace canvas {

namespace {

// What enumeration identifiers read as.
QString enumWord(const QString& id) {
    // An identifier with no entry comes back unchanged, so an unknown enum value still shows as
    // its raw identifier.
    static const QHash<QString, QString> words = {
        {"haLeft", "Left"},
        {"haRight", "Right"},
        {"haCenter", "Center"},
        {"haBlock", "Justify"},
        {"vaTop", "Top"},
        {"vaBottom", "Bottom"},
        {"vaCenter", "Center"},
        {"fsSolid", "Solid"},
        {"fsDash", "Dash"},
        {"fsDot", "Dot"},
        {"fsDashDot", "Dash dot"},
        {"fsDashDotDot", "Dash dot dot"},
        {"fsDouble", "Double"},
        {"smDontStretch", "Don't stretch"},
        {"smActualHeight", "Actual height"},
        {"smMaxHeight", "Max height"},
        {"fkText", "Text"},
        {"fkNumeric", "Number"},
        {"fkDateTime", "Date and time"},
        {"fkBoolean", "Boolean"},
        {"poPortrait", "Portrait"},
        {"poLandscape", "Landscape"},
        {"skRectangle", "Rectangle"},
        {"skRoundRectangle", "Rounded rectangle"},
        {"skEllipse", "Ellipse"},
        {"skTriangle", "Triangle"},
        {"skDiamond", "Diamond"},
        {"skDiagonal1", "Diagonal \\"},
        {"skDiagonal2", "Diagonal /"},
        {"gsHorizontal", "Horizontal"},
        {"gsVertical", "Vertical"},
        {"gsElliptic", "Elliptic"},
        {"gsRectangle", "Rectangle"},
        {"gsVertCenter", "Vertical centre"},
        {"gsHorizCenter", "Horizontal centre"},
        {"csCross", "Cross"},
        {"csCheck", "Check"},
        {"csLineCross", "Line cross"},
        {"csPlus", "Plus"},
        {"csTick", "Tick"},
    };
    return words.value(id, id);
}

// Builds one row. Labels are derived from the values in the same order, so a label's index is
// always its identifier's index. In this file, bit is read only for font-style and frame-side
// rows.
PropertyInfo row(const char* group, const char* attr, const char* caption, PropertyType type,
                 const char* def = "", QStringList values = {}, int bit = 0) {
    PropertyInfo info{QString::fromLatin1(group),
                      QString::fromLatin1(attr),
                      QString::fromUtf8(caption),
                      type,
                      values,
                      QString::fromLatin1(def),
                      bit,
                      {},
                      Measure::None};
    for (const QString& id : std::as_const(info.enumValues))
        info.enumLabels << enumWord(id);
    return info;
}

// Takes the row by value and returns the copy with its measure set, so it can wrap a row() call
// inline.
PropertyInfo length(PropertyInfo info, Measure measure) {
    info.measure = measure;
    return info;
}

// The order of these lists matters: an attribute stored as a number is read as an index into them,
// so an HAlign of 2 reads as haCenter.
const QStringList kHAlign = {"haLeft", "haRight", "haCenter", "haBlock"};
const QStringList kVAlign = {"vaTop", "vaBottom", "vaCenter"};
const QStringList kFrameStyle = {"fsSolid", "fsDash", "fsDot", "fsDashDot", "fsDashDotDot", "fsDouble"};

// The four style rows share Font.Style and differ only in bit (1 bold, 2 italic, 4 underline, 8
// strikeout). propertyValue and setPropertyValue use that bit as a mask on the style value.
void addFont(QList<PropertyInfo>& out) {
    out << row("Font", "Font.Name", "Name", PropertyType::FontName, "Arial")
        << row("Font", "Font.Height", "Size (pt)", PropertyType::FontSize, "-13")
        << row("Font", "Font.Style", "Bold", PropertyType::FontStyleBit, "0", {}, 1)
        << row("Font", "Font.Style", "Italic", PropertyType::FontStyleBit, "0", {}, 2)
        << row("Font", "Font.Style", "Underline", PropertyType::FontStyleBit, "0", {}, 4)
        << row("Font", "Font.Style", "Strikeout", PropertyType::FontStyleBit, "0", {}, 8)
        << row("Font", "Font.Color", "Colour", PropertyType::Color, "0");
}

// The same scheme as the font rows: the four Frame.Typ rows carry bits 1, 2, 4 and 8 for left,
// right, top and bottom.
void addFrame(QList<PropertyInfo>& out) {
    out << row("Frame", "Frame.Typ", "Left", PropertyType::FrameSide, "0", {}, 1)
        << row("Frame", "Frame.Typ", "Right", PropertyType::FrameSide, "0", {}, 2)
        << row("Frame", "Frame.Typ", "Top", PropertyType::FrameSide, "0", {}, 4)
        << row("Frame", "Frame.Typ", "Bottom", PropertyType::FrameSide, "0", {}, 8)
        << row("Frame", "Frame.Width", "Width", PropertyType::Number, "1")
        << row("Frame", "Frame.Color", "Colour", PropertyType::Color, "0")
        << row("Frame", "Frame.Style", "Style", PropertyType::Enum, "fsSolid", kFrameStyle);
}

// The colour row targets Fill.BackColor only when this object already has it, and Color otherwise,
// so an edit goes to the attribute the object already uses.
void addFill(QList<PropertyInfo>& out, const TfrxComponent* o) {
    if (o->HasProp(u"Fill.BackColor"))
        out << row("Fill", "Fill.BackColor", "Colour", PropertyType::Color, "536870911");
    else
        out << row("Fill", "Color", "Colour", PropertyType::Color, "536870911");
}

// Dialog controls are laid out in screen pixels; report objects in the ruler's unit.
void addBox(QList<PropertyInfo>& out, Measure measure) {
    out << length(row("Position", "Left", "Left", PropertyType::Number, "0"), measure)
        << length(row("Position", "Top", "Top", PropertyType::Number, "0"), measure)
        << length(row("Position", "Width", "Width", PropertyType::Number, "0"), measure)
        << length(row("Position", "Height", "Height", PropertyType::Number, "0"), measure);
}

QList<PropertyInfo> knownProperties(const TfrxComponent* o) {
    QList<PropertyInfo> out;
    // Every list starts with the Name row. Pages return right after their own rows, so they never
    // get Visible or box rows, and page kinds other than report and dialog get only Name.
    out << row("General", "Name", "Name", PropertyType::Text);
    if (isPageObject(o)) {
        switch (pageKindOf(o)) {
        case PageKind::Report:
            out << row("Paper", "PaperSize", "Size", PropertyType::PaperSize, "9")
                << length(row("Paper", "PaperWidth", "Width", PropertyType::Number, "210"),
                          Measure::Millimetres)
                << length(row("Paper", "PaperHeight", "Height", PropertyType::Number, "297"),
                          Measure::Millimetres)
                << row("Paper", "Orientation", "Orientation", PropertyType::Enum, "poPortrait",
                       {"poPortrait", "poLandscape"})
                << length(row("Margins", "LeftMargin", "Left", PropertyType::Number, "10"),
                          Measure::Millimetres)
                << length(row("Margins", "TopMargin", "Top", PropertyType::Number, "10"),
                          Measure::Millimetres)
                << length(row("Margins", "RightMargin", "Right", PropertyType::Number, "10"),
                          Measure::Millimetres)
                << length(row("Margins", "BottomMargin", "Bottom", PropertyType::Number, "10"),
                          Measure::Millimetres)
                << row("Columns", "Columns", "Count", PropertyType::Integer, "0")
                << length(row("Columns", "ColumnWidth", "Width", PropertyType::Number, "0"),
                          Measure::Millimetres)
                << row("Page", "TitleBeforeHeader", "Title before header", PropertyType::Bool, "True");
            break;
        case PageKind::Dialog:
            out << row("General", "Caption", "Caption", PropertyType::Text)
                << row("Position", "ClientWidth", "Client width", PropertyType::Number, "0")
                << row("Position", "ClientHeight", "Client height", PropertyType::Number, "0")
                << row("Fill", "Color", "Colour", PropertyType::Color, "-16777201");
            addFont(out);
            break;
        default:
            break;
        }
        return out;
    }
    const ObjectKind kind = kindOf(o);
    out << row("General", "Visible", "Visible", PropertyType::Bool, "True");
    // Dialog controls get plain numbers. Every other object gets pixel lengths that displayText
    // converts into the ruler's unit.
    addBox(out, kind == ObjectKind::DialogControl ? Measure::None : Measure::Pixels);
    switch (kind) {
    case ObjectKind::Band:
        out << row("Data", "DataSetName", "Data set", PropertyType::DataSet);
        // Data bands get row count, print-if-detail-empty and three keep rows. A group header adds
        // Condition and its own KeepTogether row, so the two sets only overlap if a class were
        // both.
        if (isDataBandClass(o->RawElementName()))
            out << row("Data", "RowCount", "Row count", PropertyType::Integer, "0")
                << row("Band", "PrintIfDetailEmpty", "Print if detail empty", PropertyType::Bool, "False");
        if (isDataBandClass(o->RawElementName()))
            out << row("Band", "KeepTogether", "Keep together", PropertyType::Bool, "False")
                << row("Band", "KeepHeader", "Keep with header", PropertyType::Bool, "False")
                << row("Band", "KeepFooter", "Keep with footer", PropertyType::Bool, "False");
        if (o->RawElementName() == "TfrxGroupHeader")
            out << row("Data", "Condition", "Condition", PropertyType::Expression)
                << row("Band", "KeepTogether", "Keep together", PropertyType::Bool, "False");
        // Only these two header classes offer reprinting on a new page, and only the page header
        // offers print-on-first-page.
        if (o->RawElementName() == "TfrxGroupHeader" || o->RawElementName() == "TfrxHeader")
            out << row("Band", "ReprintOnNewPage", "Reprint on new page", PropertyType::Bool, "False");
        if (o->RawElementName() == "TfrxPageHeader")
            out << row("Band", "PrintOnFirstPage", "Print on first page", PropertyType::Bool, "True");
        out << row("Band", "StartNewPage", "Start new page", PropertyType::Bool, "False")
            << row("Band", "Stretched", "Stretched", PropertyType::Bool, "False")
            << row("Band", "KeepChild", "Keep child", PropertyType::Bool, "False")
            << row("Band", "AllowSplit", "Allow split", PropertyType::Bool, "False")
            << row("Band", "Child", "Child band", PropertyType::Text)
            << row("Band", "PrintChildIfInvisible", "Print child if invisible", PropertyType::Bool, "False");
        addFill(out, o);
        addFrame(out);
        break;
    case ObjectKind::Memo:
        // The text row points at Memo.Text when the object stores its text there, and at Text
        // otherwise.
        out << row("Text", o->HasProp(u"Memo.Text") ? "Memo.Text" : "Text", "Text",
                   PropertyType::MultiLineText)
            << row("Text", "HAlign", "Horizontal align", PropertyType::Enum, "haLeft", kHAlign)
            << row("Text", "VAlign", "Vertical align", PropertyType::Enum, "vaTop", kVAlign)
            << row("Text", "WordWrap", "Word wrap", PropertyType::Bool, "True")
            << row("Text", "AutoWidth", "Auto width", PropertyType::Bool, "False")
            << row("Text", "Rotation", "Rotation", PropertyType::Integer, "0")
            << row("Text", "GapX", "Gap X", PropertyType::Number, "2")
            << row("Text", "GapY", "Gap Y", PropertyType::Number, "1")
            << row("Text", "StretchMode", "Stretch", PropertyType::Enum, "smDontStretch",
                   {"smDontStretch", "smActualHeight", "smMaxHeight"})
            << row("Text", "DisplayFormat.Kind", "Format kind", PropertyType::Enum, "fkText",
                   {"fkText", "fkNumeric", "fkDateTime", "fkBoolean"})
            << row("Text", "DisplayFormat.FormatStr", "Format", PropertyType::Text)
            << row("Text", "HideZeros", "Hide zeros", PropertyType::Bool, "False")
            << row("Text", "Style", "Style", PropertyType::StyleName)
            << row("Text", "Highlight", "Highlight", PropertyType::Highlight)
            << row("Data", "DataSetName", "Data set", PropertyType::DataSet)
            << row("Data", "DataField", "Data field", PropertyType::Text);
        addFont(out);
        addFill(out, o);
        addFrame(out);
        break;
    case ObjectKind::Line:
        // Lines reuse the frame width, colour and style attributes for the line itself instead of
        // calling addFrame, so they get no side rows.
        out << row("Line", "Diagonal", "Diagonal", PropertyType::Bool, "False")
            << row("Line", "Frame.Width", "Width", PropertyType::Number, "1")
            << row("Line", "Frame.Color", "Colour", PropertyType::Color, "0")
            << row("Line", "Frame.Style", "Style", PropertyType::Enum, "fsSolid", kFrameStyle);
        break;
    case ObjectKind::Shape:
        out << row("Shape", "Shape", "Shape", PropertyType::Enum, "skRectangle",
                   {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle", "skDiamond", "skDiagonal1",
                    "skDiagonal2"});
        addFill(out, o);
        addFrame(out);
        break;
    case ObjectKind::Picture:
        out << row("Picture", "Picture.PropData", "Picture", PropertyType::Picture)
            << row("Picture", "Stretched", "Stretched", PropertyType::Bool, "True")
            << row("Picture", "KeepAspectRatio", "Keep aspect ratio", PropertyType::Bool, "True")
            << row("Picture", "Center", "Centre", PropertyType::Bool, "False")
            << row("Data", "DataSetName", "Data set", PropertyType::DataSet)
            << row("Data", "DataField", "Data field", PropertyType::Text);
        addFrame(out);
        break;
    case ObjectKind::Gradient:
        out << row("Gradient", "BeginColor", "Start colour", PropertyType::Color, "16777215")
            << row("Gradient", "EndColor", "End colour", PropertyType::Color, "0")
            << row("Gradient", "Style", "Style", PropertyType::Enum, "gsHorizontal",
                   {"gsHorizontal", "gsVertical", "gsElliptic", "gsRectangle", "gsVertCenter",
                    "gsHorizCenter"});
        addFrame(out);
        break;
    case ObjectKind::CheckBox:
        out << row("Check box", "Checked", "Checked", PropertyType::Bool, "True")
            << row("Check box", "CheckStyle", "Style", PropertyType::Enum, "csCross",
                   {"csCross", "csCheck", "csLineCross", "csPlus", "csTick"})
            << row("Check box", "CheckColor", "Check colour", PropertyType::Color, "0")
            << row("Data", "Expression", "Expression", PropertyType::Expression)
            << row("Data", "DataSetName", "Data set", PropertyType::DataSet)
            << row("Data", "DataField", "Data field", PropertyType::Text);
        addFill(out, o);
        addFrame(out);
        break;
    case ObjectKind::Barcode:
        out << row("Barcode", "BarType", "Type", PropertyType::Text)
            << row("Barcode", "Text", "Text", PropertyType::Text)
            << row("Barcode", "Expression", "Expression", PropertyType::Expression)
            << row("Barcode", "Rotation", "Rotation", PropertyType::Integer, "0")
            << row("Barcode", "ShowText", "Show text", PropertyType::Bool, "True")
            << row("Data", "DataSetName", "Data set", PropertyType::DataSet)
            << row("Data", "DataField", "Data field", PropertyType::Text);
        addFill(out, o);
        addFrame(out);
        break;
    case ObjectKind::Subreport:
        // Subreports get only Name, Visible, the box rows and the page reference.
        out << row("Subreport", "Page", "Page", PropertyType::Text);
        break;
    case ObjectKind::DialogControl:
        out << row("Control", "Caption", "Caption", PropertyType::Text)
            << row("Control", "Text", "Text", PropertyType::Text)
            << row("Fill", "Color", "Colour", PropertyType::Color, "-16777201");
        addFont(out);
        break;
    default:
        // Other kinds show a data set row only when the object already holds DataSetName.
        if (o->HasProp(u"DataSetName")) out << row("Data", "DataSetName", "Data set", PropertyType::DataSet);
        addFrame(out);
        break;
    }
    return out;
}

// The text is trimmed first, so surrounding spaces do not make a number unreadable.
bool isNumber(const QString& s) {
    return frxParseNumber(s.trimmed()).has_value();
}

bool isReportPage(const TfrxComponent* o) {
    return isPageObject(o) && pageKindOf(o) == PageKind::Report;
}

// Paper width and height as the page holds them (portrait or landscape as oriented).
void setPaper(TfrxComponent* page, double widthMm, double heightMm) {
    // Callers pass the dimensions already oriented. Both are written every time, even when they
    // are unchanged.
    page->SetPropDouble(QStringLiteral("PaperWidth"), widthMm);
    page->SetPropDouble(QStringLiteral("PaperHeight"), heightMm);
}

// Reads the stored Orientation text through the page-format parser, so both numeric and named
// forms are understood as that parser allows.
bool landscape(const TfrxComponent* page) {
    return report::PageFormat::orientationFrom(page->Prop(u"Orientation")) == report::Orientation::Landscape;
}

} // namespace

// Known attributes are matched without regard to case, so a file that spells a known attribute in
// different case does not get a second row for it.
QList<PropertyInfo> propertiesOf(const TfrxComponent* object) {
    QList<PropertyInfo> out = knownProperties(object);
    QSet<QString> known;
    for (const PropertyInfo& p : out)
        known.insert(p.attribute.toLower());
    known.insert(QStringLiteral("dataset")); // goes with the data set row
    for (const TfrxAttribute& a : object->Attributes()) {
        const QString name = QString::fromLatin1(a.Name);
        if (known.contains(name.toLower())) continue;
        // Everything else the file holds is shown, so that nothing is hidden from the author.
        const bool binary = name.endsWith(u"PropData", Qt::CaseInsensitive);
        out << PropertyInfo{QStringLiteral("Other"),
                            name,
                            name,
                            binary ? PropertyType::ReadOnly : PropertyType::Text,
                            {},
                            {},
                            0,
                            {},
                            Measure::None};
    }
    return out;
}

QList<PropertyInfo> commonProperties(const QList<TfrxComponent*>& objects) {
    if (objects.isEmpty()) return {};
    // Starts from the first object's rows and drops each row that some later object lacks with the
    // same attribute, caption and type. The first object's order is kept. A single object keeps
    // its Name row, and two or more always lose it.
    QList<PropertyInfo> out = propertiesOf(objects.first());
    for (int i = 1; i < objects.size(); ++i) {
        const QList<PropertyInfo> other = propertiesOf(objects[i]);
        out.erase(std::remove_if(
                      out.begin(), out.end(),
                      [&](const PropertyInfo& p) {
                          if (p.attribute == u"Name") return true; // names stay unique
                          return std::none_of(other.begin(), other.end(), [&](const PropertyInfo& q) {
                              return q.attribute == p.attribute && q.caption == p.caption && q.type == p.type;
                          });
                      }),
                  out.end());
    }
    return out;
}

QString propertyValue(const TfrxComponent* o, const PropertyInfo& info) {
    switch (info.type) {
    case PropertyType::FontName:
        // The font values come from the effective font, which may be inherited, rather than from
        // the stored attributes.
        return fontOf(o).family();
    case PropertyType::FontSize: {
        // The pixel size is converted to points and rounded to the nearest half point: 10.3 pt
        // gives round(20.6) / 2 = 10.5.
        const double px = fontOf(o).pixelSize();
        return QString::number(std::round(report::Length::fromPixels(px).points() * 2) / 2);
    }
    case PropertyType::FontStyleBit: {
        const QFont f = fontOf(o);
        // Any bit other than 1, 2 or 4 reads as strike-out. The frame-side case below uses the
        // same scheme with bottom as the fallback.
        const bool on = info.bit == 1   ? f.bold()
                        : info.bit == 2 ? f.italic()
                        : info.bit == 4 ? f.underline()
                                        : f.strikeOut();
        return on ? QStringLiteral("True") : QStringLiteral("False");
    }
    case PropertyType::FrameSide: {
        const FrameStyle f = frameOf(o);
        const bool on = info.bit == 1 ? f.left : info.bit == 2 ? f.right : info.bit == 4 ? f.top : f.bottom;
        return on ? QStringLiteral("True") : QStringLiteral("False");
    }
    case PropertyType::DataSet:
        return o->DataSetName();
    case PropertyType::MultiLineText:
        return edit::memoText(o);
    case PropertyType::Picture:
        return PictureLoader::describe(o);
    case PropertyType::Highlight: {
        // No entries show "(none)", one entry shows its condition text, and more show a count such
        // as "3 conditions".
        const std::vector<report::Highlight> list = report::Highlight::readAll(o);
        if (list.empty()) return QStringLiteral("(none)");
        if (list.size() == 1) return list.front().condition;
        return QStringLiteral("%1 conditions").arg(list.size());
    }
    case PropertyType::Bool:
        // When the attribute is missing, the row's default text decides: a default of "True" in
        // any case reads as on.
        return o->PropBool(info.attribute, info.defaultValue.compare(u"True", Qt::CaseInsensitive) == 0)
                   ? QStringLiteral("True")
                   : QStringLiteral("False");
    case PropertyType::Enum: {
        const QString v = o->Prop(info.attribute, info.defaultValue);
        bool ok = false;
        // An enum stored as a number shows as the identifier at that index. A negative or
        // out-of-range number, or any text that is not a number, is returned as stored.
        const int n = v.trimmed().toInt(&ok);
        if (ok && n >= 0 && n < info.enumValues.size()) return info.enumValues[n];
        return v;
    }
    case PropertyType::Color: {
        // Font colours fall back to 0 whatever the row's default says.
        if (info.attribute.startsWith(u"Font.")) return o->Prop(info.attribute, QString::number(0));
        return o->Prop(info.attribute, info.defaultValue);
    }
    default:
        return o->Prop(info.attribute, info.defaultValue);
    }
}

bool setPropertyValue(TfrxComponent* o, const PropertyInfo& info, const QString& value) {
    // Returns early only when the shown value already equals the new one and either the attribute
    // exists or the row is a data set row, which is not read from a single attribute. A missing
    // attribute that shows its default still gets written, so the default is stored explicitly.
    if (propertyValue(o, info) == value && (o->HasProp(info.attribute) || info.type == PropertyType::DataSet))
        return false;
    // Writes only when the stored text differs, and reports whether it wrote.
    const auto setAttr = [o, &info](const QString& v) {
        if (o->HasProp(info.attribute) && o->Prop(info.attribute) == v) return false;
        o->SetProp(info.attribute, v);
        return true;
    };
    // Font parts: an object that took its parent's font gets a font of its own.
    const auto ownFont = [o] {
        // An object that already owns its font (ParentFont present and false) is left alone.
        // Otherwise each missing font part is filled in from the effective font before the one
        // part is edited, so the other parts keep their current look once ParentFont turns false.
        if (o->HasProp(u"ParentFont") && !o->PropBool(u"ParentFont", true)) return;
        const QFont f = fontOf(o);
        if (!o->HasProp(u"Font.Name")) o->SetProp(QStringLiteral("Font.Name"), f.family());
        if (!o->HasProp(u"Font.Height"))
            o->SetProp(QStringLiteral("Font.Height"), QString::number(-f.pixelSize()));
        if (!o->HasProp(u"Font.Style"))
            o->SetProp(QStringLiteral("Font.Style"),
                       QString::number((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) |
                                       (f.strikeOut() ? 8 : 0)));
        if (o->HasProp(u"ParentFont")) o->SetProp(QStringLiteral("ParentFont"), QStringLiteral("False"));
    };
    switch (info.type) {
    // These rows are never written through here, so the result is always false.
    case PropertyType::ReadOnly:
    case PropertyType::Picture:
    case PropertyType::Highlight:
        return false;
    case PropertyType::StyleName: {
        // Choosing a style copies its look onto the object, as the file keeps it.
        const TfrxReport* r = o->Report();
        const std::vector<report::NamedStyle> sheet =
            r ? report::NamedStyle::readAll(*r) : std::vector<report::NamedStyle>();
        const report::NamedStyle* style = report::NamedStyle::find(sheet, value.trimmed());
        // A non-empty name that matches no style changes nothing. An empty name passes a null
        // style on to applyTo.
        if (!style && !value.trimmed().isEmpty()) return false;
        report::NamedStyle::applyTo(o, style);
        // Reports a change even when the applied style matched what the object already had.
        return true;
    }
    case PropertyType::MultiLineText:
        // Text and data set edits are delegated to the edit operations. The data set case returns
        // false when the name is already bound.
        return edit::setMemoText(o, value);
    case PropertyType::DataSet:
        if (o->DataSetName() == value) return false;
        edit::bindDataSet(o, value);
        return true;
    case PropertyType::Number: {
        const std::optional<double> d = frxParseNumber(value.trimmed());
        if (!d) return false;
        // A value within 1e-9 of the stored number counts as unchanged.
        if (o->HasProp(info.attribute) && std::abs(o->PropDouble(info.attribute) - *d) < 1e-9) return false;
        o->SetPropDouble(info.attribute, *d);
        // A page whose size no longer matches its named paper is of a custom size.
        if (isReportPage(o) && (info.attribute == u"PaperWidth" || info.attribute == u"PaperHeight")) {
            // After a width or height edit the paper code is recomputed. Widening an A4 page to
            // 220 mm matches nothing and stores 256. A page of 297 x 210 still matches A4 swapped,
            // so a stored 9 is not rewritten.
            const int code =
                paperCodeFor(o->PropDouble(u"PaperWidth", 210), o->PropDouble(u"PaperHeight", 297));
            if (o->PropInt(u"PaperSize", 9) != code)
                o->SetProp(QStringLiteral("PaperSize"), QString::number(code));
        }
        return true;
    }
    case PropertyType::PaperSize: {
        bool ok = false;
        const int code = value.trimmed().toInt(&ok);
        if (!ok) return false;
        const bool changed = setAttr(QString::number(code));
        // A known code also sets the dimensions, swapped on a landscape page. Custom and unknown
        // codes leave the dimensions as they are. The return value reflects only the code
        // attribute, not the size writes.
        if (const PaperSize* paper = paperSize(code)) {
            const QSizeF mm = paper->millimetres;
            if (landscape(o))
                setPaper(o, mm.height(), mm.width());
            else
                setPaper(o, mm.width(), mm.height());
        }
        return changed;
    }
    case PropertyType::Integer: {
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        // The text must parse as an int; it is stored in canonical form, so " 07" is written as
        // "7".
        return ok && setAttr(QString::number(n));
    }
    case PropertyType::Bool: {
        // Only "True" in any case, or "1", counts as on; any other text writes false.
        const bool on = value.compare(u"True", Qt::CaseInsensitive) == 0 || value == u"1";
        // Keep the file's spelling of booleans (some write them in lower case).
        const QString current = o->Prop(info.attribute);
        // An empty or missing value gets the capitalised spelling.
        const bool lower = !current.isEmpty() && current.at(0).isLower();
        return setAttr(on ? (lower ? QStringLiteral("true") : QStringLiteral("True"))
                          : (lower ? QStringLiteral("false") : QStringLiteral("False")));
    }
    case PropertyType::Enum: {
        // When the stored value is numeric and the new text is a known identifier, the
        // identifier's index is written so the file keeps its numeric form: stored "0" and new
        // vaCenter writes "2". Otherwise the text is written as given.
        const qsizetype index = info.enumValues.indexOf(value);
        const QString current = o->Prop(info.attribute);
        // Orientation is sampled before the write so that the paper dimensions are swapped only on
        // a real flip.
        const bool wasLandscape = isReportPage(o) && info.attribute == u"Orientation" && landscape(o);
        const bool changed =
            index >= 0 && isNumber(current) ? setAttr(QString::number(index)) : setAttr(value);
        // Turning the page turns the paper.
        if (changed && isReportPage(o) && info.attribute == u"Orientation" && landscape(o) != wasLandscape)
            setPaper(o, o->PropDouble(u"PaperHeight", 297), o->PropDouble(u"PaperWidth", 210));
        return changed;
    }
    case PropertyType::FontName:
        ownFont();
        return setAttr(value);
    case PropertyType::FontSize: {
        const std::optional<double> pt = frxParseNumber(value.trimmed());
        // Sizes outside (0, 10000] points are refused. The stored height is minus the rounded
        // pixel size of that many points.
        if (!pt || *pt <= 0 || *pt > 10000) return false;
        ownFont();
        return setAttr(
            QString::number(-static_cast<int>(std::lround(report::Length::fromPoints(*pt).pixels()))));
    }
    case PropertyType::FontStyleBit: {
        ownFont();
        // Read after ownFont, so a font taken from the parent already has its style bits stored
        // before one bit is changed.
        int style = o->PropInt(u"Font.Style");
        const bool on = value.compare(u"True", Qt::CaseInsensitive) == 0;
        style = on ? (style | info.bit) : (style & ~info.bit);
        return setAttr(QString::number(style));
    }
    case PropertyType::FrameSide: {
        int mask = 0;
        // The mask is rebuilt from the effective frame rather than from the stored Frame.Typ text,
        // and then one bit is set or cleared.
        const FrameStyle f = frameOf(o);
        mask = (f.left ? 1 : 0) | (f.right ? 2 : 0) | (f.top ? 4 : 0) | (f.bottom ? 8 : 0);
        const bool on = value.compare(u"True", Qt::CaseInsensitive) == 0;
        mask = on ? (mask | info.bit) : (mask & ~info.bit);
        return setAttr(QString::number(mask));
    }
    case PropertyType::Color:
        // Only font colours take over the parent font first. Fill and frame colours are written as
        // given.
        if (info.attribute.startsWith(u"Font.")) ownFont();
        return setAttr(value);
    case PropertyType::Text:
        if (info.attribute == u"Name") {
            // The name is trimmed and must pass nameProblem. Any problem means false and no write.
            if (!nameProblem(o, value.trimmed()).isEmpty()) return false;
            return setAttr(value.trimmed());
        }
        return setAttr(value);
    default:
        return setAttr(value);
    }
}

// Returns empty when the name is acceptable. The search starts from the topmost parent, so the
// name must be unique in the whole tree. Finding the object itself does not count as a clash.
QString nameProblem(const TfrxComponent* o, const QString& name) {
    // The component library's own messages for the two rules.
    if (!TComponent::IsValidIdent(name))
        return QStringLiteral("''%1'' is not a valid component name").arg(name);
    const TfrxComponent* root = o;
    while (root->Parent())
        root = root->Parent();
    if (const TfrxComponent* other = root->FindObject(name); other && other != o)
        return QStringLiteral("A component named %1 already exists").arg(name);
    return {};
}

namespace {

// Millimetre rows store millimetres and the others store pixels. This gives the number of pixels
// per stored unit, which both conversion directions use.
double pixelsPerStored(Measure measure) {
    return measure == Measure::Millimetres ? mmToPx(1) : 1.0;
}

// A number as the inspector writes it: a dot and no more digits than a file holds.
QString plainNumber(double v) {
    // Rounds to five decimals, so 12.3456789 becomes 12.34568, and always writes a dot as the
    // decimal sign.
    return frxFormatNumber(std::round(v * 1e5) / 1e5, u'.');
}

} // namespace

QString displayText(const TfrxComponent* o, const PropertyInfo& info, MeasureUnit unit) {
    const QString value = propertyValue(o, info);
    switch (info.type) {
    case PropertyType::Number: {
        const std::optional<double> d = frxParseNumber(value.trimmed());
        if (!d) return value;
        if (info.measure == Measure::None) return frxFormatNumber(*d, u'.');
        // The stored number goes to pixels and then to the chosen unit. A millimetre row storing
        // 10 becomes mmToPx(10) pixels, divided by that unit's pixels per unit.
        return formatLength(*d * pixelsPerStored(info.measure) / pixelsPerUnit(unit), unit);
    }
    case PropertyType::Enum: {
        const qsizetype i = info.enumValues.indexOf(value);
        // A known identifier shows its label. Anything else shows as stored.
        return i >= 0 && i < info.enumLabels.size() ? info.enumLabels[i] : value;
    }
    case PropertyType::PaperSize: {
        const PaperSize* paper = paperSize(value.trimmed().toInt());
        // Any code not in the table, including kCustomPaper, reads as Custom.
        return paper ? paper->name : QStringLiteral("Custom");
    }
    default:
        return value;
    }
}

std::optional<QString> valueFromText(const PropertyInfo& info, const QString& text, MeasureUnit unit) {
    QString t = text.trimmed();
    switch (info.type) {
    case PropertyType::Number: {
        // When a measured value ends with the unit's suffix, the last two characters are dropped
        // before parsing.
        if (info.measure != Measure::None && t.endsWith(unitSuffix(unit))) t = t.chopped(2).trimmed();
        const std::optional<double> d = frxParseNumber(t);
        // NaN and infinite values are refused, so neither can reach the object.
        if (!d || !std::isfinite(*d)) return std::nullopt;
        if (info.measure == Measure::None) return plainNumber(*d);
        // This is the inverse of displayText: the value goes from the user's unit to pixels and
        // then to the stored unit.
        return plainNumber(*d * pixelsPerUnit(unit) / pixelsPerStored(info.measure));
    }
    case PropertyType::Integer: {
        const std::optional<double> d = frxParseNumber(t);
        // Only whole numbers no larger than 1e9 in size pass: 3.0 gives "3", and 3.5 is refused.
        if (!d || *d != std::trunc(*d) || std::abs(*d) > 1e9) return std::nullopt;
        return QString::number(static_cast<qint64>(*d));
    }
    case PropertyType::FontSize: {
        const std::optional<double> d = frxParseNumber(t);
        // The point size is kept as typed, rounded to five decimals. setPropertyValue does the
        // conversion to pixels.
        if (!d || *d <= 0) return std::nullopt;
        return plainNumber(*d);
    }
    case PropertyType::Enum: {
        // Matches a label or an identifier without regard to case and returns the identifier. Any
        // other non-empty text, such as a numeric index, passes through unchanged.
        for (qsizetype i = 0; i < info.enumValues.size(); ++i)
            if (t.compare(info.enumLabels.value(i), Qt::CaseInsensitive) == 0 ||
                t.compare(info.enumValues[i], Qt::CaseInsensitive) == 0)
                return info.enumValues[i];
        return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    }
    case PropertyType::PaperSize: {
        // The order of matching is a paper name without regard to case, then Custom, then a bare
        // paper number.
        for (const PaperSize& p : paperSizes())
            if (t.compare(p.name, Qt::CaseInsensitive) == 0) return QString::number(p.code);
        if (t.compare(u"Custom", Qt::CaseInsensitive) == 0) return QString::number(kCustomPaper);
        bool ok = false;
        const int code = t.toInt(&ok);
        return ok ? std::optional<QString>(QString::number(code)) : std::nullopt;
    }
    case PropertyType::Bool:
    case PropertyType::FontStyleBit:
    case PropertyType::FrameSide:
        // Both forms are normalised to True or False. Any other text is refused.
        if (t.compare(u"True", Qt::CaseInsensitive) == 0 || t == u"1") return QStringLiteral("True");
        if (t.compare(u"False", Qt::CaseInsensitive) == 0 || t == u"0") return QStringLiteral("False");
        return std::nullopt;
    case PropertyType::ReadOnly:
    case PropertyType::Picture:
    case PropertyType::Highlight:
        return std::nullopt;
    default:
        // Other row types get the original text, untrimmed.
        return text;
    }
}

} // namespace canvas
