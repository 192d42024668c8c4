#pragma once

#include "Action.h"
#include "data/DesignerTables.h"
#include "report/Font.h"
#include "report/Report.h"

#include <QStringList>

namespace app {
class DesignerPlatform;
} // namespace app

// Designer settings and the show event of the designer window.
class TfrxDesigner : public TComponent {
public:
    using TComponent::TComponent;
    QString DefaultScriptLanguage = QStringLiteral("PascalScript");
    QString DefaultFontName = report::Font::defaults().name;
    int DefaultFontHeight = report::Font::defaults().storedHeight();
    double DefaultLeftMargin = 10, DefaultRightMargin = 10, DefaultTopMargin = 10, DefaultBottomMargin = 10;
    int DefaultPaperSize = 9; // A4
    bool DefaultOrientationLandscape = false;
    unsigned GradientStart = 0xFFFFFF;
    unsigned GradientEnd = 11982554;
    QString TemplatesExt = QStringLiteral("fr3");
    bool RTLLanguage = false;
    bool MemoParentFont = false;
    // Sender: the designer window.
    std::function<void(void* Sender)> OnShow;
};

// Stands for a facility the designer offers (an object kind, an export, a storage format);
// its name is reserved like any other component's.
class TfrxAddOn : public TComponent {
public:
    TfrxAddOn(TComponent* AOwner, const QString& AClassName) : TComponent(AOwner), ClassName(AClassName) {}
    const QString ClassName;
};

// The designer data module: owns the report, the designer settings, the commands and the
// registry of designer tables, and keeps the registry in step with every report load.
class TDesignerDM : public TComponent {
public:
    // Creates the components; DataModuleCreate is the caller's next step.
    TDesignerDM(app::DesignerPlatform* Platform, QStringList Arguments);
    ~TDesignerDM() override;

    void DataModuleCreate();
    void DataModuleDestroy();

    bool ReportLoadHook(TfrxReport* Sender, QIODevice& Stream);
    void aiSkeniranjeExecute();
    void aiTabliceExecute();
    void aiAboutExecute();

    TfrxDesigner* MainDesigner = nullptr;
    TfrxReport* Report = nullptr;
    TActionList* alDesigner = nullptr;
    TAction* aiTablice = nullptr;
    TAction* aiSkeniranje = nullptr;
    TAction* aiAbout = nullptr;

    TDesignerTables* tables = nullptr;
    bool FScanningReport = false;

    app::DesignerPlatform* Platform() const { return FPlatform; }

private:
    app::DesignerPlatform* FPlatform;
    QStringList FArguments;
    bool FDestroyed = false;
};
