/*
 * Builds the formatting toolbar over a PageCanvas and keeps it in two-way step with the selection.
 * Control handlers go through apply, applyFrame or editDisplayFormat. These write every selected
 * object and commit one canvas edit only when something changed; updateFromSelection then reads
 * the values back. m_bound ties each action to the key it shows. m_updating is set while
 * updateFromSelection moves widgets, so their change signals do not write back.
 */
#include "FormatToolBar.h"

#include "DisplayFormatDialog.h"
#include "ToolIcons.h"
#include "designer/canvas/ColorButton.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/canvas/PropertyCatalog.h"
#include "report/Report.h"
#include "ui/DefaultErrorDisplay.h"

#include <QActionGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>

namespace tools {

namespace {

// These keys leave bit at 0, so they match only rows whose bit is 0.
const FormatKey kFontName{canvas::rows::FontName.toString()};
const FormatKey kFontSize{canvas::rows::FontHeight.toString()};
const FormatKey kFontColour{canvas::rows::FontColor.toString()};
const FormatKey kHAlign{canvas::rows::HAlign.toString()};
const FormatKey kVAlign{canvas::rows::VAlign.toString()};
const FormatKey kFrameWidth{canvas::rows::FrameWidth.toString()};

// True when at least one object has a row for the key; this decides whether a control is enabled.
bool anyHas(const QList<TfrxComponent*>& objects, const FormatKey& key) {
    for (const TfrxComponent* o : objects)
        if (hasFormat(o, key)) return true;
    return false;
}

} // namespace

FormatToolBar::FormatToolBar(PageCanvas* canvas, QWidget* parent)
    : QToolBar(tr("Formatting"), parent), m_canvas(canvas) {
    setObjectName(QStringLiteral("FormatToolBar"));
    setIconSize(QSize(20, 20));

    m_fontName = new QFontComboBox(this);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontName->setToolTip(tr("Font"));
    m_fontName->setMaximumWidth(180);
    addWidget(m_fontName);
    // Guarded by m_updating because setCurrentFont in updateFromSelection also emits this signal.
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        if (!m_updating) apply(kFontName, font.family(), tr("Font"));
    });

    m_fontSize = new QComboBox(this);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setEditable(true);
    // NoInsert keeps typed sizes out of the list; the size is written as the trimmed text.
    m_fontSize->setInsertPolicy(QComboBox::NoInsert);
    m_fontSize->setToolTip(tr("Font size (points)"));
    for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
        m_fontSize->addItem(QString::number(size));
    m_fontSize->setMinimumContentsLength(3);
    addWidget(m_fontSize);
    connect(m_fontSize, &QComboBox::textActivated, this, [this](const QString& text) {
        if (!m_updating) apply(kFontSize, text.trimmed(), tr("Font size"));
    });
    // A size typed that is not in the list.
    connect(m_fontSize->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { apply(kFontSize, m_fontSize->currentText().trimmed(), tr("Font size")); });

    addSeparator();
    // Font style bits: 1 bold, 2 italic, 4 underline. Each toggle writes True or False for its own
    // bit only.
    addToggle(QStringLiteral("actBold"), QStringLiteral("bold"), tr("Bold"),
              {canvas::rows::FontStyle.toString(), 1});
    addToggle(QStringLiteral("actItalic"), QStringLiteral("italic"), tr("Italic"),
              {canvas::rows::FontStyle.toString(), 2});
    addToggle(QStringLiteral("actUnderline"), QStringLiteral("underline"), tr("Underline"),
              {canvas::rows::FontStyle.toString(), 4});

    m_fontColour = new ColorButton(this);
    m_fontColour->setObjectName(QStringLiteral("FontColour"));
    m_fontColour->setToolTip(tr("Text colour"));
    addWidget(m_fontColour);
    connect(m_fontColour, &ColorButton::valueChosen, this,
            [this](const QString& stored) { apply(kFontColour, stored, tr("Text colour")); });
    m_fillColour = new ColorButton(this);
    m_fillColour->setObjectName(QStringLiteral("FillColour"));
    m_fillColour->setToolTip(tr("Fill colour"));
    addWidget(m_fillColour);
    // The fill uses kFillColour, which rowFor matches against whichever Color row of the Fill
    // group the object has.
    connect(m_fillColour, &ColorButton::valueChosen, this,
            [this](const QString& stored) { apply({kFillColour}, stored, tr("Fill colour")); });

    addSeparator();
    // Each alignment is a checkable action in an exclusive group that writes one fixed stored
    // value, such as haCenter. updateFromSelection checks the action whose value the selection
    // has.
    auto* horizontal = new QActionGroup(this);
    addChoice(horizontal, QStringLiteral("actTextLeft"), QStringLiteral("text-left"), tr("Align text left"),
              kHAlign, QStringLiteral("haLeft"));
    addChoice(horizontal, QStringLiteral("actTextCentre"), QStringLiteral("text-centre"), tr("Centre text"),
              kHAlign, QStringLiteral("haCenter"));
    addChoice(horizontal, QStringLiteral("actTextRight"), QStringLiteral("text-right"),
              tr("Align text right"), kHAlign, QStringLiteral("haRight"));
    addChoice(horizontal, QStringLiteral("actTextJustify"), QStringLiteral("text-justify"),
              tr("Justify text"), kHAlign, QStringLiteral("haBlock"));
    addSeparator();
    auto* vertical = new QActionGroup(this);
    addChoice(vertical, QStringLiteral("actTextTop"), QStringLiteral("text-top"), tr("Text at the top"),
              kVAlign, QStringLiteral("vaTop"));
    addChoice(vertical, QStringLiteral("actTextMiddle"), QStringLiteral("text-middle"),
              tr("Text in the middle"), kVAlign, QStringLiteral("vaCenter"));
    addChoice(vertical, QStringLiteral("actTextBottom"), QStringLiteral("text-bottom"),
              tr("Text at the bottom"), kVAlign, QStringLiteral("vaBottom"));

    addSeparator();
    // All and none write mask 15 or 0 through applyFrame, so all four sides change in one edit.
    QAction* all = addAction(toolIcon(QStringLiteral("frame-all")), tr("All frame lines"), this,
                             [this] { applyFrame(15); });
    all->setObjectName(QStringLiteral("actFrameAll"));
    QAction* none = addAction(toolIcon(QStringLiteral("frame-none")), tr("No frame lines"), this,
                              [this] { applyFrame(0); });
    none->setObjectName(QStringLiteral("actFrameNone"));
    // Bound with * so that only their enabled state follows the selection, by whether any object
    // has the bit-1 frame side row.
    m_bound.append({all, {canvas::rows::FrameSides.toString(), 1}, QStringLiteral("*")});
    m_bound.append({none, {canvas::rows::FrameSides.toString(), 1}, QStringLiteral("*")});
    addToggle(QStringLiteral("actFrameLeft"), QStringLiteral("frame-left"), tr("Left frame line"),
              {canvas::rows::FrameSides.toString(), 1});
    addToggle(QStringLiteral("actFrameRight"), QStringLiteral("frame-right"), tr("Right frame line"),
              {canvas::rows::FrameSides.toString(), 2});
    addToggle(QStringLiteral("actFrameTop"), QStringLiteral("frame-top"), tr("Top frame line"),
              {canvas::rows::FrameSides.toString(), 4});
    addToggle(QStringLiteral("actFrameBottom"), QStringLiteral("frame-bottom"), tr("Bottom frame line"),
              {canvas::rows::FrameSides.toString(), 8});
    m_frameWidth = new QComboBox(this);
    m_frameWidth->setObjectName(QStringLiteral("FrameWidth"));
    m_frameWidth->setEditable(true);
    m_frameWidth->setInsertPolicy(QComboBox::NoInsert);
    m_frameWidth->setToolTip(tr("Frame line width"));
    for (const char* width : {"0.5", "1", "1.5", "2", "3", "4", "5"})
        m_frameWidth->addItem(QString::fromLatin1(width));
    m_frameWidth->setMinimumContentsLength(3);
    addWidget(m_frameWidth);
    auto applyWidth = [this](const QString& text) {
        // A decimal comma becomes a point; e.g. 1,5 is written as 1.5.
        if (!m_updating) apply(kFrameWidth, QString(text).replace(u',', u'.').trimmed(), tr("Frame width"));
    };
    connect(m_frameWidth, &QComboBox::textActivated, this, applyWidth);
    connect(m_frameWidth->lineEdit(), &QLineEdit::returnPressed, this,
            [this, applyWidth] { applyWidth(m_frameWidth->currentText()); });

    addSeparator();
    QAction* format = addAction(tr("1.2"), this, [this] { editDisplayFormat(); });
    format->setObjectName(QStringLiteral("actDisplayFormat"));
    format->setToolTip(tr("Display format: how numbers, dates and booleans show"));
    // Enabled only when a selected object has a display-format kind row.
    m_bound.append({format, {canvas::rows::DisplayFormatKind.toString()}, QStringLiteral("*")});

    // Any selection or model change refreshes the controls; the call below sets them for the
    // current selection.
    connect(m_canvas, &PageCanvas::selectionChanged, this, &FormatToolBar::updateFromSelection);
    connect(m_canvas, &PageCanvas::modelChanged, this, &FormatToolBar::updateFromSelection);
    updateFromSelection();
}

