#include "HighlightDialog.h"

#include "ColorButton.h"
#include "DelphiColor.h"
#include "ObjectStyle.h"
#include "render/Expression.h"
#include "render/LookStyle.h"
#include "report/ReportComponent.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A point size from a stored pixel height (96 dpi) and back.
int pointsOf(int height) {
    return static_cast<int>(std::lround(std::abs(height) * 72.0 / 96.0));
}
int heightOf(int points) {
    return -static_cast<int>(std::lround(points * 96.0 / 72.0));
}

std::optional<qint64> storedColor(const ColorButton* button) {
    bool ok = false;
    const qint64 v = button->value().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

} // namespace

HighlightDialog::HighlightDialog(TfrxComponent* object, QWidget* parent)
    : QDialog(parent), m_object(object), m_list(report::Highlight::readAll(object)) {
    setObjectName(QStringLiteral("HighlightDialog"));
    setWindowTitle(tr("Highlight – %1").arg(object->Name()));

    m_conditions = new QListWidget(this);
    m_conditions->setObjectName(QStringLiteral("HighlightList"));
    auto* add = new QPushButton(tr("&Add"), this);
    add->setObjectName(QStringLiteral("HighlightAdd"));
    auto* remove = new QPushButton(tr("&Delete"), this);
    remove->setObjectName(QStringLiteral("HighlightDelete"));
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(add);
    listButtons->addWidget(remove);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Conditions (the first that holds applies):"), this));
    left->addWidget(m_conditions, 1);
    left->addLayout(listButtons);

    m_condition = new QLineEdit(this);
    m_condition->setObjectName(QStringLiteral("HighlightCondition"));
    m_condition->setPlaceholderText(tr("Value < 0"));
    auto* more = new QToolButton(this);
    more->setText(QStringLiteral("…"));
    more->setToolTip(tr("Edit the condition with fields, functions and variables"));
    auto* conditionRow = new QHBoxLayout;
    conditionRow->addWidget(m_condition, 1);
    conditionRow->addWidget(more);
    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("HighlightCheck"));
    m_check->setTextFormat(Qt::PlainText);
    m_check->setWordWrap(true);

    m_applyFont = new QCheckBox(tr("Font"), this);
    m_fontName = new QFontComboBox(this);
    m_fontSize = new QSpinBox(this);
    m_fontSize->setRange(1, 500);
    m_fontSize->setSuffix(tr(" pt"));
    m_bold = new QCheckBox(tr("Bold"), this);
    m_italic = new QCheckBox(tr("Italic"), this);
    m_underline = new QCheckBox(tr("Underline"), this);
    m_fontColor = new ColorButton(this);
    m_fontColor->setToolTip(tr("Text colour"));
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_fontName, 1);
    fontRow->addWidget(m_fontSize);
    fontRow->addWidget(m_fontColor);
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_italic);
    styleRow->addWidget(m_underline);
    styleRow->addStretch(1);

    m_applyFill = new QCheckBox(tr("Fill"), this);
    m_fill = new ColorButton(this);
    m_fill->setToolTip(tr("Fill colour"));
    auto* fillRow = new QHBoxLayout;
    fillRow->addWidget(m_fill);
    fillRow->addStretch(1);

    m_applyFrame = new QCheckBox(tr("Frame"), this);
    m_left = new QCheckBox(tr("Left"), this);
    m_right = new QCheckBox(tr("Right"), this);
    m_top = new QCheckBox(tr("Top"), this);
    m_bottom = new QCheckBox(tr("Bottom"), this);
    m_frameWidth = new QDoubleSpinBox(this);
    m_frameWidth->setRange(0.1, 20);
    m_frameWidth->setSingleStep(0.5);
    m_frameColor = new ColorButton(this);
    m_frameColor->setToolTip(tr("Frame colour"));
    auto* frameRow = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_left, m_right, m_top, m_bottom, m_frameWidth, m_frameColor})
        frameRow->addWidget(w);
    frameRow->addStretch(1);

    m_visible = new QCheckBox(tr("Visible while the condition holds"), this);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("HighlightPreview"));
    m_preview->setMinimumSize(260, 60);
    m_preview->setAlignment(Qt::AlignCenter);

    auto* form = new QFormLayout;
    form->addRow(tr("Condition:"), conditionRow);
    form->addRow(QString(), m_check);
    form->addRow(m_applyFont, fontRow);
    form->addRow(QString(), styleRow);
    form->addRow(m_applyFill, fillRow);
    form->addRow(m_applyFrame, frameRow);
    form->addRow(QString(), m_visible);
    form->addRow(tr("Preview:"), m_preview);
    auto* editor = new QGroupBox(tr("Selected condition"), this);
    editor->setLayout(form);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addWidget(editor, 5);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &HighlightDialog::addHighlight);
    connect(remove, &QPushButton::clicked, this, &HighlightDialog::removeCurrent);
    connect(m_conditions, &QListWidget::currentRowChanged, this, [this](int row) {
        storeCurrent();
        m_current = row;
        showCurrent();
    });
    connect(more, &QToolButton::clicked, this, [this] {
        QString text = m_condition->text();
        if (editCondition && editCondition(text)) m_condition->setText(text);
    });
    const auto changed = [this] {
        if (m_loading) return;
        storeCurrent();
        updateList();
        updateCheck();
        updatePreview();
    };
    connect(m_condition, &QLineEdit::textChanged, this, changed);
    for (QCheckBox* b : {m_applyFont, m_bold, m_italic, m_underline, m_applyFill, m_applyFrame, m_left,
                         m_right, m_top, m_bottom, m_visible})
        connect(b, &QCheckBox::toggled, this, changed);
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, changed);
    connect(m_fontSize, &QSpinBox::valueChanged, this, changed);
    connect(m_frameWidth, &QDoubleSpinBox::valueChanged, this, changed);
    for (ColorButton* c : {m_fontColor, m_fill, m_frameColor})
        connect(c, &ColorButton::valueChosen, this, changed);

    updateList();
    if (!m_list.empty()) m_conditions->setCurrentRow(0);
    showCurrent();
    resize(760, 440);
}

