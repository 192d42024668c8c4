/*
 * Turns a loaded report's component tree into a ReportTemplate that rendering can walk without the
 * designer. A Builder reads the root's title, script and variables, then builds each report page:
 * its paper format, its bands sorted top to bottom, each band's objects, and the objects placed
 * straight on the page. linkBands then wires headers, footers, groups, master/detail nesting and
 * child chains, and build() finally resolves subreport targets by page name and cuts cycles among
 * them. Every problem goes into the shared RenderWarnings instead of stopping the build.
 * scriptHasStatements decides whether a script does anything, and buildObject reads that answer
 * when it decides to keep hidden objects.
 */
#include "TemplateModel.h"

#include "Barcode.h"
#include "FontResolver.h"
#include "LookStyle.h"
#include "ObjectStyle.h"
#include "PictureDecoder.h"
#include "TextLook.h"
#include "report/AttributeNames.h"
#include "report/BandOptions.h"
#include "report/Highlight.h"
#include "report/Length.h"
#include "report/PageFormat.h"
#include "report/PropData.h"
#include "report/Report.h"
#include "report/RichText.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace render {

namespace {

using report::BandClass;
using report::bandClassOf;
using report::isPage;

bool isReportPage(const TfrxComponent* c) {
    return report::pageKindOf(c) == report::PageKind::Report;
}

bool isDialogPage(const TfrxComponent* c) {
    return report::pageKindOf(c) == report::PageKind::Dialog;
}

// Rich text becomes a plain Memo here; buildObject asks objectKindOf again to choose between
// reading HTML and reading plain text.
ObjectType objectTypeOf(const TfrxComponent* c) {
    switch (report::objectKindOf(c)) {
    case report::ObjectKind::Memo:
    case report::ObjectKind::RichText:
        return ObjectType::Memo;
    case report::ObjectKind::Line:
        return ObjectType::Line;
    case report::ObjectKind::Shape:
        return ObjectType::Shape;
    case report::ObjectKind::Picture:
        return ObjectType::Picture;
    case report::ObjectKind::Barcode:
        return ObjectType::Barcode;
    case report::ObjectKind::CheckBox:
        return ObjectType::CheckBox;
    case report::ObjectKind::Gradient:
        return ObjectType::Gradient;
    case report::ObjectKind::Subreport:
        return ObjectType::Subreport;
    default:
        return ObjectType::Other;
    }
}

// Reads Text first and falls back to MemoText, taking the first one present even if it is empty.
// Line ends become "\n" and one trailing break is dropped, so "a\r\nb\r\n" becomes "a\nb".
QString memoTextOf(const TfrxComponent* c) {
    for (auto name : {report::attr::Text, report::attr::MemoText}) {
        if (c->HasProp(name)) {
            QString t = c->Prop(name);
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            t.replace(u'\r', u'\n');
            // Machine-written files end every line with a break; it is no extra line.
            if (t.endsWith(u'\n')) t.chop(1);
            return t;
        }
    }
    return {};
}

// Each call makes its own BoxStyle holding only the fill and the frame; the text settings of the
// ObjectStyle are not copied.
std::shared_ptr<const BoxStyle> boxStyleOf(const ObjectStyle& s) {
    auto b = std::make_shared<BoxStyle>();
    b->fill = s.fill;
    b->frame = s.frame;
    return b;
}

// Its state lives for one build() call: m_template is set at the start of build() and is read
// later by buildObject (hasScript, usesTotalPages) and by linkBands (bandsByName). The other
// members may only be called from inside build().
class Builder {
public:
    Builder(const TfrxReport& report, RenderWarnings& warnings) : m_report(report), m_warnings(warnings) {}

