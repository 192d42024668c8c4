#pragma once

#include "render/LookStyle.h"
#include "report/Look.h"

#include <QWidget>

class ColorButton;
class QCheckBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QSpinBox;

// Edits a stored look (font, text colour, fill, frame) with a preview of a text drawn in
// it. With parts, each of the three has a check box saying whether it applies.
class LookEditor : public QWidget {
    Q_OBJECT
public:
    explicit LookEditor(bool withParts, QWidget* parent = nullptr);

    void setLook(const report::Look& look, render::LookStyle::Parts parts = {});
    report::Look look() const;
    render::LookStyle::Parts parts() const;
    // What the preview starts from (the object's own look); the edited look goes over it.
    void setBase(const render::ObjectStyle& base, bool argb);
    // Shown instead of the preview (empty: the preview).
    void setPreviewNote(const QString& note);

    QLabel* preview() const { return m_preview; }
    QFontComboBox* fontName() const { return m_fontName; }
    QSpinBox* fontSize() const { return m_fontSize; }
    QCheckBox* bold() const { return m_bold; }
    ColorButton* fontColor() const { return m_fontColor; }
    ColorButton* fill() const { return m_fill; }
    QCheckBox* frameSide(int bit) const;

signals:
    void changed();

private:
    void updatePreview();

    bool m_loading = false;
    report::Look m_look; // what the widgets cannot show (charset, exact height) is kept
    render::ObjectStyle m_base;
    bool m_argb = false;
    QString m_note;
    QCheckBox *m_applyFont = nullptr, *m_applyFill = nullptr, *m_applyFrame = nullptr;
    QFontComboBox* m_fontName;
    QSpinBox* m_fontSize;
    QCheckBox *m_bold, *m_italic, *m_underline;
    ColorButton* m_fontColor;
    ColorButton* m_fill;
    QCheckBox *m_left, *m_right, *m_top, *m_bottom;
    QDoubleSpinBox* m_frameWidth;
    ColorButton* m_frameColor;
    QLabel* m_preview;
};
