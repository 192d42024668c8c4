/*
 * Shows and edits a report colour in its stored text form. The constructor's menu offers no
 * colour, eight fixed colours and a colour dialog, and each of them goes through choose, which
 * stores the text, repaints the swatch and emits valueChosen. setValue also stores and repaints
 * but emits nothing, so callers can show an object's current colour without it counting as an
 * edit.
 */
#include "ColorButton.h"

#include "render/QtColor.h"

#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

ColorButton::ColorButton(QWidget* parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    auto* menu = new QMenu(this);
    menu->addAction(tr("No colour"), this, [this] { choose(QString::number(report::Color::None)); });
    menu->addSeparator();
    const QList<QPair<QString, QColor>> common = {
        {tr("Black"), Qt::black},
        {tr("White"), Qt::white},
        {tr("Grey"), QColor(128, 128, 128)},
        {tr("Light grey"), QColor(192, 192, 192)},
        {tr("Red"), Qt::red},
        {tr("Green"), QColor(0, 128, 0)},
        {tr("Blue"), Qt::blue},
        {tr("Yellow"), Qt::yellow},
    };
    for (const auto& [name, color] : common) {
        QPixmap swatch(12, 12);
        swatch.fill(color);
        // A named copy is captured so that each action keeps its own colour after the loop has
        // moved on.
        const QColor c = color;
        menu->addAction(QIcon(swatch), name, this, [this, c] { choose(render::fromQColor(c).toText()); });
    }
    menu->addSeparator();
    menu->addAction(tr("Other…"), this, [this] {
        // The dialog opens on the current colour, or on white when there is none to show.
        const QColor start = render::toQColor(m_value, m_argb, Qt::white);
        const QColor c = QColorDialog::getColor(start.isValid() ? start : QColor(Qt::white), this);
        if (c.isValid()) choose(render::fromQColor(c).toText());
    });
    setMenu(menu);
}

void ColorButton::setValue(const QString& stored, bool argb) {
    m_value = stored;
    m_argb = argb;
    updateSwatch();
}

void ColorButton::choose(const QString& stored) {
    // Every value the menu offers is already in the stored form, so the ARGB reading that setValue
    // may have set is turned off.
    m_argb = false;
    m_value = stored;
    updateSwatch();
    emit valueChosen(stored);
}

void ColorButton::updateSwatch() {
    const QColor c = render::toQColor(m_value, m_argb);
    QPixmap swatch(14, 14);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    p.setPen(Qt::gray);
    if (c.isValid()) p.setBrush(c);
    p.drawRect(0, 0, 13, 13);
    // An invalid colour, such as no colour, is drawn as an empty square crossed by a diagonal.
    if (!c.isValid()) p.drawLine(0, 13, 13, 0);
    p.end();
    setIcon(QIcon(swatch));
    setText(c.isValid() ? c.name().toUpper() : tr("None"));
}
