#include "designer/ReportFiles.h"

#include "report/AtomicFile.h"
#include "report/ReportHooks.h"

#include <QFileDialog>

QFileDialog* createReportFileDialog(QWidget* Parent, bool Save, const QString& TemplatesExt) {
    auto* dialog = new QFileDialog(Parent, Save ? QObject::tr("Save Report As") : QObject::tr("Open Report"));
    dialog->setObjectName(QStringLiteral("ReportFileDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Open shows the entry as "Report (*.fr3, )" while matching *.fr3; Save As names the
    // one kind it writes.
    dialog->setOption(QFileDialog::HideNameFilterDetails, !Save);
    dialog->setNameFilter(Save ? ReportSaveFilter(TemplatesExt) : ReportOpenFilter(TemplatesExt));
    dialog->setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (Save) dialog->setDefaultSuffix(TemplatesExt);
    return dialog;
}

QString ReportOpenFilterLabel(const QString& TemplatesExt) {
    return QStringLiteral("Report (*.%1, %2)").arg(TemplatesExt, frxFR2Events().Filter);
}

QString ReportOpenFilter(const QString& TemplatesExt) {
    // The label is followed by the real pattern list; with the name filter details hidden
    // the dialog shows only the label.
    return QStringLiteral("%1 (*.%2)").arg(ReportOpenFilterLabel(TemplatesExt), TemplatesExt);
}

QString ReportSaveFilter(const QString& TemplatesExt) {
    return QStringLiteral("Report (*.%1)").arg(TemplatesExt);
}

QStringList WriteReportFile(const QString& FileName, const QByteArray& Bytes) {
    return AtomicFile::write(FileName, Bytes);
}