    std::unique_ptr<ReportTemplate> build() {
        auto t = std::make_unique<ReportTemplate>();
        m_template = t.get();
        // The title falls back to the file's complete base name, so "Sales.v2.fr3" gives
        // "Sales.v2".
        const TfrxComponent* root = m_report.Root();
        t->title = root->Prop(report::attr::ReportOptionsName);
        if (t->title.isEmpty() && !m_report.FileName().isEmpty())
            t->title = QFileInfo(m_report.FileName()).completeBaseName();
        QString script = root->Prop(report::attr::ScriptTextText);
        // This must be set before any page is built, because buildObject keeps hidden objects only
        // when the report has a script.
        t->hasScript = scriptHasStatements(script);
        readVariables(root);

        for (int i = 0; i < root->ObjectCount(); ++i) {
            const TfrxComponent* c = root->Objects(i);
            // Pages that are neither report nor dialog pages are skipped without a warning.
            if (!isPage(c)) continue;
            if (isReportPage(c)) {
                t->pages.push_back(buildPage(c));
            } else if (isDialogPage(c)) {
                warn(WarningCause::Unsupported, c->Name(), {},
                     QStringLiteral("dialog pages ask the user at run time; they are not shown"));
            }
        }
        // Subreports point at pages by name; those pages print only in their place.
        for (auto& page : t->pages)
            for (auto& band : page->bands)
                for (TemplateObject& o : band->objects) {
                    // The name is matched without regard to case. When several pages match, the
                    // last one other than the subreport's own page wins; a subreport naming its
                    // own page gets no target and is warned about.
                    if (o.type != ObjectType::Subreport) continue;
                    const QString target = o.source->Prop(report::attr::Page);
                    for (auto& p : t->pages)
                        if (p->name.compare(target, Qt::CaseInsensitive) == 0 && p.get() != page.get())
                            o.subreportPage = p.get();
                    if (o.subreportPage) {
                        // The const_cast is allowed because every page is owned, mutably, by
                        // t->pages; the flag keeps the target from printing as a page of its own.
                        const_cast<TemplatePage*>(o.subreportPage)->isSubreportTarget = true;
                    } else {
                        warn(WarningCause::Unsupported, o.name, target,
                             QStringLiteral("the subreport's page %1 does not exist").arg(target));
                    }
                }
        // A page that (through its subreports) contains itself would never end.
        std::set<const TemplatePage*> path, done;
        // path and done are shared across all roots, so every page is checked once, whatever page
        // the walk starts from.
        for (auto& page : t->pages)
            breakSubreportCycles(page.get(), path, done);
        return t;
    }

private:
    // Upper bound on how long a chain of child bands may be; linkBands uses it both when testing a
    // new link for a cycle and when cutting long chains.
    static constexpr int kMaxChildChain = 100;
    // 200 inches times 25.4 mm.
    static constexpr double kMaxPaperMm = 5080;

    void warn(WarningCause cause, const QString& object, const QString& text, const QString& message) {
        m_warnings.add({cause, object, text, message});
    }

    // Says once per family when a font the template names is not installed.
    void noteFont(const TfrxComponent* c) {
        // Memos call this always and bar codes only when they show their text, so a family is
        // checked only where it can print.
        const QString family = namedFontFamily(c);
        // Font names compare without regard to case ("B Nazanin", "b nazanin").
        if (family.isEmpty() || m_notedFonts.contains(family.toCaseFolded())) return;
        m_notedFonts.insert(family.toCaseFolded());
        const FontResolver::Choice choice = FontResolver::resolve(family);
        if (choice.substituted && !choice.sameMetrics)
            warn(WarningCause::FontSubstituted, {}, family,
                 QStringLiteral("the font %1 is not installed; %2 prints in its place")
                     .arg(family, choice.family));
    }

    // Holds case-folded family names, so each family is resolved and warned about at most once per
    // build.
    QSet<QString> m_notedFonts;

    // Each page is walked once: subreports that fan out or share pages would otherwise be
    // walked once per path through them.
    void breakSubreportCycles(const TemplatePage* page, std::set<const TemplatePage*>& path,
                              std::set<const TemplatePage*>& done) {
        // A depth-first walk: path holds the pages on the current subreport chain and done the
        // pages already finished. A link to a page still on path closes a loop, and that link is
        // cleared. For example, A holding B and B holding A leaves A's link to B and clears B's
        // link back to A.
        if (done.count(page)) return;
        path.insert(page);
        for (auto& band : page->bands)
            for (TemplateObject& o : band->objects) {
                if (!o.subreportPage) continue;
                if (path.count(o.subreportPage)) {
                    warn(WarningCause::Unsupported, o.name, {},
                         QStringLiteral("the subreport contains itself; it is not printed"));
                    o.subreportPage = nullptr;
                } else {
                    breakSubreportCycles(o.subreportPage, path, done);
                }
            }
        path.erase(page);
        done.insert(page);
    }

    void readVariables(const TfrxComponent* root) {
        // Entries from both sources are appended through this lambda in the order they are read; a
        // name is not checked against the ones already added.
        auto add = [&](const QString& name, const QString& value) {
            // Categories are entries whose name starts with a space.
            if (name.isEmpty() || name.startsWith(u' ')) return;
            m_template->variables.push_back(
                {name, value.trimmed().isEmpty() ? Expression() : Expression::parse(value)});
        };
        // Reports up to 4.x keep their variables in the root's PropData.
        if (const std::optional<QByteArray> bytes =
                TfrxPropData::FromHex(root->Prop(report::attr::PropData).toLatin1()))
            if (const auto list = TfrxPropData::ReadVariables(*bytes, root->CodePage()))
                for (const TfrxPropData::Variable& v : *list)
                    add(v.Name, v.Value);
        for (int i = 0; i < root->ObjectCount(); ++i) {
            const TfrxComponent* list = root->Objects(i);
            // Newer files keep their variables as child elements of a "Variables" element, each
            // with Name and Value attributes.
            if (list->RawElementName() != "Variables") continue;
            for (int j = 0; j < list->ObjectCount(); ++j) {
                const TfrxComponent* item = list->Objects(j);
                add(item->Prop(report::attr::Name), item->Prop(report::attr::Value));
            }
        }
    }

