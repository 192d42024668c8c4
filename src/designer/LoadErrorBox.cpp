/*
 * Builds the modal box shown after a failed report load: the heading line followed by each error
 * on its own line, in a critical box that the caller receives and must delete.
 */
#include "designer/LoadErrorBox.h"

#include "report/ReportHooks.h"

#include <QMessageBox>

QString LoadErrorText(const QStringList& Errors) {
    QStringList lines{QString::fromUtf16(kLoadErrorsHeading)};
    lines += Errors;
    return lines.join(u'\n');
}

QMessageBox* CreateLoadErrorBox(QWidget* Parent, const QStringList& Errors) {
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), LoadErrorText(Errors),
                                QMessageBox::Ok, Parent);
    // Error texts quote file content; never read them as markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}
