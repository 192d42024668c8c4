#pragma once

#include "ReportComponent.h"

// Something drawn on a page or band: text, lines, pictures, bar codes and the like.
class TfrxView : public TfrxComponent {
public:
    using TfrxComponent::TfrxComponent;
};

// A view whose content is lines of text. Old files keep them in Memo.Text (or Memo.text),
// newer ones in Text; one attribute with lines joined by CR LF.
class TfrxCustomMemoView : public TfrxView {
public:
    using TfrxView::TfrxView;

    // The lines, split at CR LF, CR or LF; a final line break does not start a new line.
    QStringList Memo() const;
    QString Text() const;
    // Writes the lines joined by CR LF into the attribute the object already uses.
    void SetMemo(const QStringList& Lines);
    void SetText(const QString& Value);

private:
    QString MemoAttributeName() const;
};

class TfrxMemoView : public TfrxCustomMemoView {
public:
    TfrxMemoView() : TfrxCustomMemoView(QByteArrayLiteral("TfrxMemoView")) {}
    using TfrxCustomMemoView::TfrxCustomMemoView;
};

// Splits text into lines the way string lists do: at CR LF, CR or LF, with no empty last
// line for a trailing break.
QStringList frxSplitLines(const QString& Text);
