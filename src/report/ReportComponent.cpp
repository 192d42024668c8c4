/*
 * Keeps a report template object as its element name, its attributes and its owned children.
 * Attribute values are read straight from the start tag as read until the first change turns them
 * into a list. Every lookup goes through ForEachAttribute, which serves either the tag or the
 * list. The Prop getters decode values with the object's code page, and the setters mark the
 * object changed so that its start tag is rebuilt. Tree edits keep FParent in step, and walks,
 * copies and destruction use explicit stacks rather than recursion.
 */
#include "ReportComponent.h"

#include "AttributeCodec.h"
#include "Band.h"
#include "Fr3Tag.h"
#include "Page.h"
#include "Report.h"
#include "ReportHooks.h"
#include "View.h"
#include "text/CodePage.h"

#include <utility>

TfrxComponent::TfrxComponent(QByteArray ElementName) : FElement(std::move(ElementName)) {}

TfrxComponent::~TfrxComponent() {
    // Flatten first: a chain of unique_ptr destructors would recurse once per level.
    std::vector<std::unique_ptr<TfrxComponent>> pending = std::move(FObjects);
    while (!pending.empty()) {
        // Each popped object hands its children to pending before it is destroyed at the end of
        // the iteration, so its own destructor finds FObjects empty.
        std::unique_ptr<TfrxComponent> obj = std::move(pending.back());
        pending.pop_back();
        for (auto& child : obj->FObjects)
            pending.push_back(std::move(child));
        obj->FObjects.clear();
    }
}

void TfrxComponent::ForEachAttribute(const std::function<bool(const TfrxAttribute&)>& Visit) const {
    if (!FAttributesInTag) {
        for (const TfrxAttribute& a : FAttributes)
            if (!Visit(a)) return;
        return;
    }
    // The reader checked this tag; walking it again cannot fail.
    Fr3Tag::AttributeScanner scanner(FStartTag.constData(), FStartTag.size(), 1 + FElement.size());
    TfrxAttribute a;
    while (scanner.next() == Fr3Tag::AttributeScanner::Step::Attribute) {
        // fromRawData wraps the tag's bytes without copying them, and the one TfrxAttribute is
        // reused for every visit.
        a.Name = QByteArray::fromRawData(scanner.name().data(), scanner.name().size());
        a.Raw = QByteArray::fromRawData(scanner.raw().data(), scanner.raw().size());
        if (!Visit(a)) return;
    }
}

// With no tag to scan, the list is returned as it is; otherwise every scanned attribute is
// collected in file order.
std::vector<TfrxAttribute> TfrxComponent::Attributes() const {
    if (!FAttributesInTag) return FAttributes;
    std::vector<TfrxAttribute> list;
    ForEachAttribute([&](const TfrxAttribute& a) {
        list.push_back(a);
        return true;
    });
    return list;
}

static bool sameName(const QByteArray& A, QAnyStringView B) {
    return QAnyStringView::compare(QUtf8StringView(A), B, Qt::CaseInsensitive) == 0;
}

// The first attribute whose name matches without regard to case wins; Visit returns false to stop
// the scan there.
std::optional<TfrxAttribute> TfrxComponent::Attribute(QAnyStringView Name) const {
    std::optional<TfrxAttribute> found;
    ForEachAttribute([&](const TfrxAttribute& a) {
        if (!sameName(a.Name, Name)) return true;
        found = a;
        return false;
    });
    return found;
}

QString TfrxComponent::AttributeName(QAnyStringView Name) const {
    const auto a = Attribute(Name);
    return a ? QString::fromLatin1(a->Name) : QString();
}

// Searches FAttributes alone, so callers first call MakeAttributeList while the attributes may
// still be in the tag.
int TfrxComponent::FindAttribute(QAnyStringView Name) const {
    for (size_t i = 0; i < FAttributes.size(); ++i)
        if (sameName(FAttributes[i].Name, Name)) return static_cast<int>(i);
    return -1;
}

// Must run before the first edit: FindAttribute and the setters work on FAttributes, which stays
// empty while the tag holds the attributes.
void TfrxComponent::MakeAttributeList() {
    if (!FAttributesInTag) return;
    FAttributes = Attributes();
    FAttributesInTag = false;
}

