#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// "Report (*.fr3, )": the Open dialog's single entry, built from the template extension and
// the load event's extra filter text; it matches *.<ext>.
QString ReportOpenFilterLabel(const QString& TemplatesExt);
QString ReportOpenFilter(const QString& TemplatesExt);
// "Report (*.fr3)": the Save As dialog's entry.
QString ReportSaveFilter(const QString& TemplatesExt);
// The Open (or Save As) dialog with that single entry; the caller owns it.
QFileDialog* createReportFileDialog(QWidget* Parent, bool Save, const QString& TemplatesExt);

// Saves through AtomicFile: all or nothing, keeping what the file was; throws Exception with
// the reason, leaving the old file as it was. Returns warnings for the user.
QStringList WriteReportFile(const QString& FileName, const QByteArray& Bytes);
