/*
 * Holds clones of the copied objects in one process-wide instance. Each call to copy replaces the
 * held set with new clones whose data set links are cut. takeCopies clones the held set again on
 * every call, so one copy can be pasted any number of times without changing what is held.
 */
#include "ObjectClipboard.h"

#include "report/AttributeNames.h"
#include "report/Report.h"

namespace canvas {

namespace {

// Forgets the data set objects but keeps the names the file would hold.
void detachDataSets(TfrxComponent* root) {
    // Both properties are read before SetDataSet(nullptr) and written back afterwards, but only
    // those that were present. The names therefore survive whatever that call does to them.
    auto detach = [](TfrxComponent* o) {
        if (!o->DataSet()) return true;
        const QString ds = o->Prop(report::attr::DataSet), name = o->Prop(report::attr::DataSetName);
        const bool hadDs = o->HasProp(report::attr::DataSet), hadName = o->HasProp(report::attr::DataSetName);
        o->SetDataSet(nullptr);
        if (hadDs) o->SetProp(report::attr::DataSet.toString(), ds);
        if (hadName) o->SetProp(report::attr::DataSetName.toString(), name);
        return true;
    };
    // The root is visited on its own because ForEachDescendant covers only the objects below it.
    detach(root);
    root->ForEachDescendant(detach);
}

} // namespace

ObjectClipboard& ObjectClipboard::instance() {
    static ObjectClipboard clipboard;
    return clipboard;
}

void ObjectClipboard::copy(const QList<TfrxComponent*>& objects) {
    m_objects.clear();
    for (const TfrxComponent* o : objects) {
        std::unique_ptr<TfrxComponent> c = o->Clone();
        detachDataSets(c.get());
        m_objects.push_back(std::move(c));
    }
}

std::vector<std::unique_ptr<TfrxComponent>> ObjectClipboard::takeCopies() const {
    std::vector<std::unique_ptr<TfrxComponent>> out;
    for (const auto& o : m_objects)
        out.push_back(o->Clone());
    return out;
}

} // namespace canvas