QString TfrxComponent::ValueOf(const TfrxAttribute& a) const {
    if (a.Modified) return a.Value;
    // The code page matters only for bytes that are not UTF-8; finding it costs look-ups.
    if (text::isValidUtf8(a.Raw)) return frxDecodeAttribute(a.Raw, text::kDefaultAnsiCodePage);
    // A value that is not wholly UTF-8 is wholly in the code page: code-page byte pairs are
    // often valid UTF-8 by accident (Windows-1256 C7 81 reads as UTF-8 U+01C1).
    return frxResolveReferences(text::decodeCodePage(a.Raw, CodePage()));
}

// A missing or unreadable Font.Charset gives 0, and so does a number outside 0..255 such as 300,
// so CodePage falls back to the report.
int TfrxComponent::CharsetCodePage() const {
    const auto a = Attribute(u"Font.Charset");
    if (!a) return 0;
    const auto n = frxParseNumber(a->Modified ? a->Value : QString::fromLatin1(a->Raw));
    return n && *n >= 0 && *n <= 255 ? text::codePageOfFontCharset(static_cast<int>(*n)) : 0;
}

// Falls back from the object's own charset to its report's code page, and to the process setting
// while the object is detached.
int TfrxComponent::CodePage() const {
    if (const int own = CharsetCodePage()) return own;
    const TfrxReport* r = Report();
    return r ? r->AnsiCodePage() : frxAnsiCodePage();
}

QString TfrxComponent::Prop(QAnyStringView Name, const QString& Default) const {
    const auto a = Attribute(Name);
    return a ? ValueOf(*a) : Default;
}

double TfrxComponent::PropDouble(QAnyStringView Name, double Default) const {
    const auto a = Attribute(Name);
    if (!a) return Default;
    return frxParseNumber(ValueOf(*a)).value_or(Default);
}

int TfrxComponent::PropInt(QAnyStringView Name, int Default) const {
    const auto a = Attribute(Name);
    if (!a) return Default;
    const auto v = frxParseNumber(ValueOf(*a));
    // Values outside the int range give Default instead of overflowing the cast; in range,
    // static_cast truncates toward zero, so "3.7" gives 3.
    if (!v || *v < -2147483648.0 || *v > 2147483647.0) return Default;
    return static_cast<int>(*v);
}

// Example: " TRUE " gives true after trimming, "0" gives false, "2.5" gives true and "yes" gives
// Default.
bool TfrxComponent::PropBool(QAnyStringView Name, bool Default) const {
    const auto a = Attribute(Name);
    if (!a) return Default;
    const QString v = ValueOf(*a).trimmed();
    if (v.compare(u"true", Qt::CaseInsensitive) == 0) return true;
    if (v.compare(u"false", Qt::CaseInsensitive) == 0) return false;
    if (const auto n = frxParseNumber(v)) return *n != 0;
    return Default;
}

void TfrxComponent::SetProp(const QString& Name, const QString& Value) {
    // Setting the value the attribute already decodes to changes nothing, so the object stays
    // unchanged and is still written from its original bytes.
    if (const auto a = Attribute(Name); a && ValueOf(*a) == Value) return;
    MakeAttributeList();
    const int i = FindAttribute(Name);
    if (i >= 0) {
        TfrxAttribute& a = FAttributes[static_cast<size_t>(i)];
        a.Value = Value;
        a.Modified = true;
        // Raw is cleared so that the saved value comes from Value, encoded when written.
        a.Raw.clear();
    } else {
        // A new attribute goes after the existing ones in file order, its name stored as UTF-8.
        FAttributes.push_back(TfrxAttribute{Name.toUtf8(), {}, Value, true});
    }
    Touch();
}

void TfrxComponent::SetPropDouble(const QString& Name, double Value) {
    const TfrxReport* r = Report();
    SetProp(Name, frxFormatNumber(Value, r ? r->DecimalSeparator() : u'.'));
}

void TfrxComponent::SetPropInt(const QString& Name, int Value) {
    SetProp(Name, QString::number(Value));
}

void TfrxComponent::SetPropBool(const QString& Name, bool Value) {
    SetProp(Name, Value ? QStringLiteral("True") : QStringLiteral("False"));
}

// HasProp comes first so that removing an absent attribute neither builds the list nor marks the
// object changed; FindAttribute, which needs the list, then finds it.
bool TfrxComponent::RemoveProp(QAnyStringView Name) {
    if (!HasProp(Name)) return false;
    MakeAttributeList();
    const int i = FindAttribute(Name);
    FAttributes.erase(FAttributes.begin() + i);
    Touch();
    return true;
}

