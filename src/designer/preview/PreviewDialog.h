#pragma once

#include "PreviewData.h"
#include "render/RenderWarning.h"

#include <QDialog>
#include <QList>
#include <QRectF>
#include <memory>

class PreparedPageView;
class PreviewInfoBar;
class PreviewRenderJob;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class TfrxReport;

// The print preview: the report rendered over its data (or sample rows) on a thread of its
// own, shown page by page as pages are finished, with navigation, zoom, find, print and
// export. Esc or Close cancels a render in progress. The bar above the pages says where the
// data came from and lists the render warnings; choosing one closes the preview with a
// request the designer carries out (select the object, open the code, connect data).
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    enum class Request { None, ConnectData, ShowObject, ShowScript };

    // Report must not change while the dialog lives.
    PreviewDialog(const TfrxReport& report, PreviewData source, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    Request request() const { return m_request; }
    // A dialog of the template was cancelled: the report was not run, the preview need not show.
    bool dialogsCancelled() const { return m_dialogsCancelled; }
    QString requestedObject() const { return m_requestedObject; }
    int requestedLine() const { return m_requestedLine; }

    bool isRendering() const;
    void cancelRendering();
    PreviewRenderJob* job() const { return m_job.get(); }
    PreviewInfoBar* infoBar() const { return m_infoBar; }
    PreparedPageView* pageView() const { return m_view; }
    QString statusText() const;

    int pageCount() const;
    int currentPage() const { return m_current; }
    void setCurrentPage(int index);
    double zoom() const;
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();

    // Finds the next (or previous) place the text shows, from the current one; false when
    // it shows nowhere.
    bool find(const QString& text, bool backward = false);
    // The title a PDF gets: the report's name, else its file's base name.
    QString documentTitle() const;
    void exportPdf(const QString& fileName);
    QStringList exportPng(const QString& fileName, int dpi = 150);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void onPagesAdded(int count);
    void onFinished();
    void updateControls();
    void showPage(int index);
    void finishWith(Request request, const QString& object = {});
    // ShowMessage calls of the report's code, in one box.
    void showScriptMessages(const QList<render::RenderWarning>& warnings);
    void exportPdfWithDialog();
    void exportPngWithDialog();
    void printWithDialog();

    const TfrxReport& m_report;
    PreviewData m_data;
    std::unique_ptr<PreviewRenderJob> m_job;
    Request m_request = Request::None;
    QString m_requestedObject;
    int m_requestedLine = 0;
    int m_current = -1;
    int m_progressPage = 0, m_progressTotal = 0;
    bool m_fitWidth = false;
    bool m_renderDone = false;
    bool m_dialogsCancelled = false;
    QList<render::RenderWarning> m_dialogWarnings;

    // Find: the matches of the text last searched for, as (page, box).
    QString m_findText;
    QList<QPair<int, QRectF>> m_matches;
    int m_match = -1;

    PreviewInfoBar* m_infoBar;
    QScrollArea* m_scroll;
    PreparedPageView* m_view;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QLabel* m_status;
    QList<QAction*> m_needPages; // print and export
};