QAction* FormatToolBar::addToggle(const QString& name, const QString& icon, const QString& text,
                                  const FormatKey& key) {
    QAction* action = addAction(toolIcon(icon), text);
    action->setObjectName(name);
    action->setCheckable(true);
    // triggered carries the new checked state, written as True or False for the key's bit.
    connect(action, &QAction::triggered, this, [this, key, text](bool on) {
        if (!m_updating) apply(key, on ? QStringLiteral("True") : QStringLiteral("False"), text);
    });
    // An empty value marks a toggle, which updateFromSelection checks when the stored value is
    // True.
    m_bound.append({action, key, {}});
    return action;
}

QAction* FormatToolBar::addChoice(QActionGroup* group, const QString& name, const QString& icon,
                                  const QString& text, const FormatKey& key, const QString& value) {
    QAction* action = addAction(toolIcon(icon), text);
    action->setObjectName(name);
    action->setCheckable(true);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, key, value, text] {
        if (!m_updating) apply(key, value, text);
    });
    // The value is kept so that updateFromSelection can check the choice matching the selection.
    m_bound.append({action, key, value});
    return action;
}

void FormatToolBar::apply(const FormatKey& key, const QString& value, const QString& undoText) {
    // An empty selection, or a write that changes nothing, commits no edit, so no empty history
    // step is added.
    RunGuarded(this, [&] {
        const QList<TfrxComponent*> objects = m_canvas->selectedObjects();
        if (!objects.isEmpty() && applyFormat(objects, key, value)) m_canvas->commitEdit(undoText);
    });
    // Reads the controls back from the objects, so typed text that changed nothing gives way to
    // the stored value.
    updateFromSelection();
}

