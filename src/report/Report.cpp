/*
 * Holds a report as a tree of components under FRoot and moves it between that tree and file
 * bytes. Loading peels off encryption, then compression, then UTF-16, offers the plain bytes to a
 * registered load handler, and otherwise parses them with Fr3Reader; the data-set list, the
 * password check and dataset binding follow. Saving applies the same layers in reverse over
 * Fr3Writer's output. Layout and encoding details read at load are kept in members so that a save
 * writes the file back in its own form, and the data-set list is rewritten only when it differs
 * from what was read.
 */
#include "Report.h"

#include "AtomicFile.h"
#include "AttributeCodec.h"
#include "Exception.h"
#include "Fr3Reader.h"
#include "Fr3Writer.h"
#include "PropData.h"
#include "ReportFile.h"
#include "ReportStorage.h"
#include "text/CodePage.h"
#include "text/CodePageGuess.h"

#include <QBuffer>
#include <QHash>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <map>
#include <new>
#include <utility>

namespace {

// The settings a new report starts with, as the file holds them.
constexpr std::pair<const char*, const char*> kNewReportAttributes[] = {
    {"Version", "4.10.1"},
    {"DotMatrixReport", "False"},
    {"IniFile", "\\Software\\Orlinde"},
    {"PreviewOptions.Buttons", "4095"},
    {"PreviewOptions.Zoom", "1"},
    {"PrintOptions.Printer", "Default"},
    {"PrintOptions.PrintOnSheet", "0"},
    {"ReportOptions.CreateDate", "41239.4398138773"},
    {"ReportOptions.Description.Text", ""},
    {"ReportOptions.LastChange", "41239.4398138773"},
    {"ScriptLanguage", "PascalScript"},
    {"ScriptText.Text", "begin&#13;&#10;&#13;&#10;end."},
};

// The fixed code page matters only for bytes beyond ASCII, and none of the new-report values hold
// any.
void addRaw(TfrxComponent& c, const char* name, const QByteArray& raw) {
    // Written as given: these are already in the file's escaped form.
    c.SetProp(QString::fromLatin1(name), frxDecodeAttribute(raw, 1250));
}

// SavePlain compares an added data page against a fresh one from here to tell whether it was left
// untouched, so both must build the same attributes.
std::unique_ptr<TfrxComponent> newDataPage() {
    auto page = std::make_unique<TfrxDataPage>();
    page->SetProp(QStringLiteral("Name"), QStringLiteral("Data"));
    page->SetProp(QStringLiteral("Height"), QStringLiteral("1000"));
    page->SetProp(QStringLiteral("Left"), QStringLiteral("0"));
    page->SetProp(QStringLiteral("Top"), QStringLiteral("0"));
    page->SetProp(QStringLiteral("Width"), QStringLiteral("1000"));
    return page;
}

// The password the load now running its load event was unlocked with (or was given), for
// the loads the event makes of the same bytes (the scanner's copy): they use it instead of
// asking again, and a password they are given serves the enclosing load.
thread_local QString* tEnclosingLoadPassword = nullptr;

// Only the part before the first dot counts: "5.2" and "12" are 5 or later, while "4.9" and text
// that is not a number are not.
bool isVersion5OrLater(const QString& version) {
    const int dot = version.indexOf(u'.');
    bool ok = false;
    const int major = version.left(dot < 0 ? version.size() : dot).toInt(&ok);
    return ok && major >= 5;
}

QString exceptionText(const std::exception& e) {
    if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
    // The library's own text ("std::bad_alloc") tells a user nothing.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("Not enough memory to load the report");
    return QString::fromUtf8(e.what());
}

// All of a stream's bytes, up to the size a report may have. A memory stream read from its
// start is shared, not copied: the scanner's temporary report reads the same bytes as the
// real load.
std::optional<QByteArray> readReportBytes(QIODevice& stream) {
    constexpr qsizetype limit = TfrxReportStorage::kMaxInflatedSize;
    auto* memory = qobject_cast<QBuffer*>(&stream);
    // Only a readable buffer positioned at its start is shared; its position is moved to the end
    // so the stream reads as consumed, as on the other paths.
    if (memory && memory->pos() == 0 && memory->isReadable()) {
        memory->seek(memory->size());
        return memory->data();
    }
    if (!stream.isSequential()) {
        // A seekable stream is checked by its remaining size before anything is read.
        if (stream.size() - stream.pos() > limit) return std::nullopt;
        return stream.readAll();
    }
    QByteArray bytes;
    // Sequential streams are read in 1 MiB pieces, blocking for more data, and fail as soon as the
    // total would pass the limit.
    while (!stream.atEnd() || stream.waitForReadyRead(-1)) {
        const QByteArray piece = stream.read(1 << 20);
        if (piece.isEmpty()) break;
        if (bytes.size() + piece.size() > limit) return std::nullopt;
        bytes += piece;
    }
    return bytes;
}

// Whether UTF-16 bytes (after the byte-order mark) pair every surrogate.
bool isValidUtf16(QByteArrayView bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) return false;
    bool expectLow = false;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        const char16_t u = bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
        // A low surrogate must follow a high one and appear nowhere else; e.g. D800 then 0041
        // fails, while D800 then DC00 passes.
        if (expectLow != QChar::isLowSurrogate(u)) return false;
        expectLow = QChar::isHighSurrogate(u);
    }
    // A high surrogate in the last unit is unpaired.
    return !expectLow;
}

