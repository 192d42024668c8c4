/*
 * Checks that the data module's own component names cannot be taken by a table: each listed name,
 * lowercased, must make GetfrxUserDataSetByName throw EComponentError with the naming message, and
 * no table may be created along the way.
 */
#include "app/DesignerDM.h"
#include "app/HeadlessDesignerPlatform.h"
#include "report/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(DesignerDM, OwnComponentNamesAreReservedAgainstTables) {
    app::HeadlessDesignerPlatform platform;
    TDesignerDM dm(&platform, {});
    dm.DataModuleCreate();
    const char* reserved[] = {"MainDesigner",       "Report",
                              "alDesigner",         "aiTablice",
                              "aiSkeniranje",       "aiAbout",
                              "frxChartObject1",    "frxBarCodeObject1",
                              "frxOLEObject1",      "frxRichObject1",
                              "frxCrossObject1",    "frxCheckBoxObject1",
                              "frxGradientObject1", "frxDotMatrixExport1",
                              "frxDialogControls1", "frxGZipCompressor1",
                              "frxCrypt1"};
    for (const char* n : reserved) {
        // Lowercasing shows the clash is found regardless of case.
        const QString name = QString::fromLatin1(n).toLower();
        try {
            dm.tables->GetfrxUserDataSetByName(name, &dm);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << n << " was accepted";
        } catch (const EComponentError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("A component named %1 already exists").arg(name));
        }
    }
    EXPECT_EQ(dm.tables->Count(), 0);
}

} // namespace
