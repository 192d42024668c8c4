/*
 * Builds a dialog for a memo's display format: a kind, a preset or typed format string, and a
 * sample value shown through render::DisplayFormat as a live preview. Several kinds in formatKinds
 * share a stored kind, so the row for an existing memo is guessed from its format string.
 * fillPresets refills the presets and the sample whenever the kind changes. updatePreview
 * reformats the sample whenever the format or the sample text changes. apply() writes the kind and
 * the string through the memo's property catalog.
 */
#include "DisplayFormatDialog.h"

#include "designer/canvas/PropertyCatalog.h"
#include "render/DisplayFormat.h"
#include "report/Report.h"
#include "report/ValueFormat.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace tools {

namespace {

// caption goes in the kind list, stored is written to the memo, and sample is the text sampleOf
// parses for the preview.
struct Kind {
    const char* caption;
    const char* stored;
    const char* sample;
    // Presets: the format string and what it is for.
    QList<QPair<const char*, const char*>> presets;
};

// Row order matters: the constructor picks rows by number (1 Number, 2 Currency, 3 Date, 4 Time, 5
// Boolean, 6 Percent), and kindValue indexes this list by row.
const QList<Kind>& formatKinds() {
    static const QList<Kind> list = {
        {"Text", "fkText", "Orlinde", {{"", "As it is"}}},
        {"Number",
         "fkNumeric",
         "1234.5",
         {{"%2.2n", "1,234.50: two decimals, thousands grouped"},
          {"%2.2f", "1234.50: two decimals"},
          {"%g", "1234.5: as short as it reads"},
          {"%d", "1235: whole number"},
          {"#,##0.00", "1,234.50: picture"}}},
        {"Currency",
         "fkNumeric",
         "1234.5",
         {{"%2.2m", "with the currency sign"}, {"#,##0.00 €", "1,234.50 €"}, {"$#,##0.00", "$1,234.50"}}},
        {"Date",
         "fkDateTime",
         "2024-05-31",
         {{"dd.mm.yyyy", "31.05.2024"},
          {"d mmmm yyyy", "31 May 2024"},
          {"yyyy-mm-dd", "2024-05-31"},
          {"mm/dd/yyyy", "05/31/2024"}}},
        {"Time", "fkDateTime", "2024-05-31T14:05:09", {{"hh:nn", "14:05"}, {"hh:nn:ss", "14:05:09"}}},
        {"Boolean",
         "fkBoolean",
         "true",
         {{"No,Yes", "No or Yes"}, {"False,True", "False or True"}, {"0,1", "0 or 1"}}},
        // The value is taken as per cent already: 12.5 shows as 12.5%.
        {"Percent", "fkNumeric", "12.5", {{"%2.1f%%", "12.5%"}, {"%2.0f%%", "13%"}, {"%2.2f %%", "12.50 %"}}},
    };
    return list;
}

// Turns the sample text into a value of the stored kind. Unparsable numbers and dates fall back to
// the text itself, so the formatter gets a string.
QVariant sampleOf(const QString& text, const QString& stored) {
    if (stored == u"fkNumeric") {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        return ok ? QVariant(d) : QVariant(text);
    }
    if (stored == u"fkDateTime") {
        // A full ISO date and time is tried first, then a date alone, taken at midnight.
        const QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (dt.isValid()) return dt;
        const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
        return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(text);
    }
    // Only "true", in any case, gives true; any other text gives false.
    if (stored == u"fkBoolean") return QVariant(text.trimmed().compare(u"true", Qt::CaseInsensitive) == 0);
    return text;
}

} // namespace

