#pragma once

#include <QByteArray>
#include <QString>

class QFileDialog;
class QWidget;

// "Report (*.fr3, )": the Open dialog's single entry, built from the template extension and
// the load event's extra filter text; it matches *.<ext>.
QString ReportOpenFilterLabel(const QString& TemplatesExt);
QString ReportOpenFilter(const QString& TemplatesExt);
// The Open (or Save As) dialog with that single entry; the caller owns it.
QFileDialog* CreateReportFileDialog(QWidget* Parent, bool Save, const QString& TemplatesExt);

// Writes a temporary file and renames it over the old one only when every byte made it;
// throws Exception with the reason otherwise, leaving the old file as it was.
void WriteReportFile(const QString& FileName, const QByteArray& Bytes);
