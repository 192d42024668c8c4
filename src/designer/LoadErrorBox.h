#pragma once

#include <QStringList>

class QMessageBox;
class QWidget;

// The box that reports a failed report load: captioned "Error", the heading
// "The following error(s) have occured:" and then the errors, one a line.
QString LoadErrorText(const QStringList& Errors);
QMessageBox* CreateLoadErrorBox(QWidget* Parent, const QStringList& Errors);
