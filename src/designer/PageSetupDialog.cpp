/*
 * Edits a report page's paper, orientation, margins and columns in a modal dialog. Its length
 * boxes show the ruler unit, and a pixel ruler is shown as millimetres. Every control stores its
 * starting value as a dynamic property, and apply compares against it so that only values the user
 * changed are written back, with lengths returned as millimetres rounded to five decimals. The
 * paper list, the width and height boxes and the orientation buttons keep each other consistent
 * through paperChosen, sizeEdited and orientationChosen, and m_updating stops changes made in code
 * from re-picking the paper. Every edit redraws a scaled preview of the sheet.
 */
#include "designer/PageSetupDialog.h"

#include "designer/canvas/CanvasUnits.h"
#include "designer/canvas/PaperSizes.h"
#include "report/AttributeNames.h"
#include "report/PageFormat.h"
#include "report/ReportComponent.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

using namespace canvas;

namespace {

// Name of the dynamic property that holds each control's starting value.
constexpr char kInitial[] = "orlindeInitial";

// Compares with a tolerance, so tiny floating-point differences between the stored and current
// values do not count as an edit.
bool changed(const QObject* box, double now) {
    return std::abs(box->property(kInitial).toDouble() - now) > 1e-9;
}

// Millimetres as files hold them: no more than five decimals.
double fileMm(double mm) {
    // For example, 12.345678 becomes 12.34568 and 210.0000004 becomes 210.0.
    return std::round(mm * 1e5) / 1e5;
}

} // namespace

PageSetupDialog::PageSetupDialog(TfrxComponent* page, MeasureUnit unit, QWidget* parent)
    : QDialog(parent), m_page(page), m_unit(unit == MeasureUnit::Pixels ? MeasureUnit::Millimetres : unit) {
    setWindowTitle(tr("Page Setup"));
    setObjectName(QStringLiteral("PageSetupDialog"));

    // Paper.
    m_paper = new QComboBox(this);
    for (const PaperSize& p : paperSizes())
        m_paper->addItem(QStringLiteral("%1 (%2 × %3 mm)")
                             .arg(p.name)
                             .arg(p.millimetres.width())
                             .arg(p.millimetres.height()),
                         p.code);
    // Custom size is listed last, with kCustomPaper as its data.
    m_paper->addItem(tr("Custom size"), kCustomPaper);
    const report::PageFormat format = report::PageFormat::of(page);
    const bool landscapeNow = format.landscape();
    m_width = lengthBox(format.paperWidth);
    m_height = lengthBox(format.paperHeight);
    int code = format.paperCode;
    // A stored code that names no known paper is replaced by one matched from the stored width and
    // height.
    if (!paperSize(code)) code = paperCodeFor(format.paperWidth, format.paperHeight);
    // If no item carries the code, findData gives -1 and std::max selects the first item instead.
    m_paper->setCurrentIndex(std::max(0, m_paper->findData(code)));
    // The starting value is the data of the item actually shown, so a code remapped above counts
    // as unchanged until the user picks another paper.
    m_paper->setProperty(kInitial, m_paper->currentData());

    auto* portrait = new QRadioButton(tr("&Portrait"), this);
    auto* landscapeButton = new QRadioButton(tr("&Landscape"), this);
    m_orientation = new QButtonGroup(this);
    m_orientation->addButton(portrait, 0);
    m_orientation->addButton(landscapeButton, 1);
    (landscapeNow ? landscapeButton : portrait)->setChecked(true);
    m_orientation->setProperty(kInitial, landscapeNow);

    auto* paperBox = new QGroupBox(tr("Paper"), this);
    auto* paperForm = new QFormLayout(paperBox);
    paperForm->addRow(tr("&Size:"), m_paper);
    paperForm->addRow(tr("&Width:"), m_width);
    paperForm->addRow(tr("&Height:"), m_height);
    auto* orientationRow = new QHBoxLayout;
    orientationRow->addWidget(portrait);
    orientationRow->addWidget(landscapeButton);
    orientationRow->addStretch(1);
    paperForm->addRow(tr("Orientation:"), orientationRow);

    // Margins.
    m_left = lengthBox(format.leftMargin);
    m_right = lengthBox(format.rightMargin);
    m_top = lengthBox(format.topMargin);
    m_bottom = lengthBox(format.bottomMargin);
    auto* marginsBox = new QGroupBox(tr("Margins"), this);
    auto* margins = new QGridLayout(marginsBox);
    margins->addWidget(new QLabel(tr("Le&ft:"), this), 0, 0);
    margins->addWidget(m_left, 0, 1);
    margins->addWidget(new QLabel(tr("&Right:"), this), 0, 2);
    margins->addWidget(m_right, 0, 3);
    margins->addWidget(new QLabel(tr("&Top:"), this), 1, 0);
    margins->addWidget(m_top, 1, 1);
    margins->addWidget(new QLabel(tr("&Bottom:"), this), 1, 2);
    margins->addWidget(m_bottom, 1, 3);
    // Pairs each label with the widget added right after it. This relies on the grid holding each
    // label and its box one after the other, in the order they were added.
    for (int i = 0; i < margins->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(margins->itemAt(i)->widget()))
            label->setBuddy(margins->itemAt(i + 1)->widget());

    // Columns.
    m_columns = new QSpinBox(this);
    // A count of 0 is shown as One. The column width box is enabled only for counts above 1.
    m_columns->setRange(0, 20);
    m_columns->setSpecialValueText(tr("One"));
    m_columns->setValue(page->PropInt(report::attr::Columns, 0));
    m_columns->setProperty(kInitial, m_columns->value());
    // Column width is read from the page, defaulting to 0. The preview treats 0 as dividing the
    // printable width evenly.
    m_columnWidth = lengthBox(page->PropDouble(report::attr::ColumnWidth, 0));
    auto* columnsBox = new QGroupBox(tr("Columns"), this);
    auto* columnsForm = new QFormLayout(columnsBox);
    columnsForm->addRow(tr("&Count:"), m_columns);
    columnsForm->addRow(tr("Column w&idth:"), m_columnWidth);

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("PagePreview"));
    m_preview->setFixedSize(170, 170);
    m_preview->setAlignment(Qt::AlignCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(paperBox);
    left->addWidget(marginsBox);
    left->addWidget(columnsBox);
    auto* right = new QVBoxLayout;
    right->addWidget(m_preview);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);

    // activated fires only when the user picks an item, not on the setCurrentIndex calls in
    // sizeEdited, so choosing a paper never loops back here.
    connect(m_paper, &QComboBox::activated, this, &PageSetupDialog::paperChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::sizeEdited);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::sizeEdited);
    // idToggled fires both for the button turned off and for the one turned on; only the one
    // turned on is passed on.
    connect(m_orientation, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) orientationChosen(id == 1);
    });
    for (QDoubleSpinBox* box : {m_left, m_right, m_top, m_bottom, m_columnWidth})
        connect(box, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::updatePreview);
    connect(m_columns, &QSpinBox::valueChanged, this, &PageSetupDialog::updatePreview);
    // Set once here because the connection below reacts only to later changes.
    m_columnWidth->setEnabled(m_columns->value() > 1);
    connect(m_columns, &QSpinBox::valueChanged, this, [this](int n) { m_columnWidth->setEnabled(n > 1); });
    // Draws the first preview before the dialog is shown.
    updatePreview();
}