void FormatToolBar::applyFrame(int mask) {
    RunGuarded(this, [&] {
        const QList<TfrxComponent*> objects = m_canvas->selectedObjects();
        // One commit covers all four sides.
        if (!objects.isEmpty() && applyFrameSides(objects, mask)) m_canvas->commitEdit(tr("Frame"));
    });
    updateFromSelection();
}

void FormatToolBar::editDisplayFormat() {
    const FormatKey key{canvas::rows::DisplayFormatKind.toString()};
    QList<TfrxComponent*> texts;
    // Only objects with a display-format kind row take part. The dialog starts from the first of
    // them, and its result is written to each.
    for (TfrxComponent* o : m_canvas->selectedObjects())
        if (hasFormat(o, key)) texts.append(o);
    if (texts.isEmpty()) return;
    DisplayFormatDialog dialog(texts.first(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    RunGuarded(this, [&] {
        bool changed = false;
        for (TfrxComponent* o : texts)
            changed |= dialog.apply(o);
        // One commit for all the texts, made only when one of them changed.
        if (changed) m_canvas->commitEdit(tr("Display Format"));
    });
}

void FormatToolBar::updateFromSelection() {
    const QList<TfrxComponent*> objects = m_canvas->selectedObjects();
    // Set while the controls are moved to the selection's values, so their signals are not taken
    // for edits.
    m_updating = true;
    for (const Bound& b : std::as_const(m_bound)) {
        // A control is enabled when any selected object has its row. Values shown come from the
        // first object that has it.
        const bool available = anyHas(objects, b.key);
        b.action->setEnabled(available);
        // Actions bound with * track only their enabled state.
        if (b.value == u"*") continue;
        const QString current = available ? formatValue(objects, b.key) : QString();
        // Toggles are checked when the value is True, choices when it equals their value; e.g.
        // with HAlign haCenter only the centre action is checked.
        b.action->setChecked(b.value.isEmpty() ? current == u"True" : current == b.value);
    }
    // The font name row enables name, size and colour together.
    const bool font = anyHas(objects, kFontName);
    m_fontName->setEnabled(font);
    m_fontSize->setEnabled(font);
    m_fontColour->setEnabled(font);
    if (font) {
        m_fontName->setCurrentFont(QFont(formatValue(objects, kFontName)));
        m_fontSize->setEditText(formatValue(objects, kFontSize));
        m_fontColour->setValue(formatValue(objects, kFontColour));
    }
    const bool fill = anyHas(objects, {kFillColour});
    m_fillColour->setEnabled(fill);
    if (fill) m_fillColour->setValue(formatValue(objects, {kFillColour}));
    const bool frame = anyHas(objects, kFrameWidth);
    m_frameWidth->setEnabled(frame);
    if (frame) m_frameWidth->setEditText(formatValue(objects, kFrameWidth));
    m_updating = false;
}

} // namespace tools
