/*
 * Checks that FontResolver::resolve maps each requested family to an installed face, reporting
 * substitution and same-metric faces. It also checks that a render warns once per missing family,
 * matched without regard to case. Printed text keeps the template's family name while drawing in
 * the resolved face. The test skips when the Liberation faces are not installed.
 */
#include "render/FontResolver.h"
#include "RenderFixture.h"
#include "render/ObjectStyle.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

using namespace rendertest;
using render::FontResolver;

namespace {

QString memoWithFont(const QString& name, double top, const QString& family) {
    return memo(name, 0, top, 300, 18, "text",
                QStringLiteral("Font.Name=\"%1\" Font.Height=\"-13\" ParentFont=\"False\"").arg(family));
}

TEST(FontResolver, MissingFamiliesPrintInAnInstalledFaceAndAreNamedOnce) {
    if (!QFontDatabase::hasFamily("Liberation Serif") || !QFontDatabase::hasFamily("Liberation Mono"))
        GTEST_SKIP() << "the Liberation faces are not installed (scripts/install-deps.sh)";
    struct Case {
        const char* family;
        const char* prints; // empty: any installed face
        bool substituted;
    } cases[] = {
        {"Liberation Serif", "Liberation Serif", false},
        // Faces with the same metrics, by fontconfig's own rules.
        {"Tinos", "Liberation Serif", true},
        {"Cousine", "Liberation Mono", true},
        {"Orlinde Missing Face", "", true},
    };
    MemoryData d;
    QStringList memos;
    // Case i places memos A<i> and B<i> at tops 40·i and 40·i+20; with four cases the last sits at
    // 140, below Upper at 180 and inside the 200-high band.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.family);
        const FontResolver::Choice choice = FontResolver::resolve(c.family);
        EXPECT_EQ(choice.substituted, c.substituted);
        EXPECT_TRUE(QFontDatabase::hasFamily(choice.family)) << choice.family.toStdString();
        if (*c.prints) {
            EXPECT_EQ(choice.family, c.prints);
        }
        // Twice each: the warning comes once per family.
        memos << memoWithFont(QStringLiteral("A%1").arg(i), 40.0 * i, c.family)
              << memoWithFont(QStringLiteral("B%1").arg(i), 40.0 * i + 20, c.family);
    }
    // The same family written in other case: no second warning.
    memos << memoWithFont("Upper", 180, "ORLINDE MISSING FACE");
    const RenderRun r = run(makeReport({band("TfrxReportTitle", "ReportTitle1", 0, 200, {}, memos)}), d);
    ASSERT_TRUE(r.ok);
    QStringList warned;
    for (const render::RenderWarning& w : r.warnings.list()) {
        EXPECT_EQ(w.cause, render::WarningCause::FontSubstituted);
        // w.text holds the requested family, and the message must name the face resolve picks for
        // it.
        EXPECT_TRUE(w.message.contains(FontResolver::resolve(w.text).family)) << w.message.toStdString();
        warned << w.text;
    }
    // Faces of the same metrics stand in without a word.
    EXPECT_EQ(warned, QStringList{"Orlinde Missing Face"});
    EXPECT_TRUE(FontResolver::resolve("Tinos").sameMetrics);
    EXPECT_FALSE(FontResolver::resolve("Orlinde Missing Face").sameMetrics);
    // What prints is the chosen face; what the template says stays the font's family.
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (const render::PreparedItem& item : r.pages.at(0).items) {
            if (item.objectName != QStringLiteral("A%1").arg(i)) continue;
            const auto* text = std::get_if<render::TextItem>(&item.content);
            ASSERT_TRUE(text);
            // font.family() still holds the template's family, while QFontInfo reports the face
            // the font actually matched.
            EXPECT_EQ(text->style->font.family(), cases[i].family);
            EXPECT_EQ(QFontInfo(text->style->font).family(), FontResolver::resolve(cases[i].family).family);
        }
    }
}

} // namespace