    std::unique_ptr<TemplatePage> buildPage(const TfrxComponent* c) {
        auto page = std::make_unique<TemplatePage>();
        page->source = c;
        page->name = c->Name();
        // format is a copy that can be changed: any oversized side is replaced before the pixel
        // sizes below are derived from it.
        report::PageFormat format = report::PageFormat::of(c);
        // A page larger than a PDF page may be (200 inches) cannot be printed at all.
        for (auto [size, name, standard] : {std::tuple{&format.paperWidth, "width", 210.0},
                                            std::tuple{&format.paperHeight, "height", 297.0}})
            if (!std::isfinite(*size) || *size > kMaxPaperMm) {
                warn(WarningCause::Unsupported, page->name, {},
                     QStringLiteral("the paper %1 of %2 mm is more than %3 mm; %4 mm is used")
                         .arg(QLatin1String(name))
                         .arg(*size, 0, 'g', 6)
                         .arg(kMaxPaperMm)
                         .arg(standard));
                *size = standard;
            }
        page->paper = format.paperPixels();
        page->printable = format.printablePixels();
        page->landscape = format.landscape();
        page->columns = format.columns;
        page->columnWidth = report::millimetresToPixels(format.columnWidth);
        for (const double mm : format.columnPositions)
            page->columnPositions.push_back(report::millimetresToPixels(mm));
        if (c->HasProp(report::attr::BackPicturePropData)) {
            // The picture is decoded at paper size; a kind the decoder cannot show gives a null
            // image and a warning that names the kind when one is known.
            const DecodedPicture back = pictureOf(c, report::attr::BackPicturePropData, page->paper);
            page->backPicture = back.image;
            if (back.image.isNull())
                warn(WarningCause::Unsupported, page->name, {},
                     QStringLiteral("the page's background picture (%1) cannot be shown")
                         .arg(back.className.isEmpty() ? QStringLiteral("unknown kind") : back.className));
        }
        // Columns with no stored width share the printable width evenly: 700 pixels over 3 columns
        // gives 233.33 each.
        if (page->columns > 1 && page->columnWidth <= 0)
            page->columnWidth = page->printable.width() / page->columns;
        page->titleBeforeHeader = c->PropBool(report::attr::TitleBeforeHeader, true);
        page->resetPageNumbers = c->PropBool(report::attr::ResetPageNumbers);

        std::vector<const TfrxComponent*> looseViews;
        for (int i = 0; i < c->ObjectCount(); ++i) {
            const TfrxComponent* child = c->Objects(i);
            // Children without a Name attribute are neither bands nor loose objects and are
            // ignored.
            if (!child->HasProp(report::attr::Name)) continue;
            if (const BandClass* bc = bandClassOf(child)) {
                page->bands.push_back(buildBand(child, *bc, page->printable.width()));
            } else {
                looseViews.push_back(child);
            }
        }
        // linkBands pairs headers, footers and details by their top-to-bottom order. The stable
        // sort keeps file order for bands that share a top, and it must come before the loose
        // objects are matched against band strips.
        std::stable_sort(page->bands.begin(), page->bands.end(),
                         [](const auto& x, const auto& y) { return x->designTop < y->designTop; });
        attachLooseViews(*page, looseViews);
        linkBands(*page);
        return page;
    }