QDoubleSpinBox* PageSetupDialog::lengthBox(double mm) {
    auto* box = new QDoubleSpinBox(this);
    box->setDecimals(unitDecimals(m_unit));
    // Allows up to 5000 mm, expressed in the current unit.
    box->setRange(0, 5000 * mmToPx(1) / pixelsPerUnit(m_unit));
    box->setSuffix(u' ' + unitSuffix(m_unit));
    // Converts millimetres to the unit by way of pixels: millimetres times pixels per millimetre,
    // divided by pixels per unit.
    box->setValue(mm * mmToPx(1) / pixelsPerUnit(m_unit));
    // What the box shows now (rounded to its decimals) is "unchanged".
    box->setProperty(kInitial, box->value());
    return box;
}

double PageSetupDialog::toMm(const QDoubleSpinBox* box) const {
    // Reverses lengthBox's conversion and rounds to file precision, so apply and the preview both
    // use the value a file would hold.
    return fileMm(box->value() * pixelsPerUnit(m_unit) / mmToPx(1));
}

QDoubleSpinBox* PageSetupDialog::marginBox(Qt::Edge edge) const {
    switch (edge) {
    case Qt::LeftEdge:
        return m_left;
    case Qt::RightEdge:
        return m_right;
    case Qt::TopEdge:
        return m_top;
    case Qt::BottomEdge:
        return m_bottom;
    }
    // Reached only for a value outside the four edges.
    return m_left;
}

void PageSetupDialog::setLandscape(bool on) {
    m_orientation->button(on ? 1 : 0)->setChecked(true);
}

bool PageSetupDialog::landscape() const {
    return m_orientation->checkedId() == 1;
}

void PageSetupDialog::paperChosen(int index) {
    // Custom size gives no paper, so the width and height stay as typed.
    const PaperSize* paper = paperSize(m_paper->itemData(index).toInt());
    if (!paper) return;
    // Guards the two setValue calls so that sizeEdited does not re-pick the paper from a
    // half-updated pair, such as a new paper's width next to the old paper's height.
    m_updating = true;
    // In landscape, the paper's width and height are swapped before they are shown.
    const QSizeF mm = landscape() ? paper->millimetres.transposed() : paper->millimetres;
    m_width->setValue(mm.width() * mmToPx(1) / pixelsPerUnit(m_unit));
    m_height->setValue(mm.height() * mmToPx(1) / pixelsPerUnit(m_unit));
    m_updating = false;
    updatePreview();
}

