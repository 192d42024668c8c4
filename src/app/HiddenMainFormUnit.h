#pragma once

#include <QWidget>

// The application's main window, never shown: the designer runs in a window of its own.
class THiddenMainForm : public QWidget {
    Q_OBJECT
public:
    explicit THiddenMainForm(QWidget* Parent = nullptr);
};
