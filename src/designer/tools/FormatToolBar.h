#pragma once

#include "FormatOperations.h"

#include <QToolBar>

class ColorButton;
class PageCanvas;
class QActionGroup;
class QComboBox;
class QFontComboBox;

namespace tools {

// Font, size, style, colours, text alignment and frame lines of the selected objects. It
// shows the first selected object's values; each change is one edit of the whole selection,
// recorded by the canvas as one history step.
class FormatToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit FormatToolBar(PageCanvas* canvas, QWidget* parent = nullptr);

    QFontComboBox* fontName() const { return m_fontName; }
    QComboBox* fontSize() const { return m_fontSize; }
    ColorButton* fontColour() const { return m_fontColour; }
    ColorButton* fillColour() const { return m_fillColour; }
    QComboBox* frameWidth() const { return m_frameWidth; }

    // Shows the values of the selection; the canvas calls for it on every change.
    void updateFromSelection();

private:
    QAction* addToggle(const QString& name, const QString& icon, const QString& text, const FormatKey& key);
    QAction* addChoice(QActionGroup* group, const QString& name, const QString& icon, const QString& text,
                       const FormatKey& key, const QString& value);
    void apply(const FormatKey& key, const QString& value, const QString& undoText);
    void applyFrame(int mask);
    // Opens the display-format editor for the selected texts.
    void editDisplayFormat();

    PageCanvas* m_canvas;
    QFontComboBox* m_fontName;
    QComboBox* m_fontSize;
    ColorButton* m_fontColour;
    ColorButton* m_fillColour;
    QComboBox* m_frameWidth;
    // Each action with the attribute it shows, and for choices the value it sets.
    struct Bound {
        QAction* action;
        FormatKey key;
        QString value; // empty for toggles
    };
    QList<Bound> m_bound;
    bool m_updating = false;
};

} // namespace tools
