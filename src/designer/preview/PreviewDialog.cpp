/*
 * Shows a report that is rendered in the background. The constructor asks for database passwords
 * and runs the template's dialogs. It then starts a PreviewRenderJob whose pagesAdded, progress
 * and finished signals feed the page view, the status line and the info bar through
 * updateControls. Paging, search and showPage all read m_current, m_matches and m_match; each page
 * change goes through showPage so the search marks follow it. The dialog closes either by the user
 * or through finishWith, which records a request for the caller and stops the render.
 */
#include "PreviewDialog.h"

#include "PreparedPageView.h"
#include "PreviewExport.h"
#include "PreviewIcons.h"
#include "PreviewInfoBar.h"
#include "PreviewRenderJob.h"
#include "ReportDialogs.h"
#include "report/AttributeNames.h"
#include "report/Exception.h"
#include "report/Report.h"
#include "ui/DefaultErrorDisplay.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Beside the report, named after it.
QString defaultExportName(const QString& reportFile, const QString& title, const char* extension) {
    // Example: report /data/sales with title Sales gives /data/Sales.pdf; an unsaved report with
    // no title gives a bare report.pdf.
    const QString base = title.isEmpty() ? QStringLiteral("report") : title;
    const QString dir = reportFile.isEmpty() ? QString() : QFileInfo(reportFile).absolutePath() + u'/';
    return dir + base + u'.' + QString::fromLatin1(extension);
}

} // namespace

