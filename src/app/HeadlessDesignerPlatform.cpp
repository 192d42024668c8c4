/*
 * Does nothing for each request, so the data module's create step returns at once, and the cursor
 * always reads as crDefault.
 */
#include "HeadlessDesignerPlatform.h"

void app::HeadlessDesignerPlatform::designReport(TfrxReport*) {}

void app::HeadlessDesignerPlatform::terminate() {}

int app::HeadlessDesignerPlatform::screenCursor() const {
    return crDefault;
}

void app::HeadlessDesignerPlatform::setScreenCursor(int) {}

void app::HeadlessDesignerPlatform::showException(const QString&) {}

void app::HeadlessDesignerPlatform::showMessage(const QString&) {}

void app::HeadlessDesignerPlatform::showTablesEditor(TDesignerTables*, TComponent*) {}