    std::unique_ptr<TemplateBand> buildBand(const TfrxComponent* c, const BandClass& bc, double pageWidth) {
        auto band = std::make_unique<TemplateBand>();
        band->source = c;
        band->type = bc.kind;
        band->level = bc.dataLevel;
        band->name = c->Name();
        band->left = c->Left();
        // A band with no width of its own spans the page's printable width.
        band->width = c->Width() > 0 ? c->Width() : pageWidth;
        // Negative heights are stored as 0.
        band->height = std::max(0.0, c->Height());
        band->designTop = c->Top();
        band->boxStyle = boxStyleOf(styleOf(c));
        const report::BandOptions options = report::BandOptions::of(c);
        band->visible = options.visible;
        band->stretched = options.stretched;
        band->startNewPage = options.startNewPage;
        band->keepTogether = options.keepTogether;
        band->allowSplit = options.allowSplit;
        band->keepChild = options.keepChild;
        band->printOnFirstPage = options.printOnFirstPage;
        band->printOnLastPage = options.printOnLastPage;
        band->printIfDetailEmpty = options.printIfDetailEmpty;
        band->reprintOnNewPage = options.reprintOnNewPage;
        band->keepHeader = options.keepHeader;
        band->keepFooter = options.keepFooter;
        band->footerAfterEach = options.footerAfterEach;
        band->printChildIfInvisible = options.printChildIfInvisible;
        // Only data bands (dataLevel above 0) carry a data set, a row count and band columns.
        if (bc.dataLevel > 0) {
            band->dataSetName = c->DataSetName();
            band->rowCount = options.rowCount;
            band->columns = options.columns;
            band->columnWidth = options.columnWidth;
            band->columnGap = options.columnGap;
        }
        if (bc.kind == BandType::GroupHeader) {
            band->conditionText = options.condition;
            // The raw text is kept next to the parsed condition; an unreadable condition is warned
            // about, but the band is still built.
            band->condition = Expression::parse(band->conditionText);
            if (!band->condition.isValid())
                warn(WarningCause::ExpressionError, band->name, band->conditionText,
                     QStringLiteral("the group condition cannot be read: %1")
                         .arg(band->condition.errorString()));
        }
        if (bc.kind == BandType::Other)
            warn(WarningCause::Unsupported, band->name, {},
                 QStringLiteral("%1 bands are not printed").arg(QString::fromLatin1(c->RawElementName())));
        for (int i = 0; i < c->ObjectCount(); ++i) {
            const TfrxComponent* o = c->Objects(i);
            if (!o->HasProp(report::attr::Name)) continue;
            // Objects inside a band keep their stored coordinates, which are already relative to
            // the band.
            if (auto obj = buildObject(o, QRectF(o->Left(), o->Top(), o->Width(), o->Height()))) {
                // A band is marked as stretching once any of its kept objects stretches; objects
                // that were dropped do not count.
                band->hasStretchingObjects = band->hasStretchingObjects || obj->stretch != StretchMode::None;
                band->objects.push_back(std::move(*obj));
            }
        }
        return band;
    }

    // Must be called after o.textStyle is set, since html and rightToLeft are copied from it. Each
    // highlight starts from the object's own style and applies only the font, fill or frame parts
    // it selects.
    std::vector<TemplateHighlight> highlightsOf(const TfrxComponent* c, const TemplateObject& o) {
        std::vector<TemplateHighlight> out;
        for (const report::Highlight& h : report::Highlight::readAll(c)) {
            // Highlights with a blank condition are skipped without a warning; unreadable
            // conditions are warned about and skipped as well.
            if (h.condition.trimmed().isEmpty()) continue;
            TemplateHighlight t;
            t.condition = Expression::parse(h.condition);
            if (!t.condition.isValid()) {
                warn(WarningCause::ExpressionError, o.name, h.condition,
                     QStringLiteral("the highlight condition cannot be read: %1")
                         .arg(t.condition.errorString()));
                continue;
            }
            t.visible = h.visible;
            ObjectStyle look = styleOf(c);
            LookStyle::apply(look, h.look, {h.applyFont, h.applyFill, h.applyFrame}, reportUsesArgb(c));
            auto text = textStyleOf(look);
            // These two settings are copied from the object so that highlighted text is read and
            // laid out the same way as the plain text.
            text->html = o.textStyle->html;
            text->rightToLeft = o.textStyle->rightToLeft;
            t.textStyle = std::move(text);
            t.boxStyle = boxStyleOf(look);
            out.push_back(std::move(t));
        }
        return out;
    }

