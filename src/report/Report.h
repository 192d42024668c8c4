#pragma once

#include "Band.h"
#include "Component.h"
#include "DataSet.h"
#include "LoadPrompts.h"
#include "Page.h"
#include "ReportComponent.h"
#include "ReportHooks.h"
#include "View.h"

#include <QIODevice>
#include <QStringConverter>
#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>

// One entry of a report's data-set list.
struct TfrxDataSetItem {
    TfrxDataSet* DataSet = nullptr; // bound dataset, or null
    QString StoredName;             // the DataSetName as read, kept while unbound
    QString StoredDataSet;          // the DataSet (component name) as read, may be empty
    QString DataSetName() const { return DataSet ? DataSet->UserName() : StoredName; }
};

// What a report asks of the designer that currently edits it.
class IReportDesigner {
public:
    virtual ~IReportDesigner() = default;
    virtual void UpdateDataTree() = 0;
    // True while the designer reloads an earlier state of the same design (undo, redo, the
    // return from a preview) rather than a new report.
    virtual bool RestoringDesign() const { return false; }
};

// Settings a new report page gets (those of the designer's defaults).
struct TfrxNewPageDefaults {
    int PaperSize = 9; // A4
    double PaperWidth = 210, PaperHeight = 297;
    double LeftMargin = 10, RightMargin = 10, TopMargin = 10, BottomMargin = 10;
    report::PrinterOrientation Orientation = report::PrinterOrientation::poPortrait;
};

// A report template: the root element's attributes and children, the pages among them and
// the data-set list. Reading keeps the file's bytes, so that saving an unchanged report
// writes the same file and a changed one differs only where it was changed.
class TfrxReport : public TComponent {
public:
    explicit TfrxReport(TComponent* AOwner = nullptr);
    ~TfrxReport() override;

    // Reads from the stream's current position. Compressed and encrypted content is
    // unpacked first and UTF-16 text made UTF-8, then the load event is raised with the
    // plain bytes. Input that is not a report by its first bytes is refused before the rest
    // is read. Errors go to Errors() and to the report's prompts; returns true for a load
    // without errors.
    bool LoadFromStream(QIODevice& Stream);
    // Clears the report first. A missing file throws when ExceptionIfNotFound, else leaves
    // the report empty and reports nothing; a name that is not a regular file, or cannot be
    // read, is a load error that says why. FileName() becomes FileName only when the load
    // succeeds, and is empty otherwise. FileName may carry bytes that are not UTF-8
    // (see NativePath).
    bool LoadFromFile(const QString& FileName, bool ExceptionIfNotFound = true);
    // Writes the template; compressed and/or encrypted when the report's options ask.
    // Throws Exception when the stream cannot be written.
    void SaveToStream(QIODevice& Stream, bool SaveChildren = true, bool SaveDefaultValues = false,
                      bool UseGetAncestor = false);
    // Writes the template as plain UTF-8 XML, whatever storage the report's options ask for
    // (the Scan command reads its own copy). Throws Exception when the stream cannot be written.
    void SavePlainToStream(QIODevice& Stream);
    // Saves through AtomicFile: a failed save leaves the old file as it was, a save keeps
    // what the file was. Throws Exception with the reason; returns warnings for the user.
    QStringList SaveToFile(const QString& FileName);

    // The empty new report: default settings and one empty data page.
    void Clear();
    // Gives a report without a data page one at index 0 ("Data"), and a report without
    // a report page one named "Page1".
    void EnsureDesignPages(const TfrxNewPageDefaults& Defaults = {});

    const std::vector<TfrxDataSetItem>& DataSets() const { return FDataSets; }
    void AddDataSet(TfrxDataSet* DataSet);
    void RemoveDataSet(int Index);
    void ClearDataSets();
    // The entry bound to DataSet, or -1.
    int IndexOfDataSet(const TfrxDataSet* DataSet) const;

    int PagesCount() const;
    TfrxPage* Pages(int Index) const;
    // The first object of any page, depth first, with that name.
    TfrxComponent* FindObject(const QString& AName) const;

