#pragma once

#include "report/BandOptions.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QToolButton;
class TfrxComponent;

namespace tools {

// Asked when a data band or a group header is inserted: the data set the band runs over, or
// the condition a group breaks on (chosen from the fields or typed), and the flags that
// matter for the band's kind. apply() writes what was chosen into the band.
class BandSetupDialog : public QDialog {
    Q_OBJECT
public:
    using Tables = QList<QPair<QString, QStringList>>;

    // Whether the band's kind has anything to ask.
    static bool asksFor(const TfrxComponent* band);

    BandSetupDialog(TfrxComponent* band, const Tables& tables, QWidget* parent = nullptr);

    // The group condition's expression editor (set by the owner): the expression in, the
    // edited one out; false when cancelled.
    std::function<bool(QString&)> editExpression;

    QComboBox* source() const { return m_source; }
    // "…" beside a group's condition: opens the expression editor.
    QToolButton* expressionButton() const { return m_expressionButton; }
    QCheckBox* flag(const QString& attribute) const;
    void apply();

private:
    TfrxComponent* m_band;
    bool m_group;
    QComboBox* m_source;
    QToolButton* m_expressionButton = nullptr;
    QList<QPair<report::BandOptions::Flag, QCheckBox*>> m_flags;
};

} // namespace tools
