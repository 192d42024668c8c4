/*
 * Edits a report::Look through form widgets and draws a sample text over a base style as a
 * preview. setLook loads the widgets and keeps the given look in m_look. look() starts from m_look
 * and overwrites only what the widgets changed, so a round trip keeps fields with no widget and
 * exact values that the widgets round. Each widget edit redraws the preview and emits changed,
 * except while setLook loads under m_loading. With withParts, three check boxes take the place of
 * the Font, Fill and Frame row labels, and parts() reports their states.
 */
#include "LookEditor.h"

#include "ColorButton.h"
#include "report/Color.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <cmath>

namespace {

// A point size from a stored pixel height (96 dpi) and back.
int pointsOf(int height) {
    // The sign of the stored height is dropped. For example, -16 px gives 16 × 72 / 96 = 12 pt.
    return static_cast<int>(std::lround(std::abs(height) * 72.0 / 96.0));
}
int heightOf(int points) {
    // The result is zero or negative for non-negative points. For example, 12 pt gives
    // -lround(16.0) = -16.
    return -static_cast<int>(std::lround(points * 96.0 / 72.0));
}

std::optional<qint64> storedColor(const ColorButton* button) {
    bool ok = false;
    // A ColorButton value that does not parse as an integer gives nullopt, and look() then keeps
    // the stored colour.
    const qint64 v = button->value().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

} // namespace

LookEditor::LookEditor(bool withParts, QWidget* parent) : QWidget(parent) {
    // Without parts the three apply pointers stay null, and setLook, parts() and the connections
    // below test for that.
    if (withParts) {
        m_applyFont = new QCheckBox(tr("Font"), this);
        m_applyFill = new QCheckBox(tr("Fill"), this);
        m_applyFrame = new QCheckBox(tr("Frame"), this);
    }
    m_fontName = new QFontComboBox(this);
    m_fontSize = new QSpinBox(this);
    m_fontSize->setRange(1, 500);
    m_fontSize->setSuffix(tr(" pt"));
    m_bold = new QCheckBox(tr("Bold"), this);
    m_italic = new QCheckBox(tr("Italic"), this);
    m_underline = new QCheckBox(tr("Underline"), this);
    m_fontColor = new ColorButton(this);
    m_fontColor->setToolTip(tr("Text colour"));
    m_fill = new ColorButton(this);
    m_fill->setToolTip(tr("Fill colour"));
    m_left = new QCheckBox(tr("Left"), this);
    m_right = new QCheckBox(tr("Right"), this);
    m_top = new QCheckBox(tr("Top"), this);
    m_bottom = new QCheckBox(tr("Bottom"), this);
    m_frameWidth = new QDoubleSpinBox(this);
    m_frameWidth->setRange(0.1, 20);
    m_frameWidth->setSingleStep(0.5);
    m_frameColor = new ColorButton(this);
    m_frameColor->setToolTip(tr("Frame colour"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("LookPreview"));
    m_preview->setMinimumSize(260, 60);
    m_preview->setAlignment(Qt::AlignCenter);

    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_fontName, 1);
    fontRow->addWidget(m_fontSize);
    fontRow->addWidget(m_fontColor);
    auto* styleRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_bold, m_italic, m_underline})
        styleRow->addWidget(w);
    styleRow->addStretch(1);
    auto* fillRow = new QHBoxLayout;
    fillRow->addWidget(m_fill);
    fillRow->addStretch(1);
    auto* frameRow = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_left, m_right, m_top, m_bottom, m_frameWidth, m_frameColor})
        frameRow->addWidget(w);
    frameRow->addStretch(1);
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    // A row's label is its part's check box when one exists, or a plain label otherwise.
    const auto label = [this](QCheckBox* apply, const QString& text) -> QWidget* {
        return apply ? static_cast<QWidget*>(apply) : new QLabel(text, this);
    };
    form->addRow(label(m_applyFont, tr("Font:")), fontRow);
    form->addRow(QString(), styleRow);
    form->addRow(label(m_applyFill, tr("Fill:")), fillRow);
    form->addRow(label(m_applyFrame, tr("Frame:")), frameRow);
    form->addRow(tr("Preview:"), m_preview);

    const auto edited = [this] {
        if (m_loading) return;
        updatePreview();
        emit changed();
    };
    // The list may hold the three null apply boxes; the test skips them.
    for (QCheckBox* b : {m_applyFont, m_applyFill, m_applyFrame, m_bold, m_italic, m_underline, m_left,
                         m_right, m_top, m_bottom})
        if (b) connect(b, &QCheckBox::toggled, this, edited);
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, edited);
    connect(m_fontSize, &QSpinBox::valueChanged, this, edited);
    connect(m_frameWidth, &QDoubleSpinBox::valueChanged, this, edited);
    for (ColorButton* c : {m_fontColor, m_fill, m_frameColor})
        connect(c, &ColorButton::valueChosen, this, edited);
    // Loads a default look, so m_look and the widgets agree from the start.
    setLook({});
}

QCheckBox* LookEditor::frameSide(int bit) const {
    // Bits 1, 2 and 4 give left, right and top. Any other value, such as 8 or 3, gives bottom.
    return bit == 1 ? m_left : bit == 2 ? m_right : bit == 4 ? m_top : m_bottom;
}

