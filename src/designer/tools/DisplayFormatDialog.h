#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TfrxComponent;

namespace tools {

// How a text object shows its values: a kind (text, number, currency, date, time, boolean,
// percent), a preset or a format string of one's own, and a live preview of a sample value.
// Writes the template's own DisplayFormat.Kind and DisplayFormat.FormatStr.
class DisplayFormatDialog : public QDialog {
    Q_OBJECT
public:
    explicit DisplayFormatDialog(const TfrxComponent* memo, QWidget* parent = nullptr);

    QListWidget* kinds() const { return m_kinds; }
    QListWidget* presets() const { return m_presets; }
    QLineEdit* formatString() const { return m_format; }
    QLineEdit* sampleValue() const { return m_sample; }
    QString previewText() const;

    // The stored kind ("fkText", "fkNumeric", "fkDateTime", "fkBoolean") and format string.
    QString kindValue() const;
    QString formatValue() const;
    // Writes both into the object; true when it changed.
    bool apply(TfrxComponent* memo) const;

private:
    void fillPresets();
    void updatePreview();

    QListWidget* m_kinds;
    QListWidget* m_presets;
    QLineEdit* m_format;
    QLineEdit* m_sample;
    QLabel* m_preview;
};

} // namespace tools