void PageSetupDialog::sizeEdited() {
    // Only a user edit re-matches the paper list to the new width and height; changes made by
    // paperChosen or orientationChosen keep the chosen entry.
    if (!m_updating) {
        const int code = paperCodeFor(toMm(m_width), toMm(m_height));
        m_paper->setCurrentIndex(std::max(0, m_paper->findData(code)));
    }
    updatePreview();
}

void PageSetupDialog::orientationChosen(bool on) {
    // Turning the page turns the paper.
    const double w = m_width->value(), h = m_height->value();
    // Swaps only when the sides disagree with the orientation. For example, landscape chosen at
    // 210 by 297 becomes 297 by 210, and a square page is left alone.
    if ((on && w < h) || (!on && w > h)) {
        // The swap runs under m_updating, so the paper entry stays as it was.
        m_updating = true;
        m_width->setValue(h);
        m_height->setValue(w);
        m_updating = false;
    }
    updatePreview();
}

void PageSetupDialog::updatePreview() {
    // Each side is clamped to at least 1 mm, so the scale below never divides by zero.
    const double w = std::max(1.0, toMm(m_width)), h = std::max(1.0, toMm(m_height));
    // Fits the longer side into 150 of the label's 170 pixels. For example, A4's 297 mm gives a
    // scale of about 0.505 and a sheet of about 106 by 150 pixels.
    const double scale = 150.0 / std::max(w, h);
    QPixmap pixmap(m_preview->size());
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sheet((pixmap.width() - w * scale) / 2, (pixmap.height() - h * scale) / 2, w * scale,
                       h * scale);
    // A translucent copy offset by 3 pixels draws a shadow behind the sheet.
    p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 40));
    p.fillRect(sheet, Qt::white);
    p.setPen(QColor(120, 120, 120));
    p.drawRect(sheet);
    // Margins are scaled like the sheet and inset it on each side.
    const QRectF printable = sheet.adjusted(toMm(m_left) * scale, toMm(m_top) * scale, -toMm(m_right) * scale,
                                            -toMm(m_bottom) * scale);
    QPen dashed(QColor(90, 130, 200), 1, Qt::DashLine);
    p.setPen(dashed);
    p.drawRect(printable);
    const int columns = m_columns->value();
    if (columns > 1) {
        // A set column width spaces the dividers by that width; 0 splits the printable width
        // evenly. For example, 3 columns across 150 pixels put dividers at 50 and 100.
        const double step =
            m_columnWidth->value() > 0 ? toMm(m_columnWidth) * scale : printable.width() / columns;
        for (int i = 1; i < columns; ++i) {
            const double x = printable.left() + i * step;
            // Dividers that would fall at or beyond the printable right edge are not drawn.
            if (x < printable.right())
                p.drawLine(QPointF(x, printable.top()), QPointF(x, printable.bottom()));
        }
    }
    p.end();
    m_preview->setPixmap(pixmap);
}

// Each value is written through PageFormat or SetProp only when it differs from its control's
// starting value, and any records whether anything was written.
bool PageSetupDialog::apply() {
    bool any = false;
    using Length = report::PageFormat::Length;
    auto setLength = [&](Length which, const QDoubleSpinBox* box) {
        // Compares the value as the box holds it, so a length rounded for display but never
        // touched by the user is not written.
        if (!changed(box, box->value())) return;
        report::PageFormat::setLength(m_page, which, toMm(box));
        any = true;
    };
    const int code = m_paper->currentData().toInt();
    // The paper code is written as a decimal string under the PaperSize attribute.
    if (code != m_paper->property(kInitial).toInt()) {
        m_page->SetProp(report::attr::PaperSize.toString(), QString::number(code));
        any = true;
    }
    setLength(Length::PaperWidth, m_width);
    setLength(Length::PaperHeight, m_height);
    if (landscape() != m_orientation->property(kInitial).toBool()) {
        report::PageFormat::setOrientation(m_page, landscape() ? report::Orientation::Landscape
                                                               : report::Orientation::Portrait);
        any = true;
    }
    setLength(Length::LeftMargin, m_left);
    setLength(Length::RightMargin, m_right);
    setLength(Length::TopMargin, m_top);
    setLength(Length::BottomMargin, m_bottom);
    // Columns are whole numbers, so they are compared exactly, without a tolerance.
    if (m_columns->value() != m_columns->property(kInitial).toInt()) {
        m_page->SetProp(report::attr::Columns.toString(), QString::number(m_columns->value()));
        any = true;
    }
    // Written whenever its value moved from the start, whatever the column count.
    setLength(Length::ColumnWidth, m_columnWidth);
    return any;
}