    std::optional<TemplateObject> buildObject(const TfrxComponent* c, const QRectF& rect) {
        TemplateObject o;
        o.source = c;
        o.name = c->Name();
        // Cross-tabs are recognised by element name before the general kind, so they never fall
        // into ObjectType::Other.
        o.type = isCrossTabElement(c->RawElementName()) ? ObjectType::CrossTab : objectTypeOf(c);
        o.rect = rect;
        o.visible = c->PropBool(report::attr::Visible, true);
        // Any ShiftMode other than smDontShift, an absent one included, makes the object shift
        // down.
        o.shiftsDown = c->Prop(report::attr::ShiftMode) != u"smDontShift";
        // Code may show an object hidden at design time.
        if (!o.visible && !m_template->hasScript) return std::nullopt;
        const ObjectStyle style = styleOf(c);
        o.boxStyle = boxStyleOf(style);
        // A bad font size is only warned about; the object is still built.
        if (const std::optional<QString> problem = fontSizeProblem(c))
            warn(WarningCause::Unsupported, o.name, {}, *problem);
        switch (o.type) {
        case ObjectType::Memo: {
            noteFont(c);
            o.textStyle = textStyleOf(c);
            // Rich text is read into the HTML tags that memos use.
            o.text = report::objectKindOf(c) == report::ObjectKind::RichText ? report::RichText::htmlOf(c)
                                                                             : memoTextOf(c);
            // An empty memo bound to a field prints that field: DataSetName Orders with DataField
            // Total gives [Orders."Total"].
            if (o.text.isEmpty() && c->HasProp(report::attr::DataField) && !c->DataSetName().isEmpty())
                o.text =
                    QStringLiteral("[%1.\"%2\"]").arg(c->DataSetName(), c->Prop(report::attr::DataField));
            o.allowExpressions = c->PropBool(report::attr::AllowExpressions, true);
            QString open = QStringLiteral("["), close = QStringLiteral("]");
            const QString delimiters = c->Prop(report::attr::ExpressionDelimiters);
            // A value holding a comma sets both delimiters: "<%,%>" gives "<%" and "%>".
            // Everything after the first comma becomes the closing delimiter, and a value without
            // a comma keeps the square brackets.
            if (delimiters.contains(u',')) {
                open = delimiters.section(u',', 0, 0);
                close = delimiters.section(u',', 1);
            }
            // With expressions turned off, the text is split with empty delimiters.
            o.memo = o.allowExpressions ? splitMemoText(o.text, open, close) : splitMemoText(o.text, {}, {});
            o.format = DisplayFormat::of(c);
            // The clamp keeps whatever enumOrdinal returns inside the three StretchMode values
            // before the cast.
            o.stretch = static_cast<StretchMode>(
                std::clamp(enumOrdinal(c->Prop(report::attr::StretchMode),
                                       {"smDontStretch", "smActualHeight", "smMaxHeight"}),
                           0, 2));
            // A plain case-insensitive substring test, so any memo whose text mentions TotalPages
            // sets the flag for the whole report.
            if (o.text.contains(u"TotalPages", Qt::CaseInsensitive)) m_template->usesTotalPages = true;
            o.highlights = highlightsOf(c, o);
            break;
        }
        case ObjectType::Line:
            o.diagonal = c->PropBool(report::attr::Diagonal);
            break;
        case ObjectType::Shape:
            // As with stretch modes, the ordinal is clamped into the seven listed shapes before
            // the cast.
            o.shape = static_cast<ShapeKind>(
                std::clamp(enumOrdinal(c->Prop(report::attr::Shape),
                                       {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle",
                                        "skDiamond", "skDiagonal1", "skDiagonal2"}),
                           0, 6));
            break;
        case ObjectType::Picture: {
            const DecodedPicture pic = pictureOf(c);
            o.image = pic.image;
            o.pictureStretched = c->PropBool(report::attr::Stretched, true);
            o.keepAspect = c->PropBool(report::attr::KeepAspectRatio, true);
            o.center = c->PropBool(report::attr::Center);
            // A picture bound to a field shows the field's picture of each record.
            if (const QString field = c->Prop(report::attr::DataField);
                !field.isEmpty() && !c->DataSetName().isEmpty()) {
                // The field is read as an expression in angle brackets, Orders."Photo" giving
                // <Orders."Photo">. The break that follows skips the checks on the stored picture,
                // so a bound picture never warns about its stored data.
                const QString expr = QStringLiteral("<%1.\"%2\">").arg(c->DataSetName(), field);
                o.valueExpression = Expression::parse(expr);
                if (!o.valueExpression.isValid())
                    warn(WarningCause::ExpressionError, o.name, expr, o.valueExpression.errorString());
                break;
            }
            // A kind the decoder knows by name but cannot show is reported by that name.
            // Otherwise, a null image with non-blank stored data means the data itself could not
            // be read.
            if (o.image.isNull() && !pic.className.isEmpty())
                warn(WarningCause::Unsupported, o.name, {},
                     QStringLiteral("the picture (%1) cannot be shown").arg(pic.className));
            else if (o.image.isNull() && !c->Prop(report::attr::PicturePropData).trimmed().isEmpty())
                warn(WarningCause::Unsupported, o.name, {},
                     QStringLiteral("the picture's stored data is damaged (a length points past its end); it "
                                    "is not shown"));
            break;
        }
        case ObjectType::Barcode: {
            const QString barType = c->Prop(report::attr::BarType);
            const std::optional<int> sym = symbologyForObject(c->RawElementName(), barType);
            // A bar code whose type maps to no symbology is dropped entirely rather than drawn
            // empty.
            if (!sym) {
                warn(WarningCause::Unsupported, o.name, barType,
                     QStringLiteral("bar code type %1 is not supported").arg(barType));
                return std::nullopt;
            }
            o.symbology = *sym;
            o.text = c->Prop(report::attr::Text);
            QString expr = c->Prop(report::attr::Expression);
            // An explicit Expression takes precedence; the data field is used only when no
            // Expression is given.
            if (expr.isEmpty() && c->HasProp(report::attr::DataField) && !c->DataSetName().isEmpty())
                expr = QStringLiteral("<%1.\"%2\">").arg(c->DataSetName(), c->Prop(report::attr::DataField));
            if (!expr.trimmed().isEmpty()) {
                o.valueExpression = Expression::parse(expr);
                if (!o.valueExpression.isValid())
                    warn(WarningCause::ExpressionError, o.name, expr, o.valueExpression.errorString());
            } else {
                // A bar code's text may hold expressions of its own.
                o.memo = splitMemoText(o.text);
            }
            o.showText = c->PropBool(report::attr::ShowText, true);
            if (o.showText) noteFont(c);
            // Bar codes and check boxes take their text style from the object's base style, which
            // was already read above.
            o.textStyle = textStyleOf(style);
            break;
        }
        case ObjectType::CheckBox: {
            // Checked defaults to true when the attribute is absent.
            o.checked = c->PropBool(report::attr::Checked, true);
            QString expr = c->Prop(report::attr::Expression);
            if (expr.isEmpty() && c->HasProp(report::attr::DataField) && !c->DataSetName().isEmpty())
                expr = QStringLiteral("<%1.\"%2\">").arg(c->DataSetName(), c->Prop(report::attr::DataField));
            // A blank expression leaves valueExpression unset.
            if (!expr.trimmed().isEmpty()) o.valueExpression = Expression::parse(expr);
            o.textStyle = textStyleOf(style);
            break;
        }
        case ObjectType::Gradient: {
            const GradientStyle g = gradientOf(c);
            o.gradientBegin = g.begin;
            o.gradientEnd = g.end;
            o.gradientStyle = g.style;
            break;
        }
        case ObjectType::Subreport:
            break;
        case ObjectType::CrossTab: {
            QString problem;
            // read() either returns a template or fills problem, which becomes the warning text
            // when the cross-tab is dropped.
            std::optional<CrossTabTemplate> crossTab = CrossTabTemplate::read(c, &problem);
            if (!crossTab) {
                warn(WarningCause::Unsupported, o.name, {}, problem);
                return std::nullopt;
            }
            o.crossTab = std::make_shared<const CrossTabTemplate>(std::move(*crossTab));
            break;
        }
        case ObjectType::Other:
            warn(WarningCause::Unsupported, o.name, {},
                 QStringLiteral("%1 objects are not drawn").arg(QString::fromLatin1(c->RawElementName())));
            return std::nullopt;
        }
        return o;
    }

