#pragma once

#include "CrossTabTemplate.h"
#include "DisplayFormat.h"
#include "Expression.h"
#include "MemoText.h"
#include "PreparedPage.h"
#include "RenderWarning.h"
#include "report/ObjectKind.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <memory>
#include <vector>

class TfrxComponent;
class TfrxReport;

namespace render {

// A template read once for printing: pages with their bands sorted into the structure that
// band reports have (data bands with their headers, footers, groups, details and children),
// objects with their looks and parsed texts. Nothing here changes while a report runs.

using BandType = report::BandKind;

enum class ObjectType { Memo, Line, Shape, Picture, Barcode, CheckBox, Gradient, Subreport, CrossTab, Other };

enum class StretchMode { None, ActualHeight, MaxHeight };

struct TemplatePage;

// A memo's conditional look: the first whose condition holds for the record is printed.
struct TemplateHighlight {
    Expression condition;
    bool visible = true;
    std::shared_ptr<const TextStyle> textStyle;
    std::shared_ptr<const BoxStyle> boxStyle;
};

struct TemplateObject {
    const TfrxComponent* source = nullptr;
    ObjectType type = ObjectType::Other;
    QString name;
    QRectF rect; // relative to the band (or the page's printable area for page-level objects)
    bool visible = true;
    StretchMode stretch = StretchMode::None;
    // Moved down by what grows above it: stretched text, a subreport, a cross-tab (not for "smDontShift").
    bool shiftsDown = true;
    std::shared_ptr<const TextStyle> textStyle;
    std::shared_ptr<const BoxStyle> boxStyle;
    // Memos and bar codes.
    QString text;      // as written
    MemoTemplate memo; // split at the delimiters, when expressions are allowed
    DisplayFormat format;
    bool allowExpressions = true;
    std::vector<TemplateHighlight> highlights;
    // Bar codes and check boxes: an expression giving the value (empty: the text).
    Expression valueExpression;
    int symbology = 0;
    bool showText = true;
    bool checked = false;
    // Pictures.
    QImage image;
    bool pictureStretched = true, keepAspect = true, center = false;
    // Lines and shapes.
    bool diagonal = false;
    ShapeKind shape = ShapeKind::Rectangle;
    // Gradients.
    QColor gradientBegin, gradientEnd;
    int gradientStyle = 0;
    // Subreports: the page they print.
    const TemplatePage* subreportPage = nullptr;
    // Cross-tabs: their grid and fields.
    std::shared_ptr<const CrossTabTemplate> crossTab;
};

struct TemplateBand {
    const TfrxComponent* source = nullptr;
    BandType type = BandType::Other;
    QString name;
    double left = 0, width = 0, height = 0, designTop = 0;
    std::vector<TemplateObject> objects;
    std::shared_ptr<const BoxStyle> boxStyle;
    bool visible = true;
    bool stretched = false;
    bool hasStretchingObjects = false;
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
    TemplateBand* child = nullptr;

    // Data bands.
    QString dataSetName; // the table the band runs over; empty: RowCount rows
    int rowCount = 1;
    int level = 0; // 1 master, 2 detail, 3 subdetail ...
    int columns = 1;
    double columnWidth = 0, columnGap = 0;
    TemplateBand* header = nullptr;
    TemplateBand* footer = nullptr;
    std::vector<TemplateBand*> groups;  // group headers around this band, outermost first
    std::vector<TemplateBand*> details; // data bands one level down, in order

    // Group headers.
    Expression condition;
    QString conditionText;
    TemplateBand* groupFooter = nullptr;
    TemplateBand* dataBand = nullptr; // the data band a group header, header or footer belongs to

    bool isDataBand() const;
};

struct TemplatePage {
    const TfrxComponent* source = nullptr;
    QString name;
    QSizeF paper;
    QRectF printable;
    bool landscape = false;
    int columns = 1;
    double columnWidth = 0;
    std::vector<double> columnPositions;
    bool titleBeforeHeader = true;
    bool resetPageNumbers = false;
    bool isSubreportTarget = false;
    QImage backPicture; // printed beneath everything, over the whole paper
    std::vector<std::unique_ptr<TemplateBand>> bands;
    TemplateBand* title = nullptr;
    TemplateBand* summary = nullptr;
    TemplateBand* pageHeader = nullptr;
    TemplateBand* pageFooter = nullptr;
    TemplateBand* columnHeader = nullptr;
    TemplateBand* columnFooter = nullptr;
    TemplateBand* overlay = nullptr;
    // Objects on the page that no band holds: printed on every page, beneath the bands.
    TemplateBand* pageObjects = nullptr;
    std::vector<TemplateBand*> masters; // top-level data bands, in print order
};

struct ReportVariable {
    QString name;
    Expression value;
};

struct ReportTemplate {
    QString title;
    std::vector<std::unique_ptr<TemplatePage>> pages; // report pages, in order (subreport targets too)
    std::vector<ReportVariable> variables;
    bool usesTotalPages = false;
    bool hasScript = false;
    // Every band by name, for aggregates that name theirs.
    QHash<QString, const TemplateBand*> bandsByName; // folded name

    // Reads the template; what cannot be printed is added to warnings.
    static std::unique_ptr<ReportTemplate> build(const TfrxReport& report, RenderWarnings& warnings);
};

// Whether script text has statements (the empty "begin end." of most templates has none).
bool scriptHasStatements(const QString& script);

} // namespace render