// FChanged asks the writer to rebuild the start tag from the attributes.
void TfrxComponent::Touch() {
    FChanged = true;
}

int TfrxComponent::IndexOfObject(const TfrxComponent* Child) const {
    for (size_t i = 0; i < FObjects.size(); ++i)
        if (FObjects[i].get() == Child) return static_cast<int>(i);
    return -1;
}

TfrxComponent* TfrxComponent::AddObject(std::unique_ptr<TfrxComponent> Child) {
    return InsertObject(ObjectCount(), std::move(Child));
}

TfrxComponent* TfrxComponent::InsertObject(int Index, std::unique_ptr<TfrxComponent> Child) {
    if (!Child) return nullptr;
    // Example: with 3 children, Index -5 inserts first and 99 appends at index 3.
    Index = std::clamp(Index, 0, ObjectCount());
    TfrxComponent* c = Child.get();
    // FParent is set before Report() below, so that the walk to the root passes through this
    // object.
    c->FParent = this;
    FObjects.insert(FObjects.begin() + Index, std::move(Child));
    // Layout taken from elsewhere does not fit here; let the writer indent it.
    c->FLaidOut = false;
    // New memos made apart from the report take the memo attribute old files use.
    if (const TfrxReport* r = Report(); r && r->OldMemoLayout()) {
        // A memo view with no Memo.Text gets its Text attribute renamed only when that value was
        // set in code; a Text read from a file keeps its name.
        auto adopt = [](TfrxComponent* o) {
            if (dynamic_cast<TfrxCustomMemoView*>(o) && !o->HasProp(u"Memo.Text"))
                if (const int i = o->FindAttribute(u"Text"); i >= 0 && o->FAttributes[size_t(i)].Modified)
                    o->FAttributes[size_t(i)].Name = QByteArrayLiteral("Memo.Text");
            return true;
        };
        adopt(c);
        c->ForEachDescendant(adopt);
    }
    return c;
}

std::unique_ptr<TfrxComponent> TfrxComponent::TakeObject(int Index) {
    // An index out of range gives null; otherwise the caller owns the returned object, which no
    // longer has a parent.
    if (Index < 0 || Index >= ObjectCount()) return nullptr;
    std::unique_ptr<TfrxComponent> c = std::move(FObjects[static_cast<size_t>(Index)]);
    FObjects.erase(FObjects.begin() + Index);
    c->FParent = nullptr;
    // Left without children, the element is written self-closing.
    FChildrenRemoved = true;
    return c;
}

std::unique_ptr<TfrxComponent> TfrxComponent::TakeObject(TfrxComponent* Child) {
    return TakeObject(IndexOfObject(Child));
}

void TfrxComponent::MoveObject(int From, int To) {
    // Example: children a b c d with From 0 and To 2 become b c a d, because To counts positions
    // after the removal.
    if (From < 0 || From >= ObjectCount() || To < 0 || To >= ObjectCount() || From == To) return;
    auto c = std::move(FObjects[static_cast<size_t>(From)]);
    FObjects.erase(FObjects.begin() + From);
    FObjects.insert(FObjects.begin() + To, std::move(c));
}

// Only the root carries FOwnerReport, so every object finds its report by walking up its parents.
TfrxReport* TfrxComponent::Report() const {
    const TfrxComponent* c = this;
    while (c->FParent)
        c = c->FParent;
    return c->FOwnerReport;
}

void TfrxComponent::ForEachDescendant(const std::function<bool(TfrxComponent*)>& Visit) const {
    // Explicit stack of (parent, next child index).
    std::vector<std::pair<const TfrxComponent*, size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        auto& [parent, next] = stack.back();
        if (next >= parent->FObjects.size()) {
            stack.pop_back();
            continue;
        }
        // next is incremented before emplace_back below, which may reallocate the stack and leave
        // the reference dangling.
        TfrxComponent* child = parent->FObjects[next++].get();
        if (!Visit(child)) return;
        // Pushing the child makes the walk descend into it before its later siblings, so parents
        // come before children in file order.
        if (!child->FObjects.empty()) stack.emplace_back(child, 0);
    }
}

// Matches descendants only, never this object, and stops at the first match in depth-first order.
TfrxComponent* TfrxComponent::FindObject(const QString& AName) const {
    TfrxComponent* found = nullptr;
    ForEachDescendant([&](TfrxComponent* o) {
        if (sameTextAscii(o->Name(), AName)) {
            found = o;
            return false;
        }
        return true;
    });
    return found;
}

