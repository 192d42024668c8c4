/*
 * Gives warning causes stable names, formats one warning as a compact JSON object or a line of
 * text, and keeps warnings in the order added. A warning whose cause, object and text were already
 * seen is dropped; its message is not part of that key, so a second warning differing only in
 * message is lost. clear() empties the list and the seen keys together.
 */
#include "RenderWarning.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace render {

QString RenderWarning::causeName(WarningCause cause) {
    switch (cause) {
    case WarningCause::Script:
        return QStringLiteral("script");
    case WarningCause::UnknownFunction:
        return QStringLiteral("unknown-function");
    case WarningCause::UnknownField:
        return QStringLiteral("unknown-field");
    case WarningCause::UnknownTable:
        return QStringLiteral("unknown-table");
    case WarningCause::UnknownVariable:
        return QStringLiteral("unknown-variable");
    case WarningCause::ExpressionError:
        return QStringLiteral("expression-error");
    case WarningCause::DataError:
        return QStringLiteral("data-error");
    case WarningCause::Unsupported:
        return QStringLiteral("unsupported");
    case WarningCause::FontSubstituted:
        return QStringLiteral("font-substituted");
    }
    // Reached only for a value outside the named cases.
    return QStringLiteral("unknown");
}

QByteArray RenderWarning::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("cause"), causeName(cause));
    o.insert(QStringLiteral("object"), object);
    o.insert(QStringLiteral("text"), text);
    o.insert(QStringLiteral("message"), message);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString RenderWarning::toString() const {
    QString s = object.isEmpty() ? QString() : object + QStringLiteral(": ");
    s += message;
    // The text is appended in brackets unless the message already contains it: object Memo3,
    // message "unknown function Foo in [Foo(1)]" and text "[Foo(1)]" give "Memo3: unknown function
    // Foo in [Foo(1)]".
    if (!text.isEmpty() && !message.contains(text)) s += QStringLiteral(" (%1)").arg(text);
    return s;
}

bool RenderWarnings::add(RenderWarning warning) {
    // NUL characters separate the parts so object "ab" with text "c" and object "a" with text "bc"
    // make different keys, unless a part itself holds a NUL.
    const QString key = QString::number(static_cast<int>(warning.cause)) + QChar(0) + warning.object +
                        QChar(0) + warning.text;
    if (m_seen.contains(key)) return false;
    m_seen.insert(key);
    m_list.append(std::move(warning));
    return true;
}

void RenderWarnings::clear() {
    m_list.clear();
    m_seen.clear();
}

} // namespace render
