/*
 * Turns a template dialog page into a Qt dialog with real widgets. The constructor sizes the
 * window from the page and passes every descendant to addControl. addControl makes one widget for
 * each known control class and places it at the control's position, summed over its ancestors
 * below the page. It files the widget under the lower-cased control name in m_widgets, with the
 * written name in m_names. value and setValue read and change widgets by that folded key and a
 * lower-case property name, branching on the widget's type. answers collects the main properties
 * of every widget, keyed by the written names.
 */
#include "DialogPageForm.h"
#include "report/AttributeNames.h"

#include "report/ReportComponent.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Milliseconds in one day, used to turn a fractional day number into a time offset.
constexpr double kDayMs = 86400000.0;

// Day numbers counted from 30 December 1899, stored with either decimal mark.
QDateTime fromSerial(const QString& stored) {
    bool ok = false;
    // A comma becomes a dot before parsing. Text that is still not a number gives an invalid
    // QDateTime, and the date edit then shows today. Example: "1,5" is 1.5 days after the base,
    // noon on 31 December 1899.
    const double serial = QString(stored).replace(u',', u'.').toDouble(&ok);
    if (!ok) return {};
    // The cast drops any fraction of a millisecond; negative numbers reach dates before the base
    // day.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(static_cast<qint64>(serial * kDayMs));
}

bool isButton(const QByteArray& cls) {
    // Both classes get the same push button with modal-result handling in addControl.
    return cls == "TfrxButtonControl" || cls == "TfrxBitBtnControl";
}

// The dialog's modal results: mrOk 1, mrCancel 2, and the rest count as one or the other.
bool confirms(int modalResult) {
    // Any other value, such as 1 or one not listed, counts as confirming the dialog.
    return modalResult != 2 && modalResult != 3; // mrCancel, mrAbort
}

} // namespace

// Only a reference to the page is kept, so the page and its descendants must outlive the form; the
// button lambdas also hold references to them.
DialogPageForm::DialogPageForm(const TfrxComponent& page, QWidget* parent) : QDialog(parent), m_page(page) {
    setObjectName(page.Name());
    const QString caption = page.Prop(report::attr::Caption);
    setWindowTitle(caption.isEmpty() ? page.Name() : caption);
    // Client size is preferred over the outer size, which is preferred over 300 x 200. The result
    // is then held to at least 120 x 60 and fixed, so the user cannot resize the window.
    const int width = page.PropInt(report::attr::ClientWidth, page.PropInt(report::attr::Width, 300));
    const int height = page.PropInt(report::attr::ClientHeight, page.PropInt(report::attr::Height, 200));
    setFixedSize(std::max(width, 120), std::max(height, 60));
    // Every descendant is visited, not only direct children, so controls inside group boxes and
    // panels get widgets too.
    page.ForEachDescendant([this](TfrxComponent* c) {
        addControl(*c);
        return true;
    });
}

