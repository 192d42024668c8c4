#pragma once

#include "EditOperations.h"
#include "MeasureUnit.h"
#include "MemoEditorDialog.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class ObjectInspector;
class TfrxComponent;
class TfrxPage;
class TfrxReport;

namespace canvas {
class PageScene;
class PageView;
class Ruler;
} // namespace canvas

// One page of a report, drawn at its paper size with rulers, and edited in place. Every
// user edit changes the report objects first and then emits modelChanged once.
class PageCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PageCanvas(QWidget* parent = nullptr);
    ~PageCanvas() override;

    // Shows the page (rebuilding everything). The same page as before (by its place in the
    // report) keeps the selection, found again by the objects' places in the page's tree, so
    // that undo and redo do not lose it even where names are empty or repeated.
    void setPage(TfrxReport* report, TfrxPage* page);
    TfrxPage* page() const { return m_page; }
    TfrxReport* report() const { return m_report; }
    // Report objects drawn for the page: bands and views, every named object below it.
    int drawnObjectCount() const;

    double zoom() const;
    void setZoom(double zoom);
    void fitPage();
    void fitWidth();
    void zoomIn();
    void zoomOut();

    void cut();
    void copy();
    void paste();
    void deleteSelection();
    void selectAll();
    bool hasSelection() const;
    bool canPaste() const;
    QList<TfrxComponent*> selectedObjects() const;
    void setSelectedObjects(const QList<TfrxComponent*>& objects);
    // The selected objects' places in the page's tree ("0.3 0.4"); empty with no selection.
    QString selectionIdentity() const;

    // The next click (or drag, for a size) on the page places an object of the class;
    // bands take their place in print order wherever the click is.
    void beginInsert(const QString& elementClass);
    void cancelInsert();
    QString pendingInsert() const;

    // The unit of the rulers and of the connected inspector's lengths.
    void setUnit(canvas::MeasureUnit unit);
    canvas::MeasureUnit unit() const { return m_unit; }

    void setSnapToGrid(bool on);
    bool snapToGrid() const;
    void setGridVisible(bool on);

    void alignSelection(canvas::edit::Alignment how);
    void matchSelectionSize(canvas::edit::SizeMatch how);
    void bringToFront();
    void sendToBack();
    void moveBandUp();
    void moveBandDown();
    // Moves the selection by pixels, as the arrow keys do.
    void nudgeSelection(double dx, double dy);

    // Asked for a band just inserted (its data set, its group condition): false takes the
    // insertion back. Without one, bands are inserted as they are.
    using BandSetup = std::function<bool(TfrxComponent* band)>;
    void setBandSetup(const BandSetup& setup) { m_bandSetup = setup; }
    // The font new text objects get.
    void setDefaultFont(const report::Font& font) { m_defaultFont = font; }
    const report::Font& defaultFont() const { return m_defaultFont; }

    // Opens the text editor for a text object; true when the text changed.
    bool editText(TfrxComponent* object);
    void setFieldProvider(const MemoEditorDialog::FieldProvider& provider) { m_fieldProvider = provider; }
    void setSampleSource(const MemoEditorDialog::SampleSource& source) { m_sampleSource = source; }
    // Opens the highlight editor for a text object, as one edit; true when it changed.
    bool editHighlights(TfrxComponent* object);
    // Asks for an image file and loads it into a picture object, as one edit; true when
    // the picture changed.
    bool loadPicture(TfrxComponent* object);

    // What the insert and drop gestures end in, callable directly. Scene coordinates are
    // page pixels from the paper's corner.
    TfrxComponent* insertAt(const QString& elementClass, const QRectF& sceneRect);
    bool dropDataField(const QByteArray& payload, const QPointF& scenePos);
    // The scene point shown at a point of the view's viewport, and back.
    QPointF sceneToViewport(const QPointF& scenePos) const;

    // Redraws after the objects were changed elsewhere (the inspector), keeping the selection.
    void refresh();
    // Redraws after a tool changed the page's objects and records the change as one step.
    void commitEdit(const QString& undoText) { afterEdit(undoText); }
    // Shows the selection (or the page, when nothing is selected) in the inspector, keeps
    // its values in step with every change of the page, and redraws after its changes.
    void connectInspector(ObjectInspector* inspector);

    canvas::PageView* view() const { return m_view; }
    canvas::PageScene* scene() const { return m_scene; }

signals:
    void modelChanged(const QString& undoText);
    void selectionChanged();
    void zoomChanged(double zoom);

private:
    void afterEdit(const QString& undoText);
    void rememberSelection();
    void showContextMenu(const QPoint& globalPos);
    void updateRulers();
    TfrxComponent* pasteTarget(bool forBands) const;

    // Where the selected objects and their page were, taken while the objects exist: after
    // an undo the old objects are gone before setPage is called.
    struct Place {
        QList<int> path; // child indices from the page down
        QByteArray elementClass;
    };
    QList<Place> m_selectedPlaces;
    int m_pageIndex = -1;
    TfrxReport* m_report = nullptr;
    TfrxPage* m_page = nullptr;
    canvas::PageScene* m_scene;
    canvas::PageView* m_view;
    canvas::Ruler* m_hRuler;
    canvas::Ruler* m_vRuler;
    MemoEditorDialog::FieldProvider m_fieldProvider;
    MemoEditorDialog::SampleSource m_sampleSource;
    BandSetup m_bandSetup;
    report::Font m_defaultFont = report::Font::defaults();
    QPointer<ObjectInspector> m_inspector;
    canvas::MeasureUnit m_unit = canvas::MeasureUnit::Centimetres;
};
