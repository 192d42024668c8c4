#pragma once

#include "ScriptRunner.h"

#include <utility>
#include <vector>

namespace render {

// Ids of the objects every script sees besides the template's.
inline constexpr qint64 kScriptEngineId = -1;
inline constexpr qint64 kScriptReportId = -2;

// Names in report code are matched without regard to case.
inline QString foldScriptName(const QString& s) {
    return s.toLower();
}

// What the runner knows of one object, band, page or dialog control the code can name.
struct ScriptRunner::Entry {
    enum class Kind { Object, Band, Page, Dialog, Control };
    Kind kind = Kind::Object;
    const void* key = nullptr;
    const TemplateObject* object = nullptr;
    const TemplateBand* band = nullptr; // the band of an object, or the band itself
    const TemplatePage* page = nullptr;
    const TfrxComponent* source = nullptr;
    QString name;
    QString className;
    qint64 id = -1;
    bool objectHandlers = false; // a band: whether any of its objects has a handler
    QVariantList senderArgs;     // {Sender} for its handlers, made once
    qint64 okButton = -1;        // a dialog: its first button that answers OK and has an OnClick
    // Event name (as the template writes it) -> routine; a few at most, so a list without hashing.
    std::vector<std::pair<QLatin1StringView, const script::Routine*>> handlers;
    const script::Routine* handler(QLatin1StringView event) const {
        for (const auto& h : handlers)
            if (h.first == event) return h.second;
        return nullptr;
    }
};

} // namespace render