void DialogPageForm::addControl(const TfrxComponent& c) {
    // Choice is by raw element name; a class not listed below makes no widget, so value and
    // setValue never find it.
    const QByteArray cls = c.RawElementName();
    QWidget* w = nullptr;
    if (cls == "TfrxLabelControl") {
        auto* label = new QLabel(c.Prop(report::attr::Caption), this);
        label->setWordWrap(c.PropBool(report::attr::WordWrap));
        w = label;
    } else if (cls == "TfrxEditControl") {
        auto* edit = new QLineEdit(c.Prop(report::attr::Text), this);
        const int maxLength = c.PropInt(report::attr::MaxLength);
        // A length of zero or less leaves the edit's default limit in place.
        if (maxLength > 0) edit->setMaxLength(maxLength);
        const QString password = c.Prop(report::attr::PasswordChar);
        // Any password character other than empty, "0" or "#0" hides the typed text; Qt's own mask
        // character is shown, not the stored one.
        if (!password.isEmpty() && password != u"0" && password != u"#0")
            edit->setEchoMode(QLineEdit::Password);
        w = edit;
    } else if (cls == "TfrxMemoControl") {
        auto* memo = new QPlainTextEdit(this);
        // The lines text is preferred, with the plain text property as the fallback.
        memo->setPlainText(c.Prop(report::attr::LinesText, c.Prop(report::attr::Text)));
        w = memo;
    } else if (cls == "TfrxComboBoxControl") {
        auto* combo = new QComboBox(this);
        // Only the drop-down-list style makes the box read-only; any other or missing style lets
        // the user type.
        combo->setEditable(c.Prop(report::attr::Style) != u"csDropDownList");
        QString items = c.Prop(report::attr::ItemsText);
        // Windows line ends are folded first so the split leaves no stray carriage returns.
        // Trailing blank lines, such as the one after a final line break, are dropped so they do
        // not become empty items.
        items.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QStringList lines = items.split(u'\n');
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        combo->addItems(lines);
        // An index past the list becomes -1 (no selection); a negative index also selects nothing.
        // Only an editable box with a negative stored index shows the stored text. Example: 3
        // items and index 5 give -1, but the text is not set because the stored index was not
        // negative.
        const int index = c.PropInt(report::attr::ItemIndex, -1);
        combo->setCurrentIndex(index < combo->count() ? index : -1);
        if (combo->isEditable() && index < 0) combo->setEditText(c.Prop(report::attr::Text));
        w = combo;
    } else if (cls == "TfrxCheckBoxControl") {
        auto* box = new QCheckBox(c.Prop(report::attr::Caption), this);
        box->setChecked(c.PropBool(report::attr::Checked));
        w = box;
    } else if (cls == "TfrxDateEditControl") {
        auto* date = new QDateEdit(this);
        date->setCalendarPopup(true);
        const QDateTime stored = fromSerial(c.Prop(report::attr::Date));
        date->setDate(stored.isValid() ? stored.date() : QDate::currentDate());
        w = date;
    } else if (isButton(cls)) {
        auto* button = new QPushButton(c.Prop(report::attr::Caption), this);
        const int modalResult = c.PropInt(report::attr::ModalResult);
        const bool hasHandler = !c.Prop(report::attr::OnClick).isEmpty();
        // Result 1 makes this the default button, pressed by Enter.
        button->setDefault(modalResult == 1);
        // The lambda holds a reference to the control. The signal goes out before done, so a
        // listener can still read or change the widgets while the dialog is open.
        connect(button, &QPushButton::clicked, this, [this, &c, modalResult, hasHandler] {
            // With a handler and result 0 the dialog stays open after the signal, and closing is
            // left to the handler.
            if (hasHandler) emit clicked(&c);
            // A button with neither a result nor a handler goes on, as its caption says.
            if (modalResult != 0 || !hasHandler)
                done(modalResult == 0 || confirms(modalResult) ? QDialog::Accepted : QDialog::Rejected);
        });
        w = button;
    } else if (cls == "TfrxGroupBoxControl" || cls == "TfrxPanelControl") {
        // Group boxes and panels become framed empty labels. They are lowered below their siblings
        // so the controls placed on them stay visible and clickable.
        auto* label = new QLabel(this);
        label->setFrameShape(QFrame::StyledPanel);
        w = label;
        w->lower();
    }
    if (!w) return;
    w->setObjectName(c.Name());
    // Controls of a group box sit inside it in the template: their place is relative to it.
    int left = c.PropInt(report::attr::Left), top = c.PropInt(report::attr::Top);
    // The offsets of each ancestor up to the page, but not the page itself, are added. Example: an
    // edit at 10,8 inside a group box at 100,50 lands at 110,58.
    for (const TfrxComponent* p = c.Parent(); p && p != &m_page; p = p->Parent()) {
        left += p->PropInt(report::attr::Left);
        top += p->PropInt(report::attr::Top);
    }
    // Missing sizes default to 80 x 21, and any size is held to at least 8 pixels.
    w->setGeometry(left, top, std::max(c.PropInt(report::attr::Width, 80), 8),
                   std::max(c.PropInt(report::attr::Height, 21), 8));
    w->setVisible(c.PropBool(report::attr::Visible, true));
    w->setEnabled(c.PropBool(report::attr::Enabled, true));
    const QString hint = c.Prop(report::attr::Hint);
    if (!hint.isEmpty()) w->setToolTip(hint);
    // Keys are lower-cased so lookups ignore case. A second control with the same name, in any
    // case, replaces the first in both maps.
    m_widgets.insert(c.Name().toLower(), w);
    m_names.insert(c.Name().toLower(), c.Name());
}