DisplayFormatDialog::DisplayFormatDialog(const TfrxComponent* memo, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DisplayFormatDialog"));
    setWindowTitle(tr("Display Format - %1").arg(memo->Name()));
    m_kinds = new QListWidget(this);
    m_kinds->setObjectName(QStringLiteral("FormatKinds"));
    for (const Kind& k : formatKinds())
        m_kinds->addItem(tr(k.caption));
    m_kinds->setMaximumWidth(130);
    m_presets = new QListWidget(this);
    m_presets->setObjectName(QStringLiteral("FormatPresets"));
    m_format = new QLineEdit(this);
    m_format->setObjectName(QStringLiteral("FormatString"));
    m_sample = new QLineEdit(this);
    m_sample->setObjectName(QStringLiteral("SampleValue"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("FormatPreview"));
    QFont big = m_preview->font();
    // The preview is drawn 1.3 times the label's normal size.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_preview->setFont(big);

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_kinds);
    lists->addWidget(m_presets, 1);
    auto* rows = new QFormLayout;
    rows->addRow(tr("&Format string:"), m_format);
    rows->addRow(tr("&Sample value:"), m_sample);
    rows->addRow(tr("Shows as:"), m_preview);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(rows);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The object's own format picks the kind it belongs to.
    const render::DisplayFormat current = render::DisplayFormat::of(memo);
    // Example: "%2.1f%%" ends in "%%" and gives Percent, and "%2.2m" has '%' and ends in 'm' and
    // gives Currency. A date/time format with "yy", or an empty one, gives Date; "hh:nn" gives
    // Time. Any other kind stays at Text (row 0).
    int kind = 0;
    switch (current.kind) {
    case render::DisplayFormat::Kind::Numeric:
        kind = current.formatStr.endsWith(QStringLiteral("%%"))                       ? 6
               : current.formatStr.contains(u'%') && current.formatStr.endsWith(u'm') ? 2
                                                                                      : 1;
        break;
    case render::DisplayFormat::Kind::DateTime:
        kind = current.formatStr.contains(QStringLiteral("yy")) || current.formatStr.isEmpty() ? 3 : 4;
        break;
    case render::DisplayFormat::Kind::Boolean:
        kind = 5;
        break;
    default:
        break;
    }
    // The row is set before the signals are connected, so no preset overwrites the memo's own
    // string, which is set after fillPresets.
    m_kinds->setCurrentRow(kind);
    fillPresets();
    m_format->setText(current.formatStr);
    updatePreview();

    // A new kind selects its first preset; that row change writes the preset's format into the
    // line edit, which updates the preview.
    connect(m_kinds, &QListWidget::currentRowChanged, this, [this] {
        fillPresets();
        m_presets->setCurrentRow(0);
    });
    connect(m_presets, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1, after the list is cleared, leaves the format string untouched.
        if (row >= 0) m_format->setText(m_presets->item(row)->data(Qt::UserRole).toString());
    });
    connect(m_format, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    connect(m_sample, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    resize(560, 420);
}

void DisplayFormatDialog::fillPresets() {
    // Blocks signals so that clearing the list does not reach the format line edit.
    const QSignalBlocker block(m_presets);
    m_presets->clear();
    // max(0, …) turns "no current row" (-1) into the Text kind.
    const int row = std::max(0, m_kinds->currentRow());
    const Kind& k = formatKinds().at(row);
    for (const auto& [format, what] : k.presets) {
        // The item shows the format and its description; the raw format is kept under Qt::UserRole
        // for the row-change handler.
        auto* item = new QListWidgetItem(QStringLiteral("%1    %2").arg(QString::fromUtf8(format), tr(what)),
                                         m_presets);
        item->setData(Qt::UserRole, QString::fromUtf8(format));
    }
    // The sample is set with signals blocked, so it does not trigger a preview of its own here.
    const QSignalBlocker blockSample(m_sample);
    m_sample->setText(QString::fromLatin1(k.sample));
}

QString DisplayFormatDialog::kindValue() const {
    return QString::fromLatin1(formatKinds().at(std::max(0, m_kinds->currentRow())).stored);
}

QString DisplayFormatDialog::formatValue() const {
    return m_format->text();
}

QString DisplayFormatDialog::previewText() const {
    return m_preview->text();
}

void DisplayFormatDialog::updatePreview() {
    render::DisplayFormat f;
    const QString stored = kindValue();
    f.kind = report::ValueFormat::kindFrom(stored);
    f.formatStr = m_format->text();
    QString error;
    // A fresh DisplayFormat from the current kind and string formats the sample with default
    // FormatSettings. When it fails, the error is shown instead.
    const std::optional<QString> shown =
        f.format(sampleOf(m_sample->text(), stored), render::FormatSettings{}, &error);
    m_preview->setText(shown ? *shown : tr("The format does not read: %1").arg(error));
}

bool DisplayFormatDialog::apply(TfrxComponent* memo) const {
    bool changed = false;
    // The kind is written before the string, each through the memo's property row with the same
    // attribute. An attribute not listed for the memo is skipped, and the result is true if either
    // write reported a change.
    for (const auto& [attribute, value] : {std::pair{canvas::rows::DisplayFormatKind, kindValue()},
                                           std::pair{canvas::rows::DisplayFormatString, formatValue()}}) {
        for (const canvas::PropertyInfo& info : canvas::propertiesOf(memo))
            if (info.attribute == attribute) {
                changed |= canvas::setPropertyValue(memo, info, value);
                break;
            }
    }
    return changed;
}

} // namespace tools