void LookEditor::setLook(const report::Look& look, render::LookStyle::Parts parts) {
    // Stops the edited handler from redrawing the preview and emitting changed for each widget
    // written below.
    m_loading = true;
    m_look = look;
    if (m_applyFont) {
        m_applyFont->setChecked(parts.font);
        m_applyFill->setChecked(parts.fill);
        m_applyFrame->setChecked(parts.frame);
    }
    m_fontName->setCurrentFont(QFont(look.fontName));
    m_fontSize->setValue(pointsOf(look.fontHeight));
    // fontStyle bits 1, 2 and 4 are bold, italic and underline. look() carries bit 8 over
    // unchanged.
    m_bold->setChecked(look.fontStyle & 1);
    m_italic->setChecked(look.fontStyle & 2);
    m_underline->setChecked(look.fontStyle & 4);
    m_fontColor->setValue(QString::number(look.fontColor));
    // An absent fill is shown as report::Color::None, and an absent frame colour is shown as 0.
    m_fill->setValue(QString::number(look.fill.value_or(report::Color::None)));
    m_left->setChecked(look.frameTyp & 1);
    m_right->setChecked(look.frameTyp & 2);
    m_top->setChecked(look.frameTyp & 4);
    m_bottom->setChecked(look.frameTyp & 8);
    m_frameWidth->setValue(look.frameWidth);
    m_frameColor->setValue(QString::number(look.frameColor.value_or(0)));
    m_loading = false;
    // A single redraw after loading, because the edited handler was silenced during the writes.
    updatePreview();
}

report::Look LookEditor::look() const {
    report::Look l = m_look;
    // The combo shows the installed face standing in for the stored name: the name stays.
    const QString shown = m_fontName->currentFont().family();
    // The face counts as changed only if it differs both from the installed face QFontInfo
    // resolves for the stored name and from the stored name's own family. A substitute shown for a
    // missing font therefore keeps the stored name.
    if (shown != QFontInfo(QFont(m_look.fontName)).family() && shown != QFont(m_look.fontName).family())
        l.fontName = shown;
    // The stored height stays when the shown size did not change (sizes round to points).
    if (pointsOf(l.fontHeight) != m_fontSize->value()) l.fontHeight = heightOf(m_fontSize->value());
    // Bit 8 of the stored style has no widget and is kept as it was.
    l.fontStyle = (m_bold->isChecked() ? 1 : 0) | (m_italic->isChecked() ? 2 : 0) |
                  (m_underline->isChecked() ? 4 : 0) | (l.fontStyle & 8);
    // An unparseable text colour keeps the stored one.
    if (const auto c = storedColor(m_fontColor)) l.fontColor = *c;
    // For example, with no stored fill, a button showing None leaves the fill absent. With a
    // stored fill, choosing None writes None explicitly.
    const std::optional<qint64> fill = storedColor(m_fill);
    // "No colour" stays unwritten where nothing was written.
    l.fill = fill && (*fill != report::Color::None || m_look.fill) ? fill : std::nullopt;
    // frameTyp is rebuilt from the four boxes alone, so no other bits of the stored value survive.
    l.frameTyp = (m_left->isChecked() ? 1 : 0) | (m_right->isChecked() ? 2 : 0) |
                 (m_top->isChecked() ? 4 : 0) | (m_bottom->isChecked() ? 8 : 0);
    l.frameWidth = m_frameWidth->value();
    // The frame colour follows the same rule as the fill, with 0 standing for "none". It is
    // written when a colour was stored or when the chosen value is not 0.
    if (const auto c = storedColor(m_frameColor); c && (l.frameColor || *c != 0)) l.frameColor = c;
    return l;
}

render::LookStyle::Parts LookEditor::parts() const {
    // Without parts, a default-constructed Parts is returned.
    if (!m_applyFont) return {};
    return {m_applyFont->isChecked(), m_applyFill->isChecked(), m_applyFrame->isChecked()};
}

void LookEditor::setBase(const render::ObjectStyle& base, bool argb) {
    m_base = base;
    m_argb = argb;
    updatePreview();
}

void LookEditor::setPreviewNote(const QString& note) {
    m_note = note;
    updatePreview();
}

void LookEditor::updatePreview() {
    // A note replaces the preview. The pixmap is cleared so that the label shows the text.
    if (!m_note.isEmpty()) {
        m_preview->setPixmap({});
        m_preview->setText(m_note);
        return;
    }
    render::ObjectStyle s = m_base;
    // The edited look is applied to a copy of the base, only for the parts that are enabled, so
    // m_base is never changed.
    render::LookStyle::apply(s, look(), parts(), m_argb);
    QPixmap pixmap(260, 60);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    const QRectF box(20, 10, 220, 40);
    // An invalid fill colour draws no fill, leaving the white background.
    if (s.fill.isValid()) p.fillRect(box, s.fill);
    p.setPen(QPen(s.frame.color, s.frame.width));
    if (s.frame.left) p.drawLine(box.topLeft(), box.bottomLeft());
    if (s.frame.right) p.drawLine(box.topRight(), box.bottomRight());
    if (s.frame.top) p.drawLine(box.topLeft(), box.topRight());
    if (s.frame.bottom) p.drawLine(box.bottomLeft(), box.bottomRight());
    QFont font = s.font;
    // The pixel size is capped at 36 so the text fits the 40 px box. A font with no pixel size
    // uses 13. For example, 48 px draws at 36.
    font.setPixelSize(std::min(font.pixelSize() > 0 ? font.pixelSize() : 13, 36));
    p.setFont(font);
    p.setPen(s.fontColor);
    p.drawText(box, Qt::AlignCenter, tr("AaBbCc 1,234.50"));
    // The painter is ended before the pixmap is handed to the label.
    p.end();
    m_preview->setPixmap(pixmap);
}
