#pragma once

#include "report/Font.h"
#include "report/Report.h"

#include <QString>

namespace designer {

// What a new report and its pages get: the designer component's defaults.
struct DesignerDefaults {
    TfrxNewPageDefaults page;
    QString fontName = report::Font::defaults().name;
    int fontHeight = report::Font::defaults().storedHeight();
    QString scriptLanguage = QStringLiteral("PascalScript");
    QString templatesExt = QStringLiteral("fr3");
};

} // namespace designer