    // Objects placed on the page itself belong to the band whose strip holds their top; the
    // others print on every page.
    void attachLooseViews(TemplatePage& page, const std::vector<const TfrxComponent*>& views) {
        for (const TfrxComponent* v : views) {
            TemplateBand* owner = nullptr;
            for (auto& b : page.bands) {
                // A view belongs to the first band, in top order, whose strip holds its top, with
                // half a unit of slack above the band. Bands thinner than 0.5 still get a 0.5-tall
                // strip. With designTop 100 and height 20, a top of 99.6 is inside and 120 is not.
                if (v->Top() >= b->designTop - 0.5 && v->Top() < b->designTop + std::max(b->height, 0.5)) {
                    owner = b.get();
                    break;
                }
            }
            // A cross-tab grows with its data: it goes with the flow after the band above it.
            if (!owner && isCrossTabElement(v->RawElementName()))
                for (auto& b : page.bands)
                    if (b->designTop <= v->Top() && b->type != BandType::PageFooter &&
                        b->type != BandType::Overlay && (!owner || b->designTop > owner->designTop))
                        owner = b.get();
            if (!owner) {
                // Forms and labels put their objects straight on the page.
                if (!page.pageObjects) {
                    auto b = std::make_unique<TemplateBand>();
                    b->type = BandType::Other;
                    b->width = page.printable.width();
                    b->boxStyle = std::make_shared<BoxStyle>();
                    page.pageObjects = b.get();
                    page.bands.push_back(std::move(b));
                }
                if (auto obj = buildObject(v, QRectF(v->Left(), v->Top(), v->Width(), v->Height())))
                    page.pageObjects->objects.push_back(std::move(*obj));
                continue;
            }
            // Coordinates become relative to the owner band: a view at left 50 in a band at left
            // 10 gets x 40.
            const QRectF rect(v->Left() - owner->left, v->Top() - owner->designTop, v->Width(), v->Height());
            if (auto obj = buildObject(v, rect)) {
                owner->hasStretchingObjects =
                    owner->hasStretchingObjects || obj->stretch != StretchMode::None;
                owner->objects.push_back(std::move(*obj));
            }
        }
    }