PreviewDialog::PreviewDialog(const TfrxReport& report, PreviewData source, QWidget* parent)
    : QDialog(parent), m_report(report), m_data(std::move(source)), m_infoBar(new PreviewInfoBar(this)),
      m_scroll(new QScrollArea(this)), m_view(new PreparedPageView(m_scroll)), m_status(new QLabel(this)) {
    setObjectName(QStringLiteral("PreviewWindow"));
    // Untitled is used when the report has neither a name option nor a file.
    setWindowTitle(tr("Preview - %1").arg(documentTitle().isEmpty() ? tr("Untitled") : documentTitle()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(m_infoBar);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    QPalette desk = m_scroll->palette();
    desk.setColor(QPalette::Dark, QColor(0x8a, 0x91, 0x99)); // the page view's own desk colour
    m_scroll->setPalette(desk);
    // The view sizes itself from the zoom, so the scroll area must not stretch it.
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);
    m_status->setObjectName(QStringLiteral("PreviewStatus"));
    m_status->setContentsMargins(8, 3, 8, 3);
    layout->addWidget(m_status);

    m_infoBar->setDataSource(m_data.description(), m_data.isSample(), m_data.configError());
    connect(m_infoBar, &PreviewInfoBar::connectDataRequested, this,
            [this] { finishWith(Request::ConnectData); });
    connect(m_infoBar, &PreviewInfoBar::objectRequested, this,
            [this](const QString& name) { finishWith(Request::ShowObject, name); });
    // The line is stored before finishWith accepts the dialog, so the caller can read it
    // afterwards.
    connect(m_infoBar, &PreviewInfoBar::scriptRequested, this, [this](int line) {
        m_requestedLine = line;
        finishWith(Request::ShowScript);
    });

    // A password the database wants is asked here, before the render thread starts.
    m_data.askPasswords();
    // A copy: the render thread may outlive this window.
    m_job = std::make_unique<PreviewRenderJob>(
        m_report, [data = m_data](QString* error) { return data.createProvider(error); });
    // Parameters, group sorting and picture lookup beside the configuration come only from a real
    // configuration; sample data runs without them.
    if (m_data.config()) {
        m_job->setParameters(m_data.config()->parameterValues());
        m_job->setSortByGroups(m_data.config()->sortByGroups);
        m_job->setPictureFiles({QFileInfo(m_data.configPath()).absolutePath(), m_data.config()->trust});
    }
    // The template's dialogs ask first; cancelling one leaves the report unrun.
    ReportDialogs dialogs(m_report, parent);
    // Answers and changed globals are handed to the job even when a dialog was cancelled, though
    // the job is then never started.
    if (dialogs.hasDialogs()) {
        m_dialogsCancelled = !dialogs.run();
        m_job->setDialogAnswers(dialogs.answers(), dialogs.changedGlobals());
        m_dialogWarnings = dialogs.errors();
    }
    m_job->setFormatSettings(m_data.formatSettings());
    connect(m_job.get(), &PreviewRenderJob::pagesAdded, this, &PreviewDialog::onPagesAdded);
    connect(m_job.get(), &PreviewRenderJob::progress, this, [this](int page, int total) {
        m_progressPage = page;
        m_progressTotal = total;
        updateControls();
    });
    connect(m_job.get(), &PreviewRenderJob::finished, this, &PreviewDialog::onFinished);
    // The wheel turns the page where the page cannot scroll further (a whole page shown).
    m_scroll->viewport()->installEventFilter(this);
    // Fits a 1366 x 768 screen with its frame.
    resize(1000, 680);
    // m_renderDone makes isRendering false, so the window acts as finished with no pages. The
    // status text is set after updateControls, which would otherwise overwrite it.
    if (m_dialogsCancelled) {
        m_renderDone = true;
        updateControls();
        m_status->setText(tr("A dialog of the report was cancelled; the report was not run."));
        return;
    }
    // Controls are set before start, so the first signals find them already in their rendering
    // state.
    updateControls();
    m_job->start();
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Print, Export and Close keep their text beside the icons.
    auto withText = [bar](QAction* action, Qt::ToolButtonStyle how) {
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setToolButtonStyle(how);
    };
    QAction* print = bar->addAction(PreviewIcons::print(), tr("&Print..."), this,
                                    [this] { RunGuarded(this, [this] { printWithDialog(); }); });
    print->setObjectName(QStringLiteral("actPrint"));
    print->setShortcut(QKeySequence::Print);
    withText(print, Qt::ToolButtonTextBesideIcon);

    auto* exportMenu = new QMenu(this);
    QAction* pdf = exportMenu->addAction(tr("Export to &PDF..."), this,
                                         [this] { RunGuarded(this, [this] { exportPdfWithDialog(); }); });
    pdf->setObjectName(QStringLiteral("actExportPdf"));
    QAction* png = exportMenu->addAction(tr("Export to P&NG..."), this,
                                         [this] { RunGuarded(this, [this] { exportPngWithDialog(); }); });
    png->setObjectName(QStringLiteral("actExportPng"));
    auto* exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    exportButton->setText(tr("&Export"));
    exportButton->setIcon(PreviewIcons::exportDocument());
    exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportButton->setMenu(exportMenu);
    QAction* exportAction = bar->addWidget(exportButton);
    // These need finished pages; updateControls enables them only when the render is done and
    // there is at least one page.
    m_needPages = {print, pdf, png, exportAction};
    bar->addSeparator();

    QAction* first =
        bar->addAction(PreviewIcons::firstPage(), tr("First page"), this, [this] { setCurrentPage(0); });
    QAction* prev = bar->addAction(PreviewIcons::previousPage(), tr("Previous page"), this,
                                   [this] { setCurrentPage(m_current - 1); });
    first->setShortcut(Qt::CTRL | Qt::Key_Home);
    prev->setShortcut(Qt::Key_PageUp);
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("PageNumber"));
    m_pageBox->setMinimum(1);
    // Without keyboard tracking the page changes when typing ends, not on each digit.
    m_pageBox->setKeyboardTracking(false);
    bar->addWidget(m_pageBox);
    m_pageCountLabel = new QLabel(bar);
    bar->addWidget(m_pageCountLabel);
    QAction* next = bar->addAction(PreviewIcons::nextPage(), tr("Next page"), this,
                                   [this] { setCurrentPage(m_current + 1); });
    QAction* last = bar->addAction(PreviewIcons::lastPage(), tr("Last page"), this,
                                   [this] { setCurrentPage(pageCount() - 1); });
    next->setShortcut(Qt::Key_PageDown);
    last->setShortcut(Qt::CTRL | Qt::Key_End);
    bar->addSeparator();

    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    for (const char* step : {"50%", "75%", "100%", "125%", "150%", "200%", "300%"})
        m_zoomBox->addItem(QString::fromLatin1(step));
    m_zoomBox->addItem(tr("Page width"));
    m_zoomBox->addItem(tr("Whole page"));
    m_zoomBox->setCurrentText(QStringLiteral("100%"));
    bar->addWidget(m_zoomBox);
    // textActivated fires only on the user's choice, so setZoom writing the text back does not
    // loop. The fit modes match the translated labels, and any other text is read as a percentage.
    connect(m_zoomBox, &QComboBox::textActivated, this, [this](const QString& text) {
        if (text == tr("Page width")) {
            fitWidth();
        } else if (text == tr("Whole page")) {
            fitPage();
        } else {
            // A fixed percentage turns off page-width tracking, which showPage otherwise reapplies
            // on each page change.
            m_fitWidth = false;
            setZoom(QString(text).remove(u'%').toDouble() / 100.0);
        }
    });
    bar->addSeparator();

    m_findEdit = new QLineEdit(bar);
    m_findEdit->setObjectName(QStringLiteral("FindText"));
    m_findEdit->setPlaceholderText(tr("Find text"));
    m_findEdit->setClearButtonEnabled(true);
    m_findEdit->setMaximumWidth(200);
    bar->addWidget(m_findEdit);
    QAction* findPrev = bar->addAction(PreviewIcons::findPrevious(), tr("Find previous"), this,
                                       [this] { find(m_findEdit->text(), true); });
    QAction* findNext = bar->addAction(PreviewIcons::findNext(), tr("Find next"), this,
                                       [this] { find(m_findEdit->text(), false); });
    findNext->setShortcut(QKeySequence::FindNext);
    findPrev->setShortcut(QKeySequence::FindPrevious);
    auto* findFocus = new QAction(this);
    findFocus->setShortcut(QKeySequence::Find);
    connect(findFocus, &QAction::triggered, this, [this] {
        m_findEdit->setFocus();
        m_findEdit->selectAll();
    });
    // The action is added to the dialog so its shortcut works wherever the focus is in the window.
    addAction(findFocus);
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { find(m_findEdit->text(), false); });

    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    QAction* closeAction = bar->addAction(tr("&Close"), this, &QDialog::close);
    closeAction->setObjectName(QStringLiteral("actClose"));
    withText(closeAction, Qt::ToolButtonTextOnly);
    layout()->addWidget(bar);

    // The spin box is 1-based and pages are 0-based. updateControls blocks this signal while it
    // sets the value, so setCurrentPage is not called back.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { setCurrentPage(value - 1); });
}

