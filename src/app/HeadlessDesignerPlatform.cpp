#include "HeadlessDesignerPlatform.h"

void app::HeadlessDesignerPlatform::DesignReport(TfrxReport*) {}

void app::HeadlessDesignerPlatform::Terminate() {}

int app::HeadlessDesignerPlatform::ScreenCursor() const {
    return crDefault;
}

void app::HeadlessDesignerPlatform::SetScreenCursor(int) {}

void app::HeadlessDesignerPlatform::ShowException(const QString&) {}

void app::HeadlessDesignerPlatform::ShowMessage(const QString&) {}

void app::HeadlessDesignerPlatform::ShowTablesEditor(TDesignerTables*, TComponent*) {}
