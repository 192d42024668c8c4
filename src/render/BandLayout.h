#pragma once

#include "Expression.h"
#include "FieldPicture.h"
#include "PreparedPage.h"
#include "RenderWarning.h"
#include "TemplateModel.h"

#include <QFontMetricsF>
#include <QHash>
#include <vector>

namespace render {

// A band made ready to place: its height after stretching and its items relative to the
// band's top-left corner.
struct BandInstance {
    const TemplateBand* band = nullptr;
    double height = 0;
    std::vector<PreparedItem> items;
    struct Subreport {
        const TemplatePage* page;
        QPointF offset; // from the band's top-left corner
        QSizeF size;    // as designed
    };
    std::vector<Subreport> subreports;
    struct CrossTab {
        const TemplateObject* object;
        QPointF offset; // from the band's top-left corner
    };
    std::vector<CrossTab> crossTabs;
};

// Evaluates a band's objects for the current records and lays them out: texts with their
// display formats, stretched objects grown to their text, objects below them moved down.
class BandLayout {
public:
    BandLayout(EvalContext& context, RenderWarnings& warnings);

    // With itemsWanted false only the height is worked out (the counting pass).
    BandInstance layout(const TemplateBand& band, bool itemsWanted);

    // The text a memo shows: literal parts as written, expressions evaluated and formatted.
    // An expression that cannot be evaluated stays visible as written, with a warning. Text
    // beyond kMaxMemoText characters is cut off, with a warning.
    // value, when given, receives the value of the last expression (the text when there is none).
    QString memoText(const TemplateObject& object, QVariant* value = nullptr);
    static constexpr qsizetype kMaxMemoText = 1'000'000;

    // Where picture fields that hold file names may read; none by default.
    void setPictureFiles(const PictureFiles* files) { m_pictureFiles = files; }

    // The height a text needs in a box of the given width, gaps included.
    double textHeight(const TextStyle& style, double width, const QString& text);

    // The first highlight whose condition holds for a memo printing value, or null.
    const TemplateHighlight* highlightFor(const TemplateObject& object, const QVariant& value);

private:
    QVariant objectValue(const TemplateObject& object, bool* ok);
    TextItem barcodePlaceholder(const TemplateObject& object, const QString& value);
    void warnOnce(const EvalError& e, const TemplateObject& object, const QString& text);

    EvalContext& m_context;
    RenderWarnings& m_warnings;
    const PictureFiles* m_pictureFiles = nullptr;
    QHash<const TextStyle*, QFontMetricsF> m_metrics;
    QHash<const TemplateObject*, std::pair<std::shared_ptr<const TextStyle>, std::shared_ptr<const BoxStyle>>>
        m_placeholderStyles;
};

} // namespace render
