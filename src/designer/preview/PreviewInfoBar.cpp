/*
 * Builds the bar above the preview's pages from three parts: a rich-text label naming the data
 * source, with a link to connect data, a summary line, and a list of render warnings. setWarnings
 * stores in each list item whether the warning comes from the script, plus its line or its object.
 * A click or activation reads that back and emits scriptRequested or objectRequested; the link
 * emits connectDataRequested. After each change the bar fixes its height to its layout's size
 * hint, so it takes no more room than its lines.
 */
#include "PreviewInfoBar.h"

#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Item data roles placed above Qt::UserRole: the warning's object name, whether the script raised
// it, and its code line.
enum Role { ObjectRole = Qt::UserRole, ScriptRole, LineRole };

} // namespace

PreviewInfoBar::PreviewInfoBar(QWidget* parent)
    : QWidget(parent), m_data(new QLabel(this)), m_summary(new QLabel(this)), m_list(new QListWidget(this)) {
    setObjectName(QStringLiteral("PreviewInfoBar"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xfd, 0xf6, 0xe3));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->setSpacing(3);
    m_data->setObjectName(QStringLiteral("DataSource"));
    m_data->setTextFormat(Qt::RichText);
    m_data->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_summary->setObjectName(QStringLiteral("WarningSummary"));
    m_list->setObjectName(QStringLiteral("WarningList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setMouseTracking(true);
    // The viewport paints no background of its own, so the bar's colour shows behind the list.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setIconSize(QSize(16, 16));
    // The vertical size is fixed; setWarnings sets the list's height, not the layout.
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_data);
    layout->addWidget(m_summary);
    layout->addWidget(m_list);
    connect(m_data, &QLabel::linkActivated, this, [this] { emit connectDataRequested(); });
    // Script items come first; any other item with an empty object name does nothing when chosen.
    auto activate = [this](QListWidgetItem* item) {
        if (item->data(ScriptRole).toBool())
            emit scriptRequested(item->data(LineRole).toInt());
        else if (const QString name = item->data(ObjectRole).toString(); !name.isEmpty())
            emit objectRequested(name);
    };
    connect(m_list, &QListWidget::itemClicked, this, activate);
    // Activation is connected as well as clicks, so the keyboard reaches a warning just as the
    // mouse does.
    connect(m_list, &QListWidget::itemActivated, this, activate);
    // Starting with no warnings hides the summary and the list and sets the bar's first height.
    setWarnings({});
}

void PreviewInfoBar::setDataSource(const QString& description, bool sample, const QString& problem) {
    const QString link = sample ? tr("Connect data...") : tr("Change the data connection...");
    QString text = description.toHtmlEscaped();
    // A problem replaces the description. Both are HTML-escaped because the label renders rich
    // text.
    if (!problem.isEmpty()) text = tr("The data connection cannot be used: %1").arg(problem.toHtmlEscaped());
    // The href is never read: activating the link in any way emits connectDataRequested.
    m_data->setText(QStringLiteral("%1 — <a href=\"connect\">%2</a>").arg(text, link.toHtmlEscaped()));
    setFixedHeight(layout()->sizeHint().height());
}

void PreviewInfoBar::setWarnings(const QList<render::RenderWarning>& warnings) {
    m_list->clear();
    for (const render::RenderWarning& w : warnings) {
        auto* item = new QListWidgetItem(m_list);
        if (w.cause == render::WarningCause::Script) {
            // The code's own message (what failed, where); a click opens the Code tab at its line.
            item->setText(tr("%1 — click to open the Code tab.").arg(w.toString()));
            item->setData(ScriptRole, true);
            // The line is read from a leading "line N" in the warning's text. When the text does
            // not start that way, captured(1) is empty and toInt gives 0, which the signal takes
            // as the first handler.
            static const QRegularExpression lineOf(QStringLiteral("^line (\\d+)"));
            item->setData(LineRole, lineOf.match(w.text).captured(1).toInt());
        } else {
            item->setText(w.toString());
            item->setData(ObjectRole, w.object);
            if (!w.object.isEmpty()) item->setToolTip(tr("Click to select %1 in the designer").arg(w.object));
        }
        item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    }
    const int n = static_cast<int>(warnings.size());
    m_summary->setVisible(n > 0);
    m_list->setVisible(n > 0);
    m_summary->setText(
        n == 1 ? tr("1 warning: what the preview cannot show as the report would print")
               : tr("%1 warnings: what the preview cannot show as the report would print").arg(n));
    if (n > 0) {
        // The list shows at most four rows before it scrolls. With rows 18 pixels high and
        // NoFrame's frame width of 0, six warnings give 18 * 4 + 0 + 2 = 74 pixels. The first
        // row's height stands for them all.
        const int row = m_list->sizeHintForRow(0);
        m_list->setFixedHeight(row * std::min(n, 4) + 2 * m_list->frameWidth() + 2);
    }
    // As tall as its lines, never more: the pages get the rest.
    setFixedHeight(layout()->sizeHint().height());
}