bool PreviewDialog::isRendering() const {
    // Until the window has taken in the end of the render, not merely until the thread ends.
    return m_job && !m_renderDone;
}

void PreviewDialog::cancelRendering() {
    if (m_job) m_job->cancel();
}

int PreviewDialog::pageCount() const {
    // Zero until a job exists.
    return m_job ? m_job->pageCount() : 0;
}

void PreviewDialog::onPagesAdded(int count) {
    // The first page shows as soon as it is there.
    if (m_current < 0 && count > 0) showPage(0);
    updateControls();
}

void PreviewDialog::onFinished() {
    m_renderDone = true;
    // The first page is shown here as well, in case none was shown while rendering.
    if (m_current < 0 && pageCount() > 0) showPage(0);
    // A cancelled render shows no warnings and pops up no script messages; otherwise the dialog
    // warnings come before the render's own.
    m_infoBar->setWarnings(m_job->isCancelled() ? QList<render::RenderWarning>()
                                                : m_dialogWarnings + m_job->warnings().list());
    updateControls();
    if (!m_job->isCancelled()) showScriptMessages(m_job->warnings().list());
}

void PreviewDialog::showScriptMessages(const QList<render::RenderWarning>& warnings) {
    QStringList messages;
    // Only script warnings from ShowMessage are collected, and all of them go into one box, one
    // per line.
    for (const render::RenderWarning& w : warnings)
        if (w.cause == render::WarningCause::Script && w.object == u"ShowMessage") messages << w.message;
    if (messages.isEmpty()) return;
    // Window-modal and not waited for: the pages stay usable behind it.
    auto* box =
        new QMessageBox(QMessageBox::Information, windowTitle(), messages.join(u'\n'), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ScriptMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QString PreviewDialog::statusText() const {
    return m_status->text();
}

void PreviewDialog::updateControls() {
    const int count = pageCount();
    const bool running = isRendering();
    {
        // The blocker keeps setMaximum and setValue from emitting valueChanged. With no page,
        // m_current is -1, and the value 0 is raised to the minimum of 1.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setMaximum(std::max(1, count));
        m_pageBox->setValue(m_current + 1);
        m_pageBox->setEnabled(count > 1);
    }
    m_pageCountLabel->setText(running ? tr(" of %1… ").arg(count) : tr(" of %1 ").arg(count));
    for (QAction* a : m_needPages)
        a->setEnabled(!running && count > 0);
    QString status;
    // Checked in order: a stop already asked for, known progress, nothing yet, some pages. The
    // progress page is zero-based, so page 0 of 5 shows as 1 of 5.
    if (running) {
        if (m_job->isCancelled())
            status = tr("Stopping…");
        else if (m_progressTotal > 0)
            status = tr("Rendering page %1 of %2…  Esc cancels").arg(m_progressPage + 1).arg(m_progressTotal);
        else if (count == 0)
            status = tr("Rendering…  Esc cancels");
        else
            status = tr("Rendering: %1 pages so far…  Esc cancels").arg(count);
    } else if (m_job && m_job->isCancelled()) {
        // After the run, cancellation is checked before failure, so a cancelled run never reports
        // an error.
        status = count == 1 ? tr("Cancelled after 1 page") : tr("Cancelled after %1 pages").arg(count);
    } else if (m_job && !m_job->succeeded()) {
        status = tr("The report could not be rendered: %1").arg(m_job->errorString());
    } else {
        status = count == 1 ? tr("1 page") : tr("%1 pages").arg(count);
    }
    m_status->setText(status);
}

void PreviewDialog::showPage(int index) {
    m_current = index;
    // An index outside the pages clears the view, and setPage clears its marks before the new ones
    // are set below.
    m_view->setPage(index >= 0 && index < pageCount() ? std::optional(m_job->page(index)) : std::nullopt);
    if (m_fitWidth) fitWidth();
    // Marks of the text found on this page.
    QList<QRectF> marks;
    int current = -1;
    // current is the selected match's position among this page's marks, because the view numbers
    // only its own marks. Example: matches on pages 0, 2 and 2 with m_match 2 and index 2 give two
    // marks and current 1.
    for (int i = 0; i < m_matches.size(); ++i)
        if (m_matches[i].first == index) {
            if (i == m_match) current = static_cast<int>(marks.size());
            marks << m_matches[i].second;
        }
    m_view->setMarks(marks, current);
}

void PreviewDialog::setCurrentPage(int index) {
    const int count = pageCount();
    // With no pages yet there is nothing to move to, and the controls are left as they are.
    if (count == 0) return;
    index = std::clamp(index, 0, count - 1);
    if (index != m_current) {
        showPage(index);
        // Only a real page change scrolls back to the top; the wheel handler then moves the bar to
        // the bottom when going back a page.
        m_scroll->verticalScrollBar()->setValue(0);
    }
    updateControls();
}

double PreviewDialog::zoom() const {
    return m_view->zoom();
}

void PreviewDialog::setZoom(double zoom) {
    m_view->setZoom(zoom);
    // The box shows the zoom the view kept after clamping, rounded to a whole percent.
    m_zoomBox->setCurrentText(QStringLiteral("%1%").arg(qRound(m_view->zoom() * 100)));
}

void PreviewDialog::fitWidth() {
    // The flag is set even without a page, so the fit is applied once a page shows.
    m_fitWidth = true;
    const QSizeF paper = m_view->paperSize();
    if (paper.isEmpty()) return;
    // Room is the viewport width less both desk borders. Example: an 844-pixel viewport and a
    // 794-pixel paper give (844-48)/794, about 1.0.
    const int room = m_scroll->viewport()->width() - 2 * PreparedPageView::kDesk;
    setZoom(room / paper.width());
}

void PreviewDialog::fitPage() {
    m_fitWidth = false;
    const QSizeF paper = m_view->paperSize();
    if (paper.isEmpty()) return;
    const QSize room = m_scroll->viewport()->size() - QSize(2, 2) * PreparedPageView::kDesk;
    // The smaller ratio makes the whole sheet fit both ways.
    setZoom(std::min(room.width() / paper.width(), room.height() / paper.height()));
}

bool PreviewDialog::find(const QString& text, bool backward) {
    if (text.isEmpty()) return false;
    // Pages may have come since the last search: search them all again.
    m_matches.clear();
    // Pages are held in a local copy for the search. Matching ignores case and looks only at text
    // items, and each match is the item's whole box.
    const std::vector<render::PreparedPage> pages = m_job->pages();
    for (size_t p = 0; p < pages.size(); ++p)
        for (const render::PreparedItem& item : pages[p].items)
            if (const auto* t = std::get_if<render::TextItem>(&item.content);
                t && t->text.contains(text, Qt::CaseInsensitive))
                m_matches.append({static_cast<int>(p), item.rect});
    if (m_matches.isEmpty()) {
        m_match = -1;
        m_findText = text;
        showPage(m_current);
        m_status->setText(tr("\"%1\" is not in the report").arg(text));
        return false;
    }
    // From the current match (or page) on, wrapping around.
    int from = m_match;
    // A new text or an out-of-range index starts again from the first match on or after the
    // current page. Forward steps from i-1 to i, and backward from i to i-1. With no such match,
    // forward starts at -1 and lands on match 0, while backward starts at 0 and wraps to the last
    // match.
    if (text != m_findText || from < 0 || from >= m_matches.size()) {
        from = -1;
        for (int i = 0; i < m_matches.size(); ++i)
            if (m_matches[i].first >= m_current) {
                from = backward ? i : i - 1;
                break;
            }
        if (from < 0 && backward) from = 0;
    }
    m_findText = text;
    const int n = static_cast<int>(m_matches.size());
    // The double modulo keeps the result in 0..n-1 when the step goes below zero. Example: n 3,
    // from 0, backward gives (-1 % 3 + 3) % 3 = 2.
    m_match = ((backward ? from - 1 : from + 1) % n + n) % n;
    const int page = m_matches[m_match].first;
    showPage(page);
    updateControls();
    // Margins of 50 and 80 pixels keep some context around the match in view.
    m_scroll->ensureVisible(m_view->mapFromPage(m_matches[m_match].second).center().x(),
                            m_view->mapFromPage(m_matches[m_match].second).center().y(), 50, 80);
    m_status->setText(tr("\"%1\": %2 of %3").arg(text).arg(m_match + 1).arg(n));
    return true;
}

QString PreviewDialog::documentTitle() const {
    // The title is the report's own name option, else the file's base name, else empty.
    const QString name = m_report.Root()->Prop(report::attr::ReportOptionsName);
    if (!name.isEmpty()) return name;
    return m_report.FileName().isEmpty() ? QString() : QFileInfo(m_report.FileName()).completeBaseName();
}

void PreviewDialog::exportPdf(const QString& fileName) {
    const QStringList warnings = PreviewExport::toPdf(m_job->pages(), documentTitle(), fileName);
    // Export warnings replace the status line; an export with none leaves the line as it was.
    if (!warnings.isEmpty()) m_status->setText(warnings.join(u' '));
}

QStringList PreviewDialog::exportPng(const QString& fileName, int dpi) {
    return PreviewExport::toPng(m_job->pages(), fileName, dpi);
}

void PreviewDialog::exportPdfWithDialog() {
    const QString name = QFileDialog::getSaveFileName(
        this, tr("Export to PDF"), defaultExportName(m_report.FileName(), documentTitle(), "pdf"),
        tr("PDF document (*.pdf)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (!name.isEmpty()) exportPdf(name);
}

void PreviewDialog::exportPngWithDialog() {
    const QString name = QFileDialog::getSaveFileName(
        this, tr("Export to PNG"), defaultExportName(m_report.FileName(), documentTitle(), "png"),
        tr("PNG image, one per page (*.png)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (!name.isEmpty()) exportPng(name);
}

void PreviewDialog::printWithDialog() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(documentTitle());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Pages are printed at the printer's resolution; full-page mode places them relative to the
    // paper's corner rather than the printable area.
    PreviewExport::print(m_job->pages(), printer, printer.resolution());
}

void PreviewDialog::finishWith(Request request, const QString& object) {
    // The request is recorded before accept so the caller can read it once the dialog returns; the
    // render is stopped as the window closes.
    m_request = request;
    m_requestedObject = object;
    cancelRendering();
    accept();
}

void PreviewDialog::reject() {
    // Esc stops a render in progress; once stopped (or done), it closes.
    if (isRendering() && !m_job->isCancelled()) {
        cancelRendering();
        updateControls();
        return;
    }
    QDialog::reject();
}

bool PreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+wheel and horizontal wheels pass through. Scrolling down at the bottom goes to the top
    // of the next page. Scrolling up at the top goes to the previous page and puts the bar at its
    // bottom, so reading continues in order.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int dy = wheel->angleDelta().y();
        QScrollBar* bar = m_scroll->verticalScrollBar();
        if (dy != 0 && !(wheel->modifiers() & Qt::ControlModifier)) {
            if (dy < 0 && bar->value() >= bar->maximum() && m_current + 1 < pageCount()) {
                setCurrentPage(m_current + 1);
                return true;
            }
            if (dy > 0 && bar->value() <= bar->minimum() && m_current > 0) {
                setCurrentPage(m_current - 1);
                bar->setValue(bar->maximum());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PreviewDialog::closeEvent(QCloseEvent* event) {
    // Closing by the title bar or by the Close action also stops the render.
    cancelRendering();
    QDialog::closeEvent(event);
}
