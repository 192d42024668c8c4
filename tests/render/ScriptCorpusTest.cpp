/*
 * Loads each template from the test corpus, keeps only those whose script has statements, and
 * renders each one over generated sample rows into an in-memory sink. Every run uses a fixed clock
 * and a page cap. Script warnings, other than those raised by ShowMessage, must not mention the
 * step budget or nesting limit. The rest are reduced to a message shape with positions, quoted
 * text and digit-bearing words removed, so that alike failures group together. At the end it
 * prints the scripted and whole-run counts, how many templates show each shape, and each failing
 * file with its shapes.
 */
#include "../support/TestFiles.h"
#include "render/CollectingSink.h"
#include "render/PageSink.h"
#include "render/ReportEngine.h"
#include "render/SampleDataProvider.h"
#include "render/TableSchema.h"
#include "render/TemplateModel.h"
#include "report/Report.h"
#include "report/ReportComponent.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace {

// Every real template with code runs it over sample rows: none crashes, hangs or runs past
// its step budget. Prints how many run their whole code and what stops the others.
TEST(ScriptCorpus, RealTemplatesRunTheirCode) {
    ORLINDE_REQUIRE_CORPUS();
    int scripted = 0, whole = 0;
    std::map<QString, int> causes; // message shape -> templates
    QStringList failing;
    for (const QString& path : testfiles::corpusFiles()) {
        SCOPED_TRACE(path.toStdString());
        TfrxReport report;
        if (!report.LoadFromFile(path, false)) continue;
        // Templates whose code has no statements are not counted as scripted at all.
        if (!render::scriptHasStatements(report.Root()->Prop(u"ScriptText.Text"))) continue;
        ++scripted;
        render::SampleDataProvider data(render::reportTables(report), 5, 1);
        render::RenderOptions options;
        // A fixed clock keeps date and time output the same on every run.
        options.now = QDateTime(QDate(2024, 5, 17), QTime(9, 0));
        // Caps the page count so a template that keeps breaking pages still ends.
        options.maxPages = 500;
        render::ReportEngine engine(report, data, options);
        render::CollectingSink sink;
        engine.run(sink);
        QStringList messages;
        for (const render::RenderWarning& w : engine.warnings().list()) {
            // ShowMessage output is raised as a script warning but is the template's own message,
            // not a failure.
            if (w.cause != render::WarningCause::Script || w.object == u"ShowMessage") continue;
            EXPECT_FALSE(w.message.contains(u"budget") || w.message.contains(u"nest deeper"))
                << w.toString().toStdString();
            QString shape = w.message;
            shape.remove(QRegularExpression(QStringLiteral("^line \\d+, column \\d+: ")));
            // Quoted text and any word holding a digit become "…", so the example above ends as
            // "Unknown identifier …" and "Edit1" also collapses.
            shape.replace(QRegularExpression(QStringLiteral("'[^']*'|\\b\\w*\\d\\w*\\b")),
                          QStringLiteral("…"));
            messages << shape;
        }
        if (messages.isEmpty()) {
            ++whole;
            continue;
        }
        // A template that fails the same way on many rows counts once per shape.
        messages.removeDuplicates();
        for (const QString& m : messages)
            ++causes[m];
        failing << QFileInfo(path).fileName() + QStringLiteral(": ") + messages.join(QStringLiteral("; "));
    }
    std::printf("%d templates with code, %d run it whole\n", scripted, whole);
    for (const auto& [m, n] : causes)
        std::printf("  %3d  %s\n", n, m.toUtf8().constData());
    for (const QString& f : failing)
        std::printf("    %s\n", f.toUtf8().constData());
}

} // namespace
