#pragma once

#include "report/Font.h"
#include "report/Report.h"

#include <QString>

namespace designer {

// What a new report and its pages get: the designer component's defaults.
struct DesignerDefaults {
    TfrxNewPageDefaults Page;
    QString FontName = report::Font::defaults().name;
    int FontHeight = report::Font::defaults().storedHeight();
    QString ScriptLanguage = QStringLiteral("PascalScript");
    QString TemplatesExt = QStringLiteral("fr3");
};

} // namespace designer