    // Walks the bands in their sorted order, pairing each band with the ones it belongs to.
    // Headers and group headers wait for the next data band, footers close the innermost open data
    // band, and group footers close the innermost open group header. After that it hangs child
    // bands on their parents and cuts loops and overlong chains.
    void linkBands(TemplatePage& page) {
        TemplateBand* pendingHeader = nullptr;
        std::vector<TemplateBand*> pendingGroups;
        std::vector<TemplateBand*> openData;   // data bands still waiting for their footer
        std::vector<TemplateBand*> openGroups; // group headers still waiting for their footer
        QHash<QString, TemplateBand*> byName;
        // The first band of each single kind wins; later ones stay in page.bands but are left
        // unlinked.
        auto single = [&](TemplateBand*& slot, TemplateBand* b) {
            if (slot)
                warn(WarningCause::Unsupported, b->name, {},
                     QStringLiteral("the page already has a band of this kind (%1); this one is not printed")
                         .arg(slot->name));
            else
                slot = b;
        };
        for (auto& owned : page.bands) {
            TemplateBand* b = owned.get();
            byName.insert(b->name.toLower(), b);
            // This map is shared across pages, so a band on a later page replaces an earlier
            // page's band of the same lowercased name.
            m_template->bandsByName.insert(b->name.toLower(), b);
            switch (b->type) {
            case BandType::ReportTitle:
                single(page.title, b);
                break;
            case BandType::ReportSummary:
                single(page.summary, b);
                break;
            case BandType::PageHeader:
                single(page.pageHeader, b);
                break;
            case BandType::PageFooter:
                single(page.pageFooter, b);
                break;
            case BandType::ColumnHeader:
                single(page.columnHeader, b);
                break;
            case BandType::ColumnFooter:
                single(page.columnFooter, b);
                break;
            case BandType::Overlay:
                single(page.overlay, b);
                break;
            case BandType::Header:
                // A second Header before any data band replaces the first, which is then left
                // without a data band and without a warning.
                pendingHeader = b;
                break;
            case BandType::GroupHeader:
                pendingGroups.push_back(b);
                break;
            case BandType::MasterData:
            case BandType::DetailData:
            case BandType::SubdetailData: {
                // Open data bands at the same or a deeper level are closed, so the new band nests
                // under the nearest shallower one. Master(1), Detail(2), Master(1) puts the detail
                // under the first master and starts the second master at the top level.
                while (!openData.empty() && openData.back()->level >= b->level)
                    openData.pop_back();
                b->header = pendingHeader;
                if (pendingHeader) pendingHeader->dataBand = b;
                pendingHeader = nullptr;
                // Every group header waiting above this band belongs to it and is now open for a
                // group footer.
                b->groups = pendingGroups;
                for (TemplateBand* g : pendingGroups) {
                    g->dataBand = b;
                    openGroups.push_back(g);
                }
                pendingGroups.clear();
                if (openData.empty()) {
                    b->level = 1;
                    page.masters.push_back(b);
                } else {
                    openData.back()->details.push_back(b);
                    // The level is recomputed from nesting, so a subdetail placed directly under a
                    // master becomes level 2.
                    b->level = openData.back()->level + 1;
                }
                openData.push_back(b);
                break;
            }
            case BandType::Footer:
                if (openData.empty()) {
                    warn(WarningCause::Unsupported, b->name, {},
                         QStringLiteral("the footer belongs to no data band; it is not printed"));
                } else {
                    // A footer closes the innermost open data band.
                    openData.back()->footer = b;
                    b->dataBand = openData.back();
                    openData.pop_back();
                }
                break;
            case BandType::GroupFooter:
                if (openGroups.empty()) {
                    warn(WarningCause::Unsupported, b->name, {},
                         QStringLiteral("the group footer belongs to no group header; it is not printed"));
                } else {
                    // Group footers close group headers in reverse order: GH1, GH2, Data, GF, GF
                    // gives GH2 the first footer and GH1 the second.
                    openGroups.back()->groupFooter = b;
                    b->dataBand = openGroups.back()->dataBand;
                    openGroups.pop_back();
                }
                break;
            case BandType::Child:
            case BandType::Other:
                break;
            }
        }
        if (pendingHeader)
            warn(WarningCause::Unsupported, pendingHeader->name, {},
                 QStringLiteral("the header has no data band below it; it is not printed"));
        for (TemplateBand* g : pendingGroups)
            warn(WarningCause::Unsupported, g->name, {},
                 QStringLiteral("the group header has no data band below it; it is not printed"));
        // Children hang on their parent by name; a chain must not come back on itself.
        for (auto& owned : page.bands) {
            // The band made for page-level objects has no source and cannot name a child.
            if (!owned->source) continue;
            const QString childName = report::BandOptions::of(owned->source).child;
            if (childName.isEmpty()) continue;
            TemplateBand* child = byName.value(childName.toLower());
            // A name that is missing, or one naming a band that is not a Child band, is ignored
            // without a warning.
            if (!child || child->type != BandType::Child) continue;
            // Links made so far hold no short cycle; a long one is cut below with the long chains.
            bool cycle = false;
            int steps = 0;
            // Follows the chain that starts at the child for at most kMaxChildChain + 1 steps;
            // meeting the parent there means the new link would close a loop.
            for (const TemplateBand* c = child; c && !cycle && steps <= kMaxChildChain; c = c->child, ++steps)
                cycle = c == owned.get();
            if (cycle)
                warn(WarningCause::Unsupported, owned->name, childName,
                     QStringLiteral("the child band chain comes back to itself; the child is not printed"));
            else
                owned->child = child;
        }
        for (auto& owned : page.bands) {
            TemplateBand* last = owned.get();
            // After the loop, last is the band at position kMaxChildChain in the chain (the first
            // band counts as position 1); if it still has a child, the chain is cut there.
            for (int length = 1; last->child && length < kMaxChildChain; ++length)
                last = last->child;
            if (!last->child) continue;
            warn(WarningCause::Unsupported, last->name, last->child->name,
                 QStringLiteral("the chain of child bands is longer than %1 bands; the rest is not printed")
                     .arg(kMaxChildChain));
            last->child = nullptr;
        }
    }