// UTF-16 text (known by its byte-order mark) as UTF-8, byte-order mark included, with its
// encoding; other bytes as they are.
std::optional<QByteArray> fromUtf16(const QByteArray& bytes, QStringConverter::Encoding& encoding,
                                    QString* error) {
    encoding = QStringConverter::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        encoding = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        encoding = QStringConverter::Utf16BE;
    else
        return bytes;
    if (!isValidUtf16(bytes, encoding == QStringConverter::Utf16BE)) {
        *error = QStringLiteral("Invalid report file: the UTF-16 text holds bytes that are not UTF-16");
        return std::nullopt;
    }
    QStringDecoder decode(encoding,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return QString(decode(bytes)).toUtf8();
}

QByteArray toUtf16(const QByteArray& utf8, QStringConverter::Encoding encoding) {
    // The byte-order mark is part of the text both ways.
    QStringDecoder decode(QStringConverter::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QStringEncoder encode(encoding,
                          QStringEncoder::Flag::Stateless | QStringEncoder::Flag::ConvertInitialBom);
    return encode(QString(decode(utf8)));
}

} // namespace

// Clear builds the initial new-report tree, so a constructed report already has a root and a data
// page.
TfrxReport::TfrxReport(TComponent* AOwner) : TComponent(AOwner) {
    Clear();
}

TfrxReport::~TfrxReport() {
    if (FRoot) FRoot->FOwnerReport = nullptr;
}

// Resets to a new report: free notifications for bound datasets are dropped first, then the lists,
// tree, cached code page, password and every layout and encoding setting go back to what a new
// UTF-8 file uses.
void TfrxReport::Clear() {
    for (const TfrxDataSetItem& item : FDataSets)
        if (item.DataSet) RemoveFreeNotification(item.DataSet);
    FDataSets.clear();
    FDataSetsAsRead.clear();
    FRoot = std::make_unique<TfrxComponent>(QByteArrayLiteral("TfrxReport"));
    FRoot->FOwnerReport = this;
    // 0 means not yet worked out; AnsiCodePage computes and caches it on its next call.
    FCodePage = 0;
    for (const auto& [name, value] : kNewReportAttributes)
        addRaw(*FRoot, name, value);
    FRoot->SetProp(QStringLiteral("PropData"),
                   QString::fromLatin1(TfrxPropData::ToHex(TfrxPropData::EmptyLists())));
    FRoot->AddObject(newDataPage());
    FPassword.clear();
    FAnsiStrings = false;
    FAnsiMemos = false;
    FOldMemoLayout = false;
    FDecimalSeparator = u'.';
    FLineEnd = "\n";
    FProlog = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n");
    FEpilog = "\n";
    FIndent = 2;
    FAddedDataPage = nullptr;
    FFileEncoding = QStringConverter::Utf8;
}

// Adds a data page when there is none, placed before the first existing page, and a report page
// built from Defaults when there is none; pages already present are left alone.
void TfrxReport::EnsureDesignPages(const TfrxNewPageDefaults& Defaults) {
    bool hasData = false, hasReportPage = false;
    for (int i = 0; i < PagesCount(); ++i) {
        hasData = hasData || dynamic_cast<TfrxDataPage*>(Pages(i));
        hasReportPage = hasReportPage || dynamic_cast<TfrxReportPage*>(Pages(i));
    }
    if (!hasData) {
        int at = 0;
        // Root children that are not pages, such as a Datasets element, stay ahead of the inserted
        // page.
        while (at < FRoot->ObjectCount() && !dynamic_cast<TfrxPage*>(FRoot->Objects(at)))
            ++at;
        FRoot->InsertObject(at, newDataPage());
    }
    if (!hasReportPage) {
        auto page = std::make_unique<TfrxReportPage>();
        page->SetName(QStringLiteral("Page1"));
        page->SetPaperWidth(Defaults.PaperWidth);
        page->SetPaperHeight(Defaults.PaperHeight);
        page->SetPaperSize(Defaults.PaperSize);
        page->SetLeftMargin(Defaults.LeftMargin);
        page->SetRightMargin(Defaults.RightMargin);
        page->SetTopMargin(Defaults.TopMargin);
        page->SetBottomMargin(Defaults.BottomMargin);
        page->SetOrientation(Defaults.Orientation);
        FRoot->AddObject(std::move(page));
    }
}

// Counts only the root children that are pages, so page indexes differ from object indexes when a
// Datasets element is present.
int TfrxReport::PagesCount() const {
    int n = 0;
    for (int i = 0; i < FRoot->ObjectCount(); ++i)
        if (dynamic_cast<TfrxPage*>(FRoot->Objects(i))) ++n;
    return n;
}

TfrxPage* TfrxReport::Pages(int Index) const {
    for (int i = 0; i < FRoot->ObjectCount(); ++i)
        if (auto* p = dynamic_cast<TfrxPage*>(FRoot->Objects(i)); p && Index-- == 0) return p;
    return nullptr;
}

TfrxComponent* TfrxReport::FindObject(const QString& AName) const {
    // Searches pages in order and returns the first match; objects outside pages are not searched.
    for (int i = 0; i < PagesCount(); ++i)
        if (TfrxComponent* c = Pages(i)->FindObject(AName)) return c;
    return nullptr;
}

// Data sets ------------------------------------------------------------------------------

void TfrxReport::Bind(TfrxDataSet* DataSet) {
    // Free notification makes Notification hear of the dataset's removal, so DropDataSet can take
    // it off the list.
    if (DataSet) FreeNotification(DataSet);
}

void TfrxReport::AddDataSet(TfrxDataSet* DataSet) {
    // Null and a dataset already listed are ignored.
    if (!DataSet || IndexOfDataSet(DataSet) >= 0) return;
    // The user name and name are stored with the pointer, so the list can be saved and bound again
    // by name.
    FDataSets.push_back(TfrxDataSetItem{DataSet, DataSet->UserName(), DataSet->Name()});
    Bind(DataSet);
}

void TfrxReport::RemoveDataSet(int Index) {
    if (Index < 0 || Index >= static_cast<int>(FDataSets.size())) return;
    FDataSets.erase(FDataSets.begin() + Index);
}

namespace {

// The attribute values that are not UTF-8, one a line: what a code page must explain.
QByteArray codePageBytes(const TfrxComponent& root) {
    // Collection stops at 256 KiB: the callbacks return false once past it, which ends both walks
    // early.
    constexpr qsizetype kEnough = 256 * 1024;
    QByteArray bytes;
    auto collect = [&bytes](const TfrxComponent* o) {
        o->ForEachAttribute([&bytes](const TfrxAttribute& a) {
            // Unmodified values that are not valid UTF-8 are collected, each ended by a newline.
            if (!a.Modified && !text::isValidUtf8(a.Raw)) bytes += a.Raw + '\n';
            return bytes.size() < kEnough;
        });
        return bytes.size() < kEnough;
    };
    collect(&root);
    root.ForEachDescendant(collect);
    return bytes;
}

// The attribute values in UTF-8 that hold letters beyond ASCII.
QString utf8Letters(const TfrxComponent& root) {
    // Capped at 64 Ki characters, with the same early stop as codePageBytes.
    constexpr qsizetype kEnough = 64 * 1024;
    QString text;
    auto collect = [&text](const TfrxComponent* o) {
        o->ForEachAttribute([&text](const TfrxAttribute& a) {
            const bool beyondAscii = std::any_of(
                a.Raw.cbegin(), a.Raw.cend(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            if (!a.Modified && beyondAscii && text::isValidUtf8(a.Raw))
                text += QString::fromUtf8(a.Raw) + u'\n';
            return text.size() < kEnough;
        });
        return text.size() < kEnough;
    };
    collect(&root);
    root.ForEachDescendant(collect);
    return text;
}

} // namespace

int TfrxReport::AnsiCodePage() const {
    // A cached value is returned as it is; Clear and ReadPlain reset the cache to 0.
    if (const int known = FCodePage.load(std::memory_order_relaxed)) return known;
    std::map<int, int> counts;
    auto count = [&counts](const TfrxComponent* o) {
        // Each component whose charset names a code page casts one vote.
        if (const int cp = o->CharsetCodePage()) ++counts[cp];
        return true;
    };
    count(FRoot.get());
    FRoot->ForEachDescendant(count);
    int found = frxAnsiCodePage(), most = 0;
    // The code page with most votes wins; on a tie the lowest number wins, because the map runs in
    // ascending order and only a strictly larger count replaces. E.g. {1251: 3, 1252: 3} gives
    // 1251.
    for (const auto& [cp, n] : counts)
        if (n > most) {
            found = cp;
            most = n;
        }
    // No font names one: the bytes tell, when one code page reads them clearly best.
    if (counts.empty()) {
        // A guess from the non-UTF-8 bytes comes first; when it gives nothing, the UTF-8 letters
        // pick a code page for those bytes, but only when there are such bytes. With neither, the
        // system ANSI code page stays.
        const QByteArray bytes = codePageBytes(*FRoot);
        if (const int guessed = text::guessCodePage(bytes, frxAnsiCodePage()))
            found = guessed;
        else if (!bytes.isEmpty())
            if (const int byLetters = text::codePageOfLetters(utf8Letters(*FRoot), bytes)) found = byLetters;
    }
    FCodePage.store(found, std::memory_order_relaxed);
    return found;
}

void TfrxReport::ClearDataSets() {
    FDataSets.clear();
}

// Compares pointers only; -1 when the dataset is absent.
int TfrxReport::IndexOfDataSet(const TfrxDataSet* DataSet) const {
    for (size_t i = 0; i < FDataSets.size(); ++i)
        if (FDataSets[i].DataSet == DataSet) return static_cast<int>(i);
    return -1;
}

void TfrxReport::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Only removals matter: a removed component that is listed is dropped from the data-set list.
    if (Operation == TOperation::opRemove) DropDataSet(AComponent);
}

void TfrxReport::DropDataSet(const TComponent* DataSet) {
    // Only the address is compared: the dataset may be half destroyed by now. Objects bound
    // to it need nothing: their DataSetRef reads null already.
    std::erase_if(FDataSets, [DataSet](const TfrxDataSetItem& item) {
        return static_cast<const TComponent*>(item.DataSet) == DataSet;
    });
}

void TfrxReport::BindAll() {
    // List items are bound again by their stored names; a name that is not found leaves the item
    // null, which Bind ignores.
    for (TfrxDataSetItem& item : FDataSets) {
        item.DataSet = frxFindDataSet(item.StoredName);
        Bind(item.DataSet);
    }
    // Thousands of objects name the same few datasets: look each name up once.
    QHash<QByteArray, DataSetRef> found;
    bool decimalKnown = false;
    auto bind = [&](TfrxComponent* o) {
        o->ForEachAttribute([&](const TfrxAttribute& a) {
            // The decimal separator comes from the first geometry value holding ',', '/' or '.',
            // checked in that order, and later values are not looked at; e.g. Left="1,5" sets ','.
            if (!decimalKnown &&
                (a.Name == "Left" || a.Name == "Top" || a.Name == "Width" || a.Name == "Height")) {
                for (const char sep : {',', '/', '.'}) {
                    if (a.Raw.contains(sep)) {
                        decimalKnown = true;
                        FDecimalSeparator = static_cast<char16_t>(sep);
                        break;
                    }
                }
            }
            if (a.Name.compare("DataSetName", Qt::CaseInsensitive) == 0) {
                // The same bytes name another data set in an object of another code page.
                QByteArray key(a.Raw.constData(), a.Raw.size());
                int codePage = text::kDefaultAnsiCodePage;
                if (!text::isValidUtf8(a.Raw)) {
                    codePage = o->CodePage();
                    key += '\0' + QByteArray::number(codePage);
                }
                auto it = found.constFind(key);
                if (it == found.cend())
                    it = found.insert(key, DataSetRef(frxFindDataSet(frxDecodeAttribute(a.Raw, codePage))));
                // Every object with a DataSetName attribute gets a reference, which is null when
                // no dataset of that name exists.
                o->FDataSet = *it;
            }
            return true;
        });
        return true;
    };
    bind(FRoot.get());
    FRoot->ForEachDescendant(bind);
}

void TfrxReport::LoadDataSetList() {
    // Two sources are merged: the items of a Datasets element among the root's children, then the
    // entries of the PropData stream.
    FDataSets.clear();
    for (int i = 0; i < FRoot->ObjectCount(); ++i) {
        TfrxComponent* c = FRoot->Objects(i);
        if (c->RawElementName() != "Datasets") continue;
        for (int j = 0; j < c->ObjectCount(); ++j) {
            const TfrxComponent* item = c->Objects(j);
            QString name = item->Prop(u"DataSetName");
            const QString ds = item->Prop(u"DataSet");
            // An item without DataSetName uses its DataSet value as the shown name.
            if (name.isEmpty()) name = ds;
            FDataSets.push_back(TfrxDataSetItem{nullptr, name, ds});
        }
    }
    if (const auto a = FRoot->Attribute(u"PropData")) {
        // An edited PropData is read from its value, an unedited one from its raw bytes.
        const auto bytes = TfrxPropData::FromHex(a->Modified ? a->Value.toLatin1() : a->Raw);
        QString error = QStringLiteral("The report's PropData is not hex text");
        // Non-hex text keeps the first message, and an unreadable stream gets ReadDataSets'
        // message; either way loading goes on and the error is reported.
        const auto list = bytes ? TfrxPropData::ReadDataSets(*bytes, AnsiCodePage(), &error) : std::nullopt;
        if (!list)
            FErrors << error;
        else
            for (const TfrxPropData::Entry& e : *list)
                FDataSets.push_back(TfrxDataSetItem{nullptr, e.DataSetName, e.DataSet});
    }
    // The snapshot lets StoreDataSetList skip writing when nothing has changed.
    FDataSetsAsRead = FDataSets;
}

void TfrxReport::StoreDataSetList() {
    // Items compare by shown name and stored data-set name only, not by pointer, so binding again
    // is no change on its own.
    auto same = [](const std::vector<TfrxDataSetItem>& a, const std::vector<TfrxDataSetItem>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].DataSetName() != b[i].DataSetName() || a[i].StoredDataSet != b[i].StoredDataSet)
                return false;
        return true;
    };
    if (same(FDataSets, FDataSetsAsRead)) return;
    std::vector<TfrxPropData::Entry> entries;
    for (const TfrxDataSetItem& item : FDataSets) {
        QString ds = item.StoredDataSet;
        // The stored component name is kept unless it is empty or the bound dataset's user name no
        // longer matches the stored name; then the bound dataset's current name is written.
        if (item.DataSet && (ds.isEmpty() || item.DataSet->UserName() != item.StoredName))
            ds = item.DataSet->Name();
        entries.push_back({ds, item.DataSetName()});
    }
    TfrxComponent* list = nullptr;
    for (int i = 0; i < FRoot->ObjectCount() && !list; ++i)
        if (FRoot->Objects(i)->RawElementName() == "Datasets") list = FRoot->Objects(i);
    // PropData is used when the root already has it, or when there is no Datasets element and the
    // version is before 5; an empty version counts as before 5.
    const bool usePropData = FRoot->HasProp(u"PropData") || (!list && !isVersion5OrLater(Version()));
    if (usePropData) {
        QByteArray stream;
        if (FRoot->HasProp(u"PropData")) {
            const auto bytes = TfrxPropData::FromHex(FRoot->Prop(u"PropData").toLatin1());
            if (bytes) stream = *bytes;
        }
        auto written = TfrxPropData::WriteDataSets(stream, entries, FAnsiStrings, AnsiCodePage());
        // An unreadable stream cannot be patched; a fresh one keeps at least the list.
        if (!written)
            written = TfrxPropData::WriteDataSets(TfrxPropData::EmptyLists(), entries, FAnsiStrings,
                                                  AnsiCodePage());
        // Reuses the name of the existing attribute when there is one.
        QString attrName = FRoot->AttributeName(u"PropData");
        if (attrName.isEmpty()) attrName = QStringLiteral("PropData");
        FRoot->SetProp(attrName, QString::fromLatin1(TfrxPropData::ToHex(*written)));
    } else {
        if (!list)
            list = FRoot->InsertObject(0, std::make_unique<TfrxComponent>(QByteArrayLiteral("Datasets")));
        // Keep the items that still match, in the new order.
        std::vector<std::unique_ptr<TfrxComponent>> old;
        // Old items are taken out first so that each is matched at most once and moved into the
        // new order; unmatched old items are freed when old goes out of scope.
        while (list->ObjectCount() > 0)
            old.push_back(list->TakeObject(0));
        for (const TfrxPropData::Entry& e : entries) {
            std::unique_ptr<TfrxComponent> item;
            for (auto& o : old)
                if (o && o->Prop(u"DataSetName") == e.DataSetName && o->Prop(u"DataSet") == e.DataSet) {
                    item = std::move(o);
                    break;
                }
            if (!item) {
                item = std::make_unique<TfrxComponent>(QByteArrayLiteral("item"));
                if (!e.DataSet.isEmpty()) item->SetProp(QStringLiteral("DataSet"), e.DataSet);
                item->SetProp(QStringLiteral("DataSetName"), e.DataSetName);
            }
            list->AddObject(std::move(item));
        }
    }
    FDataSetsAsRead = FDataSets;
}