// A bound dataset's current user name wins over the DataSetName saved in the file.
QString TfrxComponent::DataSetName() const {
    const TfrxDataSet* ds = FDataSet.get();
    return ds ? ds->UserName() : Prop(u"DataSetName");
}

// Both attributes are written so that the saved file names the bound dataset; SetProp leaves a
// value that is already the same untouched.
void TfrxComponent::SetDataSet(TfrxDataSet* Value) {
    FDataSet = DataSetRef(Value);
    if (Value) {
        SetProp(QStringLiteral("DataSet"), Value->Name());
        SetProp(QStringLiteral("DataSetName"), Value->UserName());
    } else {
        RemoveProp(u"DataSet");
        RemoveProp(u"DataSetName");
    }
}

// Copies attributes, binding, source bytes and tags so that an unchanged copy is written like the
// original; FParent and FOwnerReport stay null, so the copy is detached.
std::unique_ptr<TfrxComponent> TfrxComponent::Clone() const {
    auto copyOne = [](const TfrxComponent* src) {
        std::unique_ptr<TfrxComponent> dst = frxCreateObject(src->FElement);
        dst->FAttributes = src->FAttributes;
        dst->FAttributesInTag = src->FAttributesInTag;
        dst->FDataSet = src->FDataSet;
        dst->FSource = src->FSource;
        dst->FStartTag = src->FStartTag;
        dst->FEndTag = src->FEndTag;
        dst->FChanged = src->FChanged;
        dst->FLaidOut = src->FLaidOut;
        dst->FLead = src->FLead;
        dst->FEndLead = src->FEndLead;
        return dst;
    };
    std::unique_ptr<TfrxComponent> root = copyOne(this);
    std::vector<std::pair<const TfrxComponent*, TfrxComponent*>> stack{{this, root.get()}};
    while (!stack.empty()) {
        auto [src, dst] = stack.back();
        stack.pop_back();
        // Children are appended in the source's order; the stack only decides which copied subtree
        // is filled next.
        for (const auto& child : src->FObjects) {
            std::unique_ptr<TfrxComponent> c = copyOne(child.get());
            c->FParent = dst;
            stack.emplace_back(child.get(), c.get());
            dst->FObjects.push_back(std::move(c));
        }
    }
    return root;
}

namespace {

// An exact, case-sensitive match against each listed name.
bool isOneOf(const QByteArray& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

} // namespace

// The tests run in order: TfrxMemoView and the memo names must come before the last rule, which
// sends any name starting with T and ending in View to TfrxView. Example: TfrxPictureView becomes
// a TfrxView, and inherited becomes a plain TfrxComponent.
std::unique_ptr<TfrxComponent> frxCreateObject(const QByteArray& ElementName) {
    const QByteArray& n = ElementName;
    if (n == "TfrxMemoView") return std::make_unique<TfrxMemoView>(n);
    if (n == "TfrxDataPage") return std::make_unique<TfrxDataPage>(n);
    if (isOneOf(n, {"TfrxReportPage", "TfrxDMPPage"})) return std::make_unique<TfrxReportPage>(n);
    if (n == "TfrxDialogPage") return std::make_unique<TfrxDialogPage>(n);
    if (isOneOf(n, {"TfrxSysMemoView", "TfrxDMPMemoView"})) return std::make_unique<TfrxCustomMemoView>(n);
    if (isOneOf(n, {"TfrxMasterData", "TfrxDetailData", "TfrxSubdetailData", "TfrxDataBand4", "TfrxDataBand5",
                    "TfrxDataBand6"}))
        return std::make_unique<TfrxDataBand>(n);
    if (isOneOf(n, {"TfrxReportTitle", "TfrxReportSummary", "TfrxPageHeader", "TfrxPageFooter",
                    "TfrxColumnHeader", "TfrxColumnFooter", "TfrxHeader", "TfrxFooter", "TfrxGroupHeader",
                    "TfrxGroupFooter", "TfrxChild", "TfrxOverlay", "TfrxNullBand"}))
        return std::make_unique<TfrxBand>(n);
    if (n.startsWith('T') && (n.endsWith("View") || isOneOf(n, {"TfrxSubreport", "TfrxQRcode"})))
        return std::make_unique<TfrxView>(n);
    return std::make_unique<TfrxComponent>(n);
}
