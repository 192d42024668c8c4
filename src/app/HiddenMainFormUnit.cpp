#include "HiddenMainFormUnit.h"

// Builds the never-shown main window with a fixed size and an 11-pixel Tahoma font.
THiddenMainForm::THiddenMainForm(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("HiddenMainForm"));
    setWindowTitle(QStringLiteral("HiddenMainForm"));
    resize(613, 323);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
}