// Passwords ------------------------------------------------------------------------------

bool TfrxReport::HasPassword() const {
    // True with either an encryption password held in FPassword or a password hash in the report's
    // options.
    return !FPassword.isEmpty() || !FRoot->Prop(u"ReportOptions.Password").isEmpty();
}

void TfrxReport::SetPassword(const QString& Value) {
    FPassword = Value;
    // An empty value removes the stored hash; otherwise only a hash of the value is stored, never
    // the text.
    if (Value.isEmpty())
        FRoot->RemoveProp(u"ReportOptions.Password");
    else
        FRoot->SetProp(QStringLiteral("ReportOptions.Password"), TfrxReportStorage::HashPassword(Value));
}

bool TfrxReport::CheckPassword(const QString& Candidate) const {
    const QString stored = FRoot->Prop(u"ReportOptions.Password");
    // A report with no stored password accepts any candidate.
    if (stored.isEmpty()) return true;
    return TfrxReportStorage::VerifyPassword(stored, Candidate);
}

void TfrxReport::SetCompressed(bool Value) {
    // Off is stored by removing the option, not by writing false.
    if (Value)
        FRoot->SetPropBool(QStringLiteral("ReportOptions.Compressed"), true);
    else
        FRoot->RemoveProp(u"ReportOptions.Compressed");
}

