#pragma once

#include "RenderFixture.h"
#include "RenderToolRun.h"
#include "render/DataTrust.h"
#include "render/tool/OrlindeRenderTool.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A report bundle as it arrives from someone else: a template and its data configuration in a
// folder of their own, rendered by the real command under the user's (test) settings.
namespace foreignbundle {

using rendertool::runTool;
using rendertool::ToolRun;
using rendertool::writeFile;

// One line per record of Secrets: what must not print when the data is out of reach.
inline QByteArray secretsReport() {
    using namespace rendertest;
    return makeReport({band("TfrxMasterData", "MasterData1", 0, 20, "DataSetName=\"Secrets\"",
                            {memo("Line", 0, 0, 600, 18, "[Secrets.\"LINE\"]")})});
}

// The user's settings of these tests, empty at the start of each.
class UserSettings : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Orlinde", "data-trust").clear();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Orlinde", "data-trust").clear();
    }
    QString path(const QString& relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
};

} // namespace foreignbundle
