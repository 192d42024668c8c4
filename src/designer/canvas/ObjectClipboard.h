#pragma once

#include <QList>
#include <memory>
#include <vector>

class TfrxComponent;

namespace canvas {

// Copied report objects, kept for the whole run so that they can be pasted into any report
// opened later. The copies are detached from every report and from data sets (whose
// lifetime ends with each report load); they keep the data set names they were bound by.
class ObjectClipboard {
public:
    static ObjectClipboard& instance();

    void copy(const QList<TfrxComponent*>& objects);
    bool isEmpty() const { return m_objects.empty(); }
    // Fresh copies for pasting.
    std::vector<std::unique_ptr<TfrxComponent>> takeCopies() const;
    void clear() { m_objects.clear(); }

private:
    std::vector<std::unique_ptr<TfrxComponent>> m_objects;
};

} // namespace canvas