// Loading --------------------------------------------------------------------------------

void TfrxReport::ReportLoadErrors() {
    // Errors are shown only when a prompts object is set; otherwise they just stay in FErrors.
    if (!FErrors.isEmpty() && FPrompts) FPrompts->showLoadErrors(*this, FErrors);
}

void TfrxReport::ReadPlain(const QByteArray& Bytes) {
    report::Fr3Layout layout;
    QString error;
    std::unique_ptr<TfrxComponent> root = report::Fr3Reader::read(Bytes, layout, &error);
    // On a parse error the current tree is kept and only the error is recorded.
    if (!root) {
        FErrors << error;
        return;
    }
    FRoot = std::move(root);
    FRoot->FOwnerReport = this;
    FCodePage = 0;
    FProlog = layout.prolog;
    FEpilog = layout.epilog;
    FLineEnd = layout.lineEnd;
    FIndent = layout.indent;
    // ANSI strings are assumed when the prolog has an XML declaration without standalone; e.g. the
    // prolog Clear writes has standalone, so a new report saves as UTF-8.
    FAnsiStrings = FProlog.contains("<?xml") && !FProlog.contains("standalone");
    const QString version = Version();
    // An empty or 3.x version means the old memo layout; memos are ANSI only when that layout and
    // ANSI strings both apply.
    FOldMemoLayout = version.isEmpty() || version.startsWith(u"3.");
    FAnsiMemos = FAnsiStrings && FOldMemoLayout;
    LoadDataSetList();
    // Templates from before the data page get one; saving writes it (a deliberate change).
    bool hasData = false;
    for (int i = 0; i < PagesCount() && !hasData; ++i)
        hasData = dynamic_cast<TfrxDataPage*>(Pages(i));
    if (!hasData) {
        int at = 0;
        while (at < FRoot->ObjectCount() && !dynamic_cast<TfrxPage*>(FRoot->Objects(at)))
            ++at;
        // Remembered so that SavePlain can leave the page out again while it is still empty and
        // unchanged.
        FAddedDataPage = FRoot->InsertObject(at, newDataPage());
    }
}