// visible and enabled work for every widget; other properties work only for the types that have
// them. An unknown key or property gives an invalid QVariant.
QVariant DialogPageForm::value(const QString& key, const QString& property) const {
    QWidget* w = m_widgets.value(key);
    if (!w) return {};
    // Not hidden is used rather than isVisible, so a control reads as visible even before the
    // dialog is shown.
    if (property == u"visible") return !w->isHidden();
    if (property == u"enabled") return w->isEnabled();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (property == u"text") return e->text();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        if (property == u"text") return m->toPlainText();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (property == u"text") return c->currentText();
        if (property == u"itemindex") return qlonglong(c->currentIndex());
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
        if (property == u"checked") return b->isChecked();
        if (property == u"caption") return b->text();
    } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        // The date comes back as a date-time at the start of that day.
        if (property == u"date") return d->date().startOfDay();
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        if (property == u"caption" || property == u"text") return l->text();
    } else if (auto* p = qobject_cast<QPushButton*>(w)) {
        if (property == u"caption") return p->text();
    }
    return {};
}

// Returns true when the property applies to the widget's type, even if the value is not used, as
// with an invalid date. Returns false for an unknown key or a property the widget lacks.
bool DialogPageForm::setValue(const QString& key, const QString& property, const QVariant& v) {
    QWidget* w = m_widgets.value(key);
    if (!w) return false;
    if (property == u"visible") {
        w->setVisible(v.toBool());
        return true;
    }
    if (property == u"enabled") {
        w->setEnabled(v.toBool());
        return true;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // The comma operator runs the setter and then yields true.
        if (property == u"text") return e->setText(v.toString()), true;
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        if (property == u"text") return m->setPlainText(v.toString()), true;
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (property == u"itemindex") return c->setCurrentIndex(v.toInt()), true;
        // Text that matches an item selects it. Otherwise only an editable box shows the text; a
        // read-only box keeps its choice, yet true is still returned.
        if (property == u"text") {
            const int index = c->findText(v.toString());
            if (index >= 0)
                c->setCurrentIndex(index);
            else if (c->isEditable())
                c->setEditText(v.toString());
            return true;
        }
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
        if (property == u"checked") return b->setChecked(v.toBool()), true;
        if (property == u"caption") return b->setText(v.toString()), true;
    } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        if (property == u"date") {
            // A date, or anything that converts to a date-time, is accepted; a value that gives no
            // valid date leaves the edit unchanged.
            const QDate date = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
            if (date.isValid()) d->setDate(date);
            return true;
        }
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        if (property == u"caption" || property == u"text") return l->setText(v.toString()), true;
    } else if (auto* p = qobject_cast<QPushButton*>(w)) {
        if (property == u"caption") return p->setText(v.toString()), true;
    }
    return false;
}

// For each widget, every property among text, checked, date and itemindex that value answers is
// stored as Name.property. The first one found is also stored under the bare name. Example: a
// combo box gives ComboBox1 and ComboBox1.text from its text, then ComboBox1.itemindex. Property
// suffixes are lower case.
QVariantMap DialogPageForm::answers() const {
    QVariantMap out;
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        const QString name = m_names.value(it.key());
        for (const char* property : {"text", "checked", "date", "itemindex"}) {
            const QVariant v = value(it.key(), QString::fromLatin1(property));
            if (!v.isValid()) continue;
            // The control's name alone stands for its main value, as --set gives it.
            if (!out.contains(name)) out.insert(name, v);
            out.insert(name + u'.' + QString::fromLatin1(property), v);
        }
    }
    return out;
}
