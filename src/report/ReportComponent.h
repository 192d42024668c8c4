#pragma once

#include "DataSet.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace report {
class Fr3Writer;
class Fr3Reader;
} // namespace report

class TfrxReport;

// One attribute as the file holds it: the name and the escaped value bytes between the
// quotes. Values that were never changed are written back from these bytes unchanged;
// changed ones are encoded when saved, in the convention of the report they are in.
// Name and Raw of an attribute read from a file point into the object's bytes: they are
// good while the object lives.
struct TfrxAttribute {
    QByteArray Name;
    QByteArray Raw; // as read; unused once Modified
    QString Value;  // the new value when Modified
    bool Modified = false;
};

// An object of a report template: the root, a page, a band, a view, a data-set list entry
// or any element we do not know. It keeps every attribute in file order and its children,
// so that what we do not understand is still saved as it was read. Names need not be
// unique and may be empty, which is why this is not a TComponent.
class TfrxComponent {
public:
    explicit TfrxComponent(QByteArray ElementName = QByteArrayLiteral("TfrxComponent"));
    virtual ~TfrxComponent();

    TfrxComponent(const TfrxComponent&) = delete;
    TfrxComponent& operator=(const TfrxComponent&) = delete;

    // The element name: the object's class name, or "inherited" for objects of an
    // inherited report.
    QString ElementName() const { return QString::fromLatin1(FElement); }
    const QByteArray& RawElementName() const { return FElement; }
    bool IsInherited() const { return FElement == "inherited"; }

    QString Name() const { return Prop(u"Name"); }
    void SetName(const QString& Value) { SetProp(QStringLiteral("Name"), Value); }

    // Attributes, in file order; names compare without regard to ASCII case.
    std::vector<TfrxAttribute> Attributes() const;
    // Visits the attributes in order until Visit returns false.
    void ForEachAttribute(const std::function<bool(const TfrxAttribute&)>& Visit) const;
    std::optional<TfrxAttribute> Attribute(QAnyStringView Name) const;
    // The attribute's name as the file spells it, or empty.
    QString AttributeName(QAnyStringView Name) const;
    bool HasProp(QAnyStringView Name) const { return Attribute(Name).has_value(); }
    // The decoded value (character references resolved, bytes read tolerantly), or Default.
    QString Prop(QAnyStringView Name, const QString& Default = {}) const;
    // Numbers with a decimal comma or dot and exponent forms; Default when absent or unreadable.
    double PropDouble(QAnyStringView Name, double Default = 0) const;
    int PropInt(QAnyStringView Name, int Default = 0) const;
    // "True"/"true" (any case) or a non-zero number.
    bool PropBool(QAnyStringView Name, bool Default = false) const;
    // Sets or appends the attribute; the value is encoded in the file's own convention when saved.
    void SetProp(const QString& Name, const QString& Value);
    void SetPropDouble(const QString& Name, double Value);
    void SetPropInt(const QString& Name, int Value);
    void SetPropBool(const QString& Name, bool Value);
    bool RemoveProp(QAnyStringView Name);

    // The ANSI code page of the bytes of this object's values that are not UTF-8: the one
    // its Font.Charset names, else the report's (see TfrxReport::AnsiCodePage), else the
    // setting. CharsetCodePage is the first alone, 0 when the object names none.
    int CodePage() const;
    int CharsetCodePage() const;

    double Left() const { return PropDouble(u"Left"); }
    double Top() const { return PropDouble(u"Top"); }
    double Width() const { return PropDouble(u"Width"); }
    double Height() const { return PropDouble(u"Height"); }
    void SetLeft(double V) { SetPropDouble(QStringLiteral("Left"), V); }
    void SetTop(double V) { SetPropDouble(QStringLiteral("Top"), V); }
    void SetWidth(double V) { SetPropDouble(QStringLiteral("Width"), V); }
    void SetHeight(double V) { SetPropDouble(QStringLiteral("Height"), V); }

    // Children, owned, in file order.
    TfrxComponent* Parent() const { return FParent; }
    int ObjectCount() const { return static_cast<int>(FObjects.size()); }
    TfrxComponent* Objects(int Index) const { return FObjects.at(static_cast<size_t>(Index)).get(); }
    int IndexOfObject(const TfrxComponent* Child) const;
    TfrxComponent* AddObject(std::unique_ptr<TfrxComponent> Child);
    // Index may be ObjectCount() to append.
    TfrxComponent* InsertObject(int Index, std::unique_ptr<TfrxComponent> Child);
    std::unique_ptr<TfrxComponent> TakeObject(int Index);
    std::unique_ptr<TfrxComponent> TakeObject(TfrxComponent* Child);
    void MoveObject(int From, int To);

    // The report this object belongs to, or null while it is detached.
    TfrxReport* Report() const;

    // The first object below this one, depth first, whose name equals AName with ASCII
    // letters compared without regard to case.
    TfrxComponent* FindObject(const QString& AName) const;
    // Every object below this one, depth first, parents before children; no recursion, so
    // any depth is safe. Returning false from Visit stops the walk.
    void ForEachDescendant(const std::function<bool(TfrxComponent*)>& Visit) const;

    // Data binding. Objects read with a DataSetName are bound by user name when the report
    // is read; an object whose dataset is destroyed loses the binding but keeps the name
    // it was saved with.
    TfrxDataSet* DataSet() const { return FDataSet.get(); }
    QString DataSetName() const;
    // Binds (or, with null, unbinds) and writes DataSet/DataSetName accordingly.
    void SetDataSet(TfrxDataSet* Value);

    // A deep copy of this object and its children, detached.
    std::unique_ptr<TfrxComponent> Clone() const;

private:
    friend class TfrxReport;
    friend class report::Fr3Reader;
    friend class report::Fr3Writer;

    // Start tags longer than this keep a list of their attributes.
    static constexpr qsizetype kLongTag = 4096;

    QString ValueOf(const TfrxAttribute& A) const;
    // Index in FAttributes; only once the list is made.
    int FindAttribute(QAnyStringView Name) const;
    // Makes the attribute list from the start tag, before the first change.
    void MakeAttributeList();
    void Touch();

    QByteArray FElement;
    // Empty while FAttributesInTag: the start tag as read is then the only copy.
    std::vector<TfrxAttribute> FAttributes;
    bool FAttributesInTag = false;
    std::vector<std::unique_ptr<TfrxComponent>> FObjects;
    TfrxComponent* FParent = nullptr;
    TfrxReport* FOwnerReport = nullptr; // set on the root only
    DataSetRef FDataSet;

    // The bytes this object was read from (shared, so that attribute bytes can point into
    // them without copies), and how its tags were laid out there. An object that was
    // never changed is written back from these bytes.
    QByteArray FSource;
    QByteArray FLead;     // whitespace before the start tag
    QByteArray FStartTag; // "<Name ...>" or "<Name .../>" as read
    QByteArray FEndLead;  // whitespace before the end tag
    QByteArray FEndTag;   // "</Name>" as read, empty when self-closing
    bool FChanged = true; // start tag must be rebuilt
    bool FChildrenRemoved = false;
    bool FLaidOut = false; // FLead and FEndLead are the file's (possibly empty) whitespace
};

// Creates the object kind for an element name: pages, bands, views and memos get their
// classes, everything else a plain TfrxComponent.
std::unique_ptr<TfrxComponent> frxCreateObject(const QByteArray& ElementName);