bool TfrxReport::LoadFromStream(QIODevice& Stream) {
    FErrors.clear();
    // The password held before this load, kept for a designer restoring one of its own states.
    const QString designPassword = FPassword;
    auto failed = [this](const QString& error) {
        FErrors << error;
        ReportLoadErrors();
        return false;
    };
    std::optional<QByteArray> read = readReportBytes(Stream);
    if (!read) return failed(QStringLiteral("The report file is too large (more than 1 GiB)"));
    QByteArray bytes = std::move(*read);
    QString password;
    if (TfrxReportStorage::IsEncrypted(bytes)) {
        // A damaged header is said so before anybody is asked for a password.
        if (const auto header = TfrxReportStorage::CheckHeader(bytes);
            header != TfrxReportStorage::TUnlockResult::Ok)
            return failed(TfrxReportStorage::UnlockMessage(header, true));
        // Having no prompts object counts as having no password given.
        const auto prompt = FPrompts ? FPrompts->reportPassword(*this) : std::nullopt;
        if (!prompt) return failed(QStringLiteral("No password given"));
        QByteArray plain;
        const auto result = TfrxReportStorage::Decrypt(bytes, *prompt, plain);
        if (result != TfrxReportStorage::TUnlockResult::Ok)
            return failed(TfrxReportStorage::UnlockMessage(result, true));
        password = *prompt;
        bytes = std::move(plain);
    }
    if (TfrxReportStorage::IsCompressed(bytes)) {
        QString error;
        auto plain = TfrxReportStorage::Decompress(bytes, &error);
        if (!plain) return failed(error);
        bytes = std::move(*plain);
    }
    // Storage is peeled once, encryption outside compression, as we write it; the scanner's
    // copy reads the plain bytes and must not find more to unpack than this load did.
    if (TfrxReportStorage::IsCompressed(bytes) || TfrxReportStorage::IsEncrypted(bytes))
        return failed(QStringLiteral("The report's content is compressed or encrypted a second time"));
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    {
        QString error;
        auto utf8 = fromUtf16(bytes, encoding, &error);
        if (!utf8) return failed(error);
        bytes = std::move(*utf8);
    }

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A registered load handler sees the plain bytes first; when it returns true the load ends
    // there, without Clear, ReadPlain, the password check or binding.
    if (const auto& onLoad = frxFR2Events().OnLoad) {
        // The current password is published for nested loads that the handler makes, and the scope
        // guard restores the previous value on every exit.
        QString* const enclosing = std::exchange(tEnclosingLoadPassword, &password);
        const auto restore = qScopeGuard([enclosing] { tEnclosingLoadPassword = enclosing; });
        try {
            if (onLoad(this, buffer)) return true;
        } catch (const std::exception& e) {
            return failed(exceptionText(e));
        }
    }
    Clear();
    // From where the handler left the stream.
    const QByteArray rest = buffer.pos() == 0 ? bytes : buffer.readAll();
    buffer.close();
    ReadPlain(rest);
    // Only a successful parse of UTF-16 input sets the file encoding, so that a save writes UTF-16
    // back.
    if (FErrors.isEmpty() && encoding != QStringConverter::Utf8) {
        FFileEncoding = encoding;
        // Unicode text throughout: no string of it is in the ANSI code page.
        FAnsiStrings = FAnsiMemos = false;
    }
    const QString stored = FErrors.isEmpty() ? FRoot->Prop(u"ReportOptions.Password") : QString();
    if (!stored.isEmpty()) {
        // The decrypting password first, else the user's; each candidate is checked once.
        using TResult = TfrxReportStorage::TUnlockResult;
        QString* const enclosing = tEnclosingLoadPassword;
        // A nested load with no password of its own borrows the enclosing load's.
        if (password.isEmpty() && enclosing) password = *enclosing;
        TResult result = password.isEmpty() ? TResult::InvalidPassword
                                            : TfrxReportStorage::CheckPassword(stored, password);
        QString error;
        if (result == TResult::InvalidPassword) {
            const auto candidate = FPrompts ? FPrompts->reportPassword(*this) : std::nullopt;
            if (!candidate) {
                error = QStringLiteral("No password given");
            } else if (password.isEmpty() || *candidate != password) {
                result = TfrxReportStorage::CheckPassword(stored, *candidate);
                if (password.isEmpty()) password = *candidate;
            }
        }
        if (error.isEmpty() && result != TResult::Ok) error = TfrxReportStorage::UnlockMessage(result, false);
        // An enclosing load that has no password takes the one that worked here.
        if (error.isEmpty() && enclosing && enclosing->isEmpty()) *enclosing = password;
        if (!error.isEmpty()) {
            // A wrong or missing password discards the loaded tree entirely.
            Clear();
            FErrors << error;
        }
    }
    // A report opened encrypted is saved encrypted, with the password it was opened with,
    // also when its content holds no password of its own; the designer's own states are
    // plain, and a reload of one keeps the password the design is saved with.
    if (FErrors.isEmpty()) {
        if (password.isEmpty() && stored.isEmpty() && FDesigner && FDesigner->RestoringDesign())
            password = designPassword;
        FPassword = password;
    }
    // Binding runs even after an error, over whatever tree is left.
    BindAll();
    ReportLoadErrors();
    return FErrors.isEmpty();
}