void HighlightDialog::addHighlight() {
    storeCurrent();
    m_list.push_back(report::Highlight());
    updateList();
    m_conditions->setCurrentRow(static_cast<int>(m_list.size()) - 1);
    m_condition->setFocus();
}

void HighlightDialog::removeCurrent() {
    if (m_current < 0 || m_current >= static_cast<int>(m_list.size())) return;
    const int row = m_current;
    m_current = -1;
    m_list.erase(m_list.begin() + row);
    updateList();
    m_conditions->setCurrentRow(std::min(row, static_cast<int>(m_list.size()) - 1));
    showCurrent();
}

void HighlightDialog::updateList() {
    const QSignalBlocker block(m_conditions);
    while (m_conditions->count() > static_cast<int>(m_list.size()))
        delete m_conditions->takeItem(m_conditions->count() - 1);
    for (size_t i = 0; i < m_list.size(); ++i) {
        const QString text =
            m_list[i].condition.trimmed().isEmpty() ? tr("(no condition)") : m_list[i].condition;
        if (static_cast<int>(i) < m_conditions->count())
            m_conditions->item(static_cast<int>(i))->setText(text);
        else
            m_conditions->addItem(text);
    }
    if (m_current >= 0 && m_current < m_conditions->count()) m_conditions->setCurrentRow(m_current);
}

void HighlightDialog::showCurrent() {
    const bool any = m_current >= 0 && m_current < static_cast<int>(m_list.size());
    for (QWidget* w : findChildren<QGroupBox*>())
        w->setEnabled(any);
    m_loading = true;
    const report::Highlight h = any ? m_list[static_cast<size_t>(m_current)] : report::Highlight();
    m_condition->setText(h.condition);
    m_applyFont->setChecked(h.applyFont);
    m_fontName->setCurrentFont(QFont(h.look.fontName));
    m_fontSize->setValue(pointsOf(h.look.fontHeight));
    m_bold->setChecked(h.look.fontStyle & 1);
    m_italic->setChecked(h.look.fontStyle & 2);
    m_underline->setChecked(h.look.fontStyle & 4);
    m_fontColor->setValue(QString::number(h.look.fontColor));
    m_applyFill->setChecked(h.applyFill);
    m_fill->setValue(h.look.fill ? QString::number(*h.look.fill) : QString::number(canvas::kClNone));
    m_applyFrame->setChecked(h.applyFrame);
    m_left->setChecked(h.look.frameTyp & 1);
    m_right->setChecked(h.look.frameTyp & 2);
    m_top->setChecked(h.look.frameTyp & 4);
    m_bottom->setChecked(h.look.frameTyp & 8);
    m_frameWidth->setValue(h.look.frameWidth);
    m_frameColor->setValue(QString::number(h.look.frameColor.value_or(0)));
    m_visible->setChecked(h.visible);
    m_loading = false;
    updateCheck();
    updatePreview();
}

