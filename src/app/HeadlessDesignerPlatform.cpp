#include "HeadlessDesignerPlatform.h"

void THeadlessDesignerPlatform::DesignReport(TfrxReport*) {}

void THeadlessDesignerPlatform::Terminate() {}

int THeadlessDesignerPlatform::ScreenCursor() const {
    return crDefault;
}

void THeadlessDesignerPlatform::SetScreenCursor(int) {}

void THeadlessDesignerPlatform::ShowException(const QString&) {}

void THeadlessDesignerPlatform::ShowMessage(const QString&) {}

void THeadlessDesignerPlatform::ShowTablesEditor(TDesignerTables*, TComponent*) {}
