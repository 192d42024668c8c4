/*
 * Builds the Objects toolbar from the canvas's palette catalogue. Each catalogue entry becomes a
 * QAction that emits insertRequested with its element class, and the select tool emits it with an
 * empty string. Band entries go into one drop-down button, dialog controls into another, and every
 * other entry sits directly on the toolbar. Icons are chosen by a kind word that IconKind derives
 * from the entry's flags and its class.
 */
#include "designer/ObjectPalette.h"

#include "designer/PaletteIcons.h"
#include "designer/canvas/ObjectCatalog.h"

#include <QMenu>
#include <QToolButton>

namespace {
// Bands are split by whether the class is a data band, and all dialog controls share one icon. Any
// class missing from the table falls back to "other".
QString IconKind(const QByteArray& ElementClass, const canvas::PaletteEntry& Entry) {
    if (Entry.band)
        return canvas::isDataBandClass(ElementClass) ? QStringLiteral("databand") : QStringLiteral("band");
    if (Entry.dialogControl) return QStringLiteral("control");
    static const QHash<QByteArray, QString> kinds{
        {"TfrxMemoView", "text"},       {"TfrxSysMemoView", "text"},      {"TfrxLineView", "line"},
        {"TfrxShapeView", "shape"},     {"TfrxPictureView", "picture"},   {"TfrxChartView", "chart"},
        {"TfrxBarCodeView", "barcode"}, {"TfrxOLEView", "ole"},           {"TfrxRichView", "rich"},
        {"TfrxDBCrossView", "cross"},   {"TfrxCheckBoxView", "checkbox"}, {"TfrxGradientView", "gradient"},
        {"TfrxSubreport", "subreport"},
    };
    return kinds.value(ElementClass, QStringLiteral("other"));
}
} // namespace

designer::ObjectPalette::ObjectPalette(QWidget* Parent) : QToolBar(tr("Objects"), Parent) {
    setObjectName(QStringLiteral("PaletteToolBar"));
    setIconSize(QSize(24, 24));

    QAction* select = addAction(PaletteIcon(QStringLiteral("select")), tr("Select"));
    select->setObjectName(QStringLiteral("palSelect"));
    select->setToolTip(tr("Select and move objects"));
    // The empty class tells listeners to go back to selecting instead of inserting.
    connect(select, &QAction::triggered, this, [this] { emit insertRequested(QString()); });
    addSeparator();

    // Each drop-down opens its menu on any click. The menu is a child of the button, so it is
    // deleted with it.
    auto dropDown = [this](const QString& Caption, const QString& Icon) {
        auto* button = new QToolButton(this);
        button->setIcon(PaletteIcon(Icon));
        button->setToolTip(Caption);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(new QMenu(Caption, button));
        return button;
    };
    QToolButton* bands = dropDown(tr("Insert a band"), QStringLiteral("databand"));
    QToolButton* controls = dropDown(tr("Insert a dialog control"), QStringLiteral("control"));
    // The bands button goes before the plain objects and the controls button after them, giving
    // the order select, bands, objects, controls.
    addWidget(bands);
    addSeparator();
    for (const canvas::PaletteEntry& entry : canvas::paletteEntries()) {
        if (entry.band)
            bands->menu()->addAction(addEntry(bands, entry.elementClass, entry.caption));
        else if (entry.dialogControl)
            controls->menu()->addAction(addEntry(controls, entry.elementClass, entry.caption));
        else
            addAction(addEntry(this, entry.elementClass, entry.caption));
    }
    addSeparator();
    addWidget(controls);
}

QAction* designer::ObjectPalette::addEntry(QWidget* Owner, const QByteArray& ElementClass,
                                           const QString& Caption) {
    // The entry is looked up again by class and dereferenced without a check, so ElementClass must
    // be one that paletteEntries lists.
    const canvas::PaletteEntry* entry = canvas::paletteEntry(ElementClass);
    auto* action = new QAction(PaletteIcon(IconKind(ElementClass, *entry)), Caption, Owner);
    // Names like palTfrxMemoView let each action be found by its element class.
    action->setObjectName(QStringLiteral("pal") + QString::fromLatin1(ElementClass));
    action->setToolTip(tr("Insert: %1").arg(Caption));
    // Converted once, so the lambda captures a ready QString instead of converting on every
    // trigger.
    const QString cls = QString::fromLatin1(ElementClass);
    connect(action, &QAction::triggered, this, [this, cls] { emit insertRequested(cls); });
    return action;
}