void HighlightDialog::storeCurrent() {
    if (m_loading || m_current < 0 || m_current >= static_cast<int>(m_list.size())) return;
    report::Highlight& h = m_list[static_cast<size_t>(m_current)];
    h.condition = m_condition->text();
    h.applyFont = m_applyFont->isChecked();
    h.look.fontName = m_fontName->currentFont().family();
    // Keep the stored height when the shown size did not change (sizes round to points).
    if (pointsOf(h.look.fontHeight) != m_fontSize->value()) h.look.fontHeight = heightOf(m_fontSize->value());
    h.look.fontStyle = (m_bold->isChecked() ? 1 : 0) | (m_italic->isChecked() ? 2 : 0) |
                       (m_underline->isChecked() ? 4 : 0) | (h.look.fontStyle & 8);
    if (const auto c = storedColor(m_fontColor)) h.look.fontColor = *c;
    h.applyFill = m_applyFill->isChecked();
    h.look.fill = storedColor(m_fill);
    h.applyFrame = m_applyFrame->isChecked();
    h.look.frameTyp = (m_left->isChecked() ? 1 : 0) | (m_right->isChecked() ? 2 : 0) |
                      (m_top->isChecked() ? 4 : 0) | (m_bottom->isChecked() ? 8 : 0);
    h.look.frameWidth = m_frameWidth->value();
    if (const auto c = storedColor(m_frameColor); c && (h.look.frameColor || *c != 0)) h.look.frameColor = c;
    h.visible = m_visible->isChecked();
}

void HighlightDialog::updateCheck() {
    const QString text = m_condition->text().trimmed();
    QString message;
    bool bad = false;
    if (text.isEmpty()) {
        message = tr("A condition is an expression: Value < 0, <Orders.\"Total\"> > 1000, ...");
    } else {
        const render::Expression parsed = render::Expression::parse(text);
        bad = !parsed.isValid();
        message = bad ? parsed.errorString() : tr("The condition reads.");
    }
    m_check->setText(message);
    QPalette pal = m_check->palette();
    pal.setColor(QPalette::WindowText,
                 bad ? QColor(0xb0, 0x10, 0x10) : palette().color(QPalette::WindowText));
    m_check->setPalette(pal);
}

void HighlightDialog::updatePreview() {
    render::ObjectStyle look = canvas::styleOf(m_object);
    if (m_current >= 0 && m_current < static_cast<int>(m_list.size())) {
        const report::Highlight& h = m_list[static_cast<size_t>(m_current)];
        render::LookStyle::apply(look, h.look, {h.applyFont, h.applyFill, h.applyFrame},
                                 canvas::reportUsesArgb(m_object));
        if (!h.visible) {
            m_preview->setPixmap({});
            m_preview->setText(tr("(hidden)"));
            return;
        }
    }
    QPixmap pixmap(260, 60);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    const QRectF box(20, 10, 220, 40);
    if (look.fill.isValid()) p.fillRect(box, look.fill);
    QPen pen(look.frame.color, look.frame.width);
    p.setPen(pen);
    if (look.frame.left) p.drawLine(box.topLeft(), box.bottomLeft());
    if (look.frame.right) p.drawLine(box.topRight(), box.bottomRight());
    if (look.frame.top) p.drawLine(box.topLeft(), box.topRight());
    if (look.frame.bottom) p.drawLine(box.bottomLeft(), box.bottomRight());
    p.setFont(look.font);
    p.setPen(look.fontColor);
    p.drawText(box.adjusted(look.gapX, look.gapY, -look.gapX, -look.gapY), Qt::AlignCenter, tr("-1,234.50"));
    p.end();
    m_preview->setPixmap(pixmap);
}

bool HighlightDialog::edit(TfrxComponent* object, QWidget* parent,
                           const MemoEditorDialog::FieldProvider& fields) {
    HighlightDialog dialog(object, parent);
    dialog.editCondition = [&dialog, object, &fields](QString& condition) {
        MemoEditorDialog editor(&dialog);
        editor.setTargetName(object->Name());
        editor.setFieldProvider(fields);
        editor.setReportObject(object);
        editor.setText(u'[' + condition + u']');
        if (editor.exec() != QDialog::Accepted) return false;
        QString text = editor.text().trimmed();
        // One bracketed expression is the condition; anything else is taken as typed.
        if (text.startsWith(u'[') && text.endsWith(u']') && text.count(u'[') == 1)
            text = text.mid(1, text.size() - 2);
        condition = text;
        return true;
    };
    return dialog.exec() == QDialog::Accepted && dialog.apply();
}

bool HighlightDialog::apply() {
    storeCurrent();
    if (report::Highlight::readAll(m_object) == m_list) return false;
    report::Highlight::writeAll(m_object, m_list);
    return true;
}