    const TfrxReport& m_report;
    RenderWarnings& m_warnings;
    ReportTemplate* m_template = nullptr;
};

} // namespace

// Header, footer, group and child bands are not data bands, and neither is the band holding
// page-level objects.
bool TemplateBand::isDataBand() const {
    return type == BandType::MasterData || type == BandType::DetailData || type == BandType::SubdetailData;
}

// Each call uses a fresh Builder, so fonts are noted once per build; warnings add to whatever the
// caller's RenderWarnings already holds.
std::unique_ptr<ReportTemplate> ReportTemplate::build(const TfrxReport& report, RenderWarnings& warnings) {
    return Builder(report, warnings).build();
}

// Decides whether a script holds anything beyond begin/end, punctuation and comments. "begin end."
// gives false, while "begin ShowMessage(1); end." and "procedure X; begin end;" give true.
bool scriptHasStatements(const QString& script) {
    QString s;
    s.reserve(script.size());
    // Drop comments and strings' contents; what remains besides begin/end and punctuation is code.
    // The next '}' and ';' are found once and reused: a script of a million '{' stays linear.
    qsizetype close = -1, semicolon = -1;
    // Once a search finds nothing, its flag makes sure the same search is not repeated for later
    // braces.
    bool noClose = false, noSemicolon = false;
    for (qsizetype i = 0; i < script.size();) {
        const QChar c = script.at(i);
        if (c == u'{') {
            if (!noClose && close < i) noClose = (close = script.indexOf(u'}', i)) < 0;
            if (!noSemicolon && semicolon < i) noSemicolon = (semicolon = script.indexOf(u';', i)) < 0;
            // Braces also delimit blocks in C-like script languages: keep scanning inside them.
            if (noClose || (!noSemicolon && semicolon < close)) {
                s += u' ';
                ++i;
                continue;
            }
            i = close + 1;
            s += u' ';
        } else if (c == u'(' && i + 1 < script.size() && script.at(i + 1) == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*)"), i + 2);
            i = end < 0 ? script.size() : end + 2;
            s += u' ';
        } else if (c == u'/' && i + 1 < script.size() && script.at(i + 1) == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? script.size() : end + 2;
            s += u' ';
        } else if (c == u'/' && i + 1 < script.size() && script.at(i + 1) == u'/') {
            // A // comment ends at the next line break, and that break is consumed along with it.
            const qsizetype end = script.indexOf(u'\n', i);
            i = end < 0 ? script.size() : end + 1;
            s += u' ';
        } else if (c == u'}') {
            s += u' ';
            ++i;
        } else {
            s += c;
            ++i;
        }
    }
    // The word boundaries keep words such as "ending" whole; only the bare keywords begin and end
    // are removed, in any letters.
    static const QRegularExpression words(QStringLiteral("\\b(begin|end)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    s.remove(words);
    // Any character left other than white space, '.' or ';' counts as a statement.
    for (QChar c : s)
        if (!c.isSpace() && c != u'.' && c != u';') return true;
    return false;
}

} // namespace render
