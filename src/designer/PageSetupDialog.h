#pragma once

#include "designer/canvas/MeasureUnit.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class TfrxComponent;

// File > Page Setup: paper by name or custom size, orientation, margins and columns of a
// report page, in the unit the rulers use. Only what the user changed is written back.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    PageSetupDialog(TfrxComponent* page, canvas::MeasureUnit unit, QWidget* parent = nullptr);

    // Writes the changed values to the page; true when anything changed.
    bool apply();

    // For keyboard users and tests: the controls by role.
    QComboBox* paperBox() const { return m_paper; }
    QDoubleSpinBox* widthBox() const { return m_width; }
    QDoubleSpinBox* heightBox() const { return m_height; }
    void setLandscape(bool on);
    bool landscape() const;
    QDoubleSpinBox* marginBox(Qt::Edge edge) const;
    QSpinBox* columnsBox() const { return m_columns; }
    QDoubleSpinBox* columnWidthBox() const { return m_columnWidth; }

private:
    QDoubleSpinBox* lengthBox(double mm);
    double toMm(const QDoubleSpinBox* box) const;
    void paperChosen(int index);
    void sizeEdited();
    void orientationChosen(bool landscape);
    void updatePreview();

    TfrxComponent* m_page;
    canvas::MeasureUnit m_unit;
    QComboBox* m_paper;
    QDoubleSpinBox* m_width;
    QDoubleSpinBox* m_height;
    QButtonGroup* m_orientation;
    QDoubleSpinBox* m_left;
    QDoubleSpinBox* m_right;
    QDoubleSpinBox* m_top;
    QDoubleSpinBox* m_bottom;
    QSpinBox* m_columns;
    QDoubleSpinBox* m_columnWidth;
    QLabel* m_preview;
    bool m_updating = false;
};