    // The root element ("TfrxReport", or "inherited"): its attributes are the report's
    // settings; its children are, in file order, the data-set and variable lists, the
    // styles and the pages.
    TfrxComponent* Root() const { return FRoot.get(); }

    QStringList& Errors() { return FErrors; }
    const QStringList& Errors() const { return FErrors; }

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }

    // Who loads ask for a password and tell about errors; set by whoever opens the report,
    // which keeps it alive as long as the report loads. Null: nobody (see LoadPrompts).
    report::LoadPrompts* Prompts() const { return FPrompts; }
    void SetPrompts(report::LoadPrompts* Value) { FPrompts = Value; }

    IReportDesigner* Designer() const { return FDesigner; }
    void SetDesigner(IReportDesigner* D) { FDesigner = D; }

    // ReportOptions.
    QString Version() const { return FRoot->Prop(u"Version"); }
    bool Compressed() const { return FRoot->PropBool(u"ReportOptions.Compressed"); }
    void SetCompressed(bool Value);
    // The password the report is protected and encrypted with. Saved files hold a salted
    // hash of it, never the password; it stays in memory for the next save.
    bool HasPassword() const;
    void SetPassword(const QString& Value);
    // Whether Candidate opens the report (clear passwords of existing files and our hashes).
    bool CheckPassword(const QString& Candidate) const;

    // True when the file used the short XML declaration: its non-memo strings are in the
    // ANSI code page (and in 3.x and version-less files the memo text too).
    bool AnsiStrings() const { return FAnsiStrings; }
    bool AnsiMemos() const { return FAnsiMemos; }
    // The code page of the file's ANSI bytes where an object does not name its own: the one
    // the objects' Font.Charset names most often (ANSI builds wrote every string in the
    // machine's code page, and the fonts were chosen for its script), else the setting.
    int AnsiCodePage() const;
    // 3.x and version-less files keep memo lines in Memo.Text rather than Text.
    bool OldMemoLayout() const { return FOldMemoLayout; }
    // Whether the file wrote numbers with a decimal comma; changed numbers follow it.
    bool DecimalComma() const { return FDecimalSeparator == u','; }
    // The decimal separator the file's numbers use: '.', ',' or '/'.
    char16_t DecimalSeparator() const { return FDecimalSeparator; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TfrxComponent;
    void ReadPlain(const QByteArray& Bytes);
    void BindAll();
    void Bind(TfrxDataSet* DataSet);
    void DropDataSet(const TComponent* DataSet);
    void LoadDataSetList();
    void StoreDataSetList();
    void ReportLoadErrors();
    QByteArray SavePlain(bool SaveChildren = true);

    std::unique_ptr<TfrxComponent> FRoot;
    std::vector<TfrxDataSetItem> FDataSets;
    // The list as read, to write it back unchanged when nobody changed it.
    std::vector<TfrxDataSetItem> FDataSetsAsRead;
    QStringList FErrors;
    QString FFileName;
    IReportDesigner* FDesigner = nullptr;
    report::LoadPrompts* FPrompts = nullptr;
    QString FPassword;
    bool FAnsiStrings = false;
    bool FAnsiMemos = false;
    bool FOldMemoLayout = false;
    QByteArray FLineEnd = "\n";
    QByteArray FProlog; // declaration and whitespace before the root
    QByteArray FEpilog; // whatever follows the root's end tag
    int FIndent = 2;
    // The data page a template without one got when read: not written while it is empty
    // and untouched, so that such files save as they were.
    const TfrxComponent* FAddedDataPage = nullptr;
    char16_t FDecimalSeparator = u'.';
    // Found when first needed, 0 until then; atomic because the preview's thread reads too.
    mutable std::atomic<int> FCodePage{0};
    // UTF-16 files are read as UTF-8 and written back in their own encoding.
    QStringConverter::Encoding FFileEncoding = QStringConverter::Utf8;
};
