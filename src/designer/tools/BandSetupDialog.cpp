/*
 * Builds the dialog shown when a data band or group header is inserted. A group gets an editable
 * combo of Table."Field" entries and a button for the expression editor. A data band gets a combo
 * of data sets with "(none)" first. Both get check boxes for their kind's flags, set from the
 * band's current BandOptions. apply() binds the data set for data bands only and writes a
 * non-empty trimmed condition for groups only. It then copies the boxes into the options and
 * writes them back to the band.
 */
#include "BandSetupDialog.h"

#include "designer/canvas/EditOperations.h"
#include "designer/canvas/ObjectCatalog.h"
#include "report/Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <span>

namespace tools {

namespace {

using report::BandOptions;

// Each entry pairs a pointer to a BandOptions member with its caption, so one loop builds the
// boxes and apply() writes them through options.*flag.
struct Flag {
    BandOptions::Flag flag;
    const char* caption;
};

// The flags a data band and a group header are usually set up with.
constexpr Flag kDataFlags[] = {
    {&BandOptions::startNewPage, "Start a new page for each record"},
    {&BandOptions::keepTogether, "Keep the record with its detail rows"},
    {&BandOptions::printChildIfInvisible, "Print the child band when this one is hidden"}};
// A group has the data band's three flags with its own captions, plus reprintOnNewPage.
constexpr Flag kGroupFlags[] = {
    {&BandOptions::startNewPage, "Start a new page for each group"},
    {&BandOptions::keepTogether, "Keep each group together on one page"},
    {&BandOptions::reprintOnNewPage, "Reprint the group header on a new page"},
    {&BandOptions::printChildIfInvisible, "Print the child band when this one is hidden"}};

} // namespace

// False for null; true only for data band classes and TfrxGroupHeader.
bool BandSetupDialog::asksFor(const TfrxComponent* band) {
    return band &&
           (canvas::isDataBandClass(band->RawElementName()) || band->RawElementName() == "TfrxGroupHeader");
}

BandSetupDialog::BandSetupDialog(TfrxComponent* band, const Tables& tables, QWidget* parent)
    : QDialog(parent), m_band(band), m_group(band->RawElementName() == "TfrxGroupHeader") {
    setObjectName(QStringLiteral("BandSetupDialog"));
    setWindowTitle(m_group ? tr("New Group") : tr("New Data Band"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("BandSource"));
    m_source->setMinimumContentsLength(28);
    if (m_group) {
        // Any expression may be typed; the fields are offered as Table."Field".
        m_source->setEditable(true);
        m_source->setInsertPolicy(QComboBox::NoInsert);
        // Every field of every table is offered. The typed text still wins, since NoInsert keeps
        // it out of the list.
        for (const auto& [table, fields] : tables)
            for (const QString& field : fields)
                m_source->addItem(QStringLiteral("%1.\"%2\"").arg(table, field));
        // The band's current condition is shown as typed text, even when it is not among the
        // offered fields.
        m_source->setEditText(BandOptions::of(band).condition);
        m_expressionButton = new QToolButton(this);
        m_expressionButton->setObjectName(QStringLiteral("EditCondition"));
        m_expressionButton->setText(QStringLiteral("…"));
        m_expressionButton->setToolTip(tr("Edit the condition in the expression editor"));
        connect(m_expressionButton, &QToolButton::clicked, this, [this] {
            QString condition = m_source->currentText();
            // Without an editExpression the button does nothing. The condition is replaced only
            // when the editor returns true.
            if (editExpression && editExpression(condition)) m_source->setEditText(condition);
        });
        auto* row = new QHBoxLayout;
        row->addWidget(m_source, 1);
        row->addWidget(m_expressionButton);
        auto* label = new QLabel(tr("&Group by:"), this);
        label->setBuddy(m_source);
        form->addRow(label, row);
        auto* hint = new QLabel(tr("The rows must come sorted by this condition, or a group breaks at "
                                   "every change. Data Connection's \"Sort rows by the report's groups\" "
                                   "sorts them when the condition is a field of the band's table."),
                                this);
        hint->setWordWrap(true);
        form->addRow(hint);
    } else {
        // "(none)" carries an empty string as its data, which apply() passes to bindDataSet.
        m_source->addItem(tr("(none)"), QString());
        for (const auto& [table, fields] : tables)
            m_source->addItem(table, table);
        // An unbound band starts on the first data set: the usual choice.
        const int current = band->DataSetName().isEmpty() ? -1 : m_source->findData(band->DataSetName());
        // Example: a band bound to Orders, with Orders not listed, gets -1 from findData and
        // selects row 1, the first table. With no tables it selects "(none)".
        m_source->setCurrentIndex(current >= 0 ? current : (m_source->count() > 1 ? 1 : 0));
        form->addRow(tr("&Data set:"), m_source);
    }
    layout->addLayout(form);
    const BandOptions options = BandOptions::of(band);
    for (const Flag& f : m_group ? std::span<const Flag>(kGroupFlags) : std::span<const Flag>(kDataFlags)) {
        auto* box = new QCheckBox(tr(f.caption), this);
        // Each box's object name is its flag's attribute, which is what flag() searches by.
        box->setObjectName(BandOptions::attributeOf(f.flag));
        box->setChecked(options.*f.flag);
        layout->addWidget(box);
        m_flags.append({f.flag, box});
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// A linear search by attribute. It is null for a flag not shown for this kind, such as
// reprintOnNewPage on a data band.
QCheckBox* BandSetupDialog::flag(const QString& attribute) const {
    for (const auto& [member, box] : m_flags)
        if (BandOptions::attributeOf(member) == attribute) return box;
    return nullptr;
}

void BandSetupDialog::apply() {
    // The data set is bound before the options are read back, so they are read from the band after
    // binding.
    if (!m_group) canvas::edit::bindDataSet(m_band, m_source->currentData().toString());
    // Only what changes is written: a new band's file stays as short as the designer makes it.
    BandOptions options = BandOptions::of(m_band);
    // Blank or spaces-only text keeps the band's old condition.
    if (m_group && !m_source->currentText().trimmed().isEmpty())
        options.condition = m_source->currentText().trimmed();
    for (const auto& [member, box] : m_flags)
        options.*member = box->isChecked();
    options.writeTo(m_band);
}

} // namespace tools