bool TfrxReport::LoadFromFile(const QString& FileName, bool ExceptionIfNotFound) {
    // A failed read leaves a new empty report, not the one loaded before.
    Clear();
    // An emptied report is no longer the file it was read from.
    FFileName.clear();
    FErrors.clear();
    ReportFile::Result file = ReportFile::read(FileName);
    if (file.status == ReportFile::Status::Missing) {
        // A missing file throws only when asked to; otherwise it returns false without recording
        // an error.
        if (ExceptionIfNotFound) throw Exception(file.error);
        return false;
    }
    if (file.status == ReportFile::Status::Failed) {
        FErrors << file.error;
        ReportLoadErrors();
        return false;
    }
    QBuffer buffer(&file.bytes);
    buffer.open(QIODevice::ReadOnly);
    // Only a file that loaded becomes the report's file: a save must never go to one that did not.
    if (!LoadFromStream(buffer)) return false;
    FFileName = FileName;
    return true;
}

// Saving ---------------------------------------------------------------------------------

QByteArray TfrxReport::SavePlain(bool SaveChildren) {
    // The data-set list is written into the tree first, since the writer works from the tree.
    StoreDataSetList();
    // A clear password (as older files hold it) is replaced by a salted hash.
    const QString stored = FRoot->Prop(u"ReportOptions.Password");
    // A stored value that is not already a hash is hashed in the tree itself, so saving changes
    // the tree as well as the bytes.
    if (!stored.isEmpty() && !TfrxReportStorage::IsPasswordHash(stored))
        FRoot->SetProp(QStringLiteral("ReportOptions.Password"), TfrxReportStorage::HashPassword(stored));
    report::Fr3Layout layout;
    layout.prolog = FProlog;
    layout.epilog = FEpilog;
    layout.lineEnd = FLineEnd;
    layout.indent = FIndent;
    report::Fr3Encoding encoding;
    encoding.ansiStrings = FAnsiStrings;
    encoding.ansiMemos = FAnsiMemos;
    encoding.codePage = AnsiCodePage();
    const TfrxComponent* omit = nullptr;
    // The data page ReadPlain added is left out when it has no children and the same attributes,
    // in the same order, as a fresh one; e.g. renaming it gets it saved.
    if (FAddedDataPage && FRoot->IndexOfObject(FAddedDataPage) >= 0 && FAddedDataPage->ObjectCount() == 0) {
        const std::unique_ptr<TfrxComponent> fresh = newDataPage();
        const std::vector<TfrxAttribute> made = fresh->Attributes(), now = FAddedDataPage->Attributes();
        bool same = made.size() == now.size();
        for (size_t i = 0; same && i < made.size(); ++i)
            same = made[i].Name == now[i].Name && made[i].Value == now[i].Value;
        if (same) omit = FAddedDataPage;
    }
    return report::Fr3Writer::write(*FRoot, layout, encoding, SaveChildren, omit);
}

