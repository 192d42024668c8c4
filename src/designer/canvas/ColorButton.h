#pragma once

#include <QColor>
#include <QToolButton>

// Picks a report colour: a swatch with a menu of common colours, "No colour" and a
// colour dialog. The value is the stored form: a decimal 0x00BBGGRR number.
class ColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit ColorButton(QWidget* parent = nullptr);

    void setValue(const QString& stored, bool argb = false);
    QString value() const { return m_value; }

signals:
    void valueChosen(const QString& stored);

private:
    void choose(const QString& stored);
    void updateSwatch();

    QString m_value;
    bool m_argb = false;
};
