/*
 * Reads and writes the report's style sheet, the Styles child of the root with one item per style.
 * It also links an object to a style by its Style attribute. writeAll compares with readAll first
 * and touches nothing when the sheet is equal. Otherwise it clears the items and rebuilds them in
 * order, creating the sheet in its usual place when it is absent.
 */
#include "NamedStyle.h"

#include "Report.h"
#include "ReportComponent.h"

namespace report {

namespace {

TfrxComponent* sheetOf(const TfrxReport& report) {
    TfrxComponent* root = report.Root();
    for (int i = 0; i < root->ObjectCount(); ++i)
        if (root->Objects(i)->RawElementName() == "Styles") return root->Objects(i);
    return nullptr;
}

} // namespace

std::vector<NamedStyle> NamedStyle::readAll(const TfrxReport& report) {
    std::vector<NamedStyle> out;
    if (const TfrxComponent* sheet = sheetOf(report))
        for (int i = 0; i < sheet->ObjectCount(); ++i) {
            const TfrxComponent* item = sheet->Objects(i);
            // Each item is read with no prefix, and missing attributes take Look's defaults.
            out.push_back({item->Prop(u"Name"), Look::read(item, QString())});
        }
    return out;
}

bool NamedStyle::writeAll(TfrxReport& report, const std::vector<NamedStyle>& styles) {
    if (readAll(report) == styles) return false;
    TfrxComponent* root = report.Root();
    TfrxComponent* sheet = sheetOf(report);
    if (styles.empty()) {
        if (sheet) root->TakeObject(sheet);
        return true;
    }
    if (!sheet) {
        // Where templates keep it: after the data set and variable lists, before the pages.
        sheet = root->AddObject(frxCreateObject("Styles"));
        // The sheet goes right after the last Datasets or Variables child, or first when there is
        // none. For children Datasets, Variables, Page1 and the appended Styles, at becomes 2.
        int at = 0;
        for (int i = 0; i < root->ObjectCount(); ++i) {
            const QByteArray& e = root->Objects(i)->RawElementName();
            if (e == "Datasets" || e == "Variables") at = i + 1;
        }
        root->MoveObject(root->IndexOfObject(sheet), at);
    }
    while (sheet->ObjectCount() > 0)
        sheet->TakeObject(0);
    for (const NamedStyle& s : styles) {
        TfrxComponent* item = sheet->AddObject(frxCreateObject("item"));
        item->SetProp(QStringLiteral("Name"), s.name);
        s.look.write(item, QString());
    }
    return true;
}

const NamedStyle* NamedStyle::find(const std::vector<NamedStyle>& styles, const QString& name) {
    // An empty name never matches, even a style whose own name is empty.
    if (name.isEmpty()) return nullptr;
    for (const NamedStyle& s : styles)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

QString NamedStyle::styleNameOf(const TfrxComponent* object) {
    return object->Prop(u"Style");
}

void NamedStyle::applyTo(TfrxComponent* object, const NamedStyle* style) {
    if (!style) {
        object->RemoveProp(u"Style");
        return;
    }
    style->look.applyTo(object);
    // Style is written only when the name differs, so reapplying the same style leaves the
    // attribute alone.
    if (object->Prop(u"Style") != style->name) object->SetProp(QStringLiteral("Style"), style->name);
}

} // namespace report