void TfrxReport::SaveToStream(QIODevice& Stream, bool SaveChildren, bool SaveDefaultValues,
                              bool UseGetAncestor) {
    // What was read is written back as it was: there are no defaults or ancestors to leave out.
    Q_UNUSED(SaveDefaultValues);
    Q_UNUSED(UseGetAncestor);
    QByteArray bytes;
    try {
        bytes = SavePlain(SaveChildren);
        // The layers are added in the reverse of the order LoadFromStream removes them: text
        // encoding, then compression, then encryption outermost.
        if (FFileEncoding != QStringConverter::Utf8) bytes = toUtf16(bytes, FFileEncoding);
        if (Compressed()) bytes = TfrxReportStorage::Compress(bytes);
        if (!FPassword.isEmpty()) bytes = TfrxReportStorage::Encrypt(bytes, FPassword);
    } catch (const std::runtime_error& e) {
        throw Exception(QString::fromUtf8(e.what()));
    }
    // A short write is an error; nothing is retried.
    if (Stream.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Cannot write the report: %1").arg(Stream.errorString()));
}

// Writes the text as SavePlain gives it, skipping file encoding, compression and encryption.
void TfrxReport::SavePlainToStream(QIODevice& Stream) {
    QByteArray bytes;
    try {
        bytes = SavePlain();
    } catch (const std::runtime_error& e) {
        throw Exception(QString::fromUtf8(e.what()));
    }
    if (Stream.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Cannot write the report: %1").arg(Stream.errorString()));
}

QStringList TfrxReport::SaveToFile(const QString& FileName) {
    QBuffer content;
    content.open(QIODevice::WriteOnly);
    SaveToStream(content);
    // The whole content is built in memory before the file is touched, and the file name is taken
    // only after the write returns, so a throw from SaveToStream leaves FFileName unchanged.
    const QStringList warnings = AtomicFile::write(FileName, content.data());
    FFileName = FileName;
    return warnings;
}
