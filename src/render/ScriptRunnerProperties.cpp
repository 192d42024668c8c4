// How report code reads and sets the properties of the report's objects, and calls their methods.
#include "QtColor.h"
#include "ScriptRunner.h"
#include "ScriptRunnerEntry.h"
#include "Value.h"
#include "report/AttributeNames.h"
#include "report/Page.h"
#include "report/ReportComponent.h"
#include "script/Parser.h"
#include "script/ValueOps.h"

namespace render {

using namespace Qt::StringLiterals;
using script::ObjectRef;

namespace {

// Colours reach code as the integer of the report's colour type, not as a QColor.
qint64 colorValue(const QColor& c) {
    return fromQColor(c).value();
}

// Anything script::toInt cannot convert fails as a script error naming the value.
QColor colorOf(const QVariant& v) {
    const auto n = script::toInt(v);
    if (!n) throw script::HostError{QStringLiteral("'%1' is not a colour").arg(v.toString())};
    return toQColor(report::Color(*n));
}

// `what` names the property in the error, such as "Font.Size".
double numberOf(const QVariant& v, const QString& what) {
    const auto d = script::toDouble(v);
    if (!d) throw script::HostError{QStringLiteral("%1 needs a number").arg(what)};
    return *d;
}

// Font.Style bits: bold 1, italic 2, underline 4, strikeout 8; bold italic gives 3.
int fontStyleBits(const QFont& f) {
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
}

// A set such as [fsBold, fsItalic] arrives as a list whose items are ORed. Items or a scalar that
// are not integers count as 0.
int setBits(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantList) {
        int bits = 0;
        for (const QVariant& item : v.toList())
            bits |= static_cast<int>(script::toInt(item).value_or(0));
        return bits;
    }
    return static_cast<int>(script::toInt(v).value_or(0));
}

// Justify wins over the alignment flags: 3, then right 1, centre 2, otherwise 0.
int hAlignOf(Qt::Alignment a, bool justify) {
    if (justify) return 3;
    if (a & Qt::AlignRight) return 1;
    if (a & Qt::AlignHCenter) return 2;
    return 0;
}

// Bottom 1, centre 2, otherwise 0 (top).
int vAlignOf(Qt::Alignment a) {
    if (a & Qt::AlignBottom) return 1;
    if (a & Qt::AlignVCenter) return 2;
    return 0;
}

} // namespace

// Keys are matched only in lower case. Engine and Report are served by their fixed ids, and
// entries by index into m_entries. For each property a value set by code takes precedence over the
// template's. nullopt means the property is not known here.
std::optional<QVariant> ScriptRunner::property(const ObjectRef& object, const QString& key) {
    if (object.id == kScriptEngineId) {
        if (key == "cury"_L1) return m_services.currentY();
        if (key == "freespace"_L1) return m_services.freeSpace();
        if (key == "pageheight"_L1) return m_services.pageHeight();
        if (key == "pagewidth"_L1) return m_services.pageWidth();
        if (key == "finalpass"_L1) return m_services.isFinalPass();
        return std::nullopt;
    }
    if (object.id == kScriptReportId) {
        // The reference with path "variables" is what indexed and setIndexed later recognise as
        // Report.Variables.
        if (key == "variables"_L1) return ref(kScriptReportId, QStringLiteral("variables"));
        if (key == "engine"_L1) return ref(kScriptEngineId);
        return std::nullopt;
    }
    // Any other negative id, or an id past the entries, is not one of this runner's objects.
    if (object.id < 0 || static_cast<size_t>(object.id) >= m_entries.size()) return std::nullopt;
    const Entry& e = m_entries[static_cast<size_t>(object.id)];
    // s stays null until code sets something on this object, and then every read below falls back
    // to the template.
    const ObjectState* s = stateIf(e.key);
    // Name is answered before the kind checks, so every kind of entry has it.
    if (key == "name"_L1) return e.name;
    if (e.kind == Entry::Kind::Page) {
        if (key == "visible"_L1) return pageVisible(*e.page);
        return std::nullopt;
    }
    if (e.kind == Entry::Kind::Dialog || e.kind == Entry::Kind::Control) return controlProperty(e, key);
    if (e.kind == Entry::Kind::Band) {
        const TemplateBand& b = *e.band;
        if (key == "visible"_L1) return bandVisible(b);
        if (key == "height"_L1) return bandHeight(b);
        if (key == "startnewpage"_L1) return bandStartsNewPage(b);
        if (key == "top"_L1) return b.designTop;
        if (key == "left"_L1) return b.left;
        if (key == "width"_L1) return b.width;
        return std::nullopt;
    }
    const TemplateObject& o = *e.object;
    // A non-empty path marks a sub-object reference made by ref(id, "font") or ref(id, "memo").
    if (object.path == "font"_L1) {
        const QFont font = o.textStyle ? o.textStyle->font : QFont();
        if (key == "style"_L1) return s && s->fontStyle ? *s->fontStyle : fontStyleBits(font);
        if (key == "color"_L1)
            return colorValue(s && s->fontColor ? *s->fontColor
                              : o.textStyle     ? o.textStyle->color
                                                : QColor(Qt::black));
        // Pixel sizes are turned into points at 96 per inch and rounded; 16 px gives 12.
        if (key == "size"_L1)
            return s && s->fontSize
                       ? *s->fontSize
                       : qRound(font.pixelSize() > 0 ? font.pixelSize() * 72.0 / 96.0 : font.pointSizeF());
        if (key == "name"_L1) return s && s->fontName ? *s->fontName : font.family();
        return std::nullopt;
    }
    if (object.path == "memo"_L1) {
        if (key == "text"_L1) return s && s->text ? *s->text : o.text;
        if (key == "count"_L1) {
            const QString t = s && s->text ? *s->text : o.text;
            // Lines are counted by '\n'. Empty text gives 0 and "a\r\nb" gives 2, so texts built
            // by Memo.Add count correctly.
            return qlonglong(t.isEmpty() ? 0 : t.count(u'\n') + 1);
        }
        return std::nullopt;
    }
    if (!object.path.isEmpty()) return std::nullopt;
    if (key == "visible"_L1) return s && s->visible ? *s->visible : o.visible;
    // No template value is read, so Printable reads true until code sets it.
    if (key == "printable"_L1) return s && s->printable ? *s->printable : true;
    if (key == "text"_L1) return s && s->text ? *s->text : o.text;
    // Memo and Lines both return the memo sub-reference, whose Text and Count are served above.
    if (key == "memo"_L1 || key == "lines"_L1) return ref(object.id, QStringLiteral("memo"));
    if (key == "font"_L1) return ref(object.id, QStringLiteral("font"));
    if (key == "left"_L1) return s && s->left ? *s->left : o.rect.left();
    if (key == "top"_L1) return s && s->top ? *s->top : o.rect.top();
    if (key == "width"_L1) return s && s->width ? *s->width : o.rect.width();
    if (key == "height"_L1) return s && s->height ? *s->height : o.rect.height();
    if (key == "color"_L1)
        return colorValue(s && s->fill ? *s->fill : o.boxStyle ? o.boxStyle->fill : QColor());
    if (key == "halign"_L1)
        return s && s->hAlign ? *s->hAlign
               : o.textStyle  ? hAlignOf(o.textStyle->alignment, o.textStyle->justify)
                              : 0;
    if (key == "valign"_L1)
        return s && s->vAlign ? *s->vAlign : o.textStyle ? vAlignOf(o.textStyle->alignment) : 0;
    return std::nullopt;
}

// Returns false for keys it does not take, and true once a value is accepted, even an unchanged
// one. Invalid values throw HostError from numberOf, colorOf or flag.
bool ScriptRunner::setProperty(const ObjectRef& object, const QString& key, const QVariant& value) {
    if (object.id == kScriptEngineId) {
        if (key == "cury"_L1) {
            m_services.setCurrentY(numberOf(value, QStringLiteral("Engine.CurY")));
            return true;
        }
        return false;
    }
    if (object.id < 0 || static_cast<size_t>(object.id) >= m_entries.size()) return false;
    const Entry& e = m_entries[static_cast<size_t>(object.id)];
    if (e.kind == Entry::Kind::Dialog || e.kind == Entry::Kind::Control) {
        // Only properties controlProperty can read may be set. The value is kept under the folded
        // control name, a dot and the key, e.g. "edit1.text".
        if (!controlProperty(e, key)) return false;
        m_controlValues.insert(foldScriptName(e.name) + u'.' + key, value);
        return true;
    }
    ObjectState& s = stateOf(e);
    // An equal value leaves generation and m_stateChanges alone, so patched bands and styles built
    // from this state are not redone. The first set of a field always counts, even if it matches
    // the template.
    auto changed = [&](auto& field, auto v) {
        if (field && *field == v) return true;
        field = v;
        ++s.generation;
        ++m_stateChanges;
        return true;
    };
    // Value errors are rethrown as HostError so they are reported like the other property errors.
    auto flag = [&](const QVariant& v) {
        try {
            return script::truthOf(v);
        } catch (const script::ValueError& err) {
            throw script::HostError{err.message};
        }
    };
    // Of a page, code can only set Visible.
    if (e.kind == Entry::Kind::Page) {
        if (key == "visible"_L1) return changed(s.visible, flag(value));
        return false;
    }
    if (e.kind == Entry::Kind::Band) {
        if (key == "visible"_L1) return changed(s.visible, flag(value));
        if (key == "height"_L1) return changed(s.height, numberOf(value, QStringLiteral("Height")));
        if (key == "startnewpage"_L1) return changed(s.startNewPage, flag(value));
        return false;
    }
    if (object.path == "font"_L1) {
        if (key == "style"_L1) return changed(s.fontStyle, setBits(value));
        if (key == "color"_L1) return changed(s.fontColor, colorOf(value));
        if (key == "size"_L1) return changed(s.fontSize, numberOf(value, QStringLiteral("Font.Size")));
        if (key == "name"_L1) return changed(s.fontName, text(value));
        return false;
    }
    if (object.path == "memo"_L1) {
        if (key == "text"_L1) return changed(s.text, text(value));
        return false;
    }
    if (!object.path.isEmpty()) return false;
    if (key == "visible"_L1) return changed(s.visible, flag(value));
    if (key == "printable"_L1) return changed(s.printable, flag(value));
    // Memo1.Memo := 'x' sets the lines as one text.
    if (key == "text"_L1 || key == "memo"_L1 || key == "lines"_L1) return changed(s.text, text(value));
    if (key == "left"_L1) return changed(s.left, numberOf(value, QStringLiteral("Left")));
    if (key == "top"_L1) return changed(s.top, numberOf(value, QStringLiteral("Top")));
    if (key == "width"_L1) return changed(s.width, numberOf(value, QStringLiteral("Width")));
    if (key == "height"_L1) return changed(s.height, numberOf(value, QStringLiteral("Height")));
    if (key == "color"_L1) return changed(s.fill, colorOf(value));
    // The number is truncated, so 2.7 sets 2.
    if (key == "halign"_L1)
        return changed(s.hAlign, static_cast<int>(numberOf(value, QStringLiteral("HAlign"))));
    if (key == "valign"_L1)
        return changed(s.vAlign, static_cast<int>(numberOf(value, QStringLiteral("VAlign"))));
    return false;
}

std::optional<QVariant> ScriptRunner::method(const ObjectRef& object, const QString& key,
                                             const QVariantList& args) {
    if (object.id == kScriptEngineId) {
        // Engine methods are matched only with their exact argument count. Other calls fall
        // through to nullopt.
        if (key == "newpage"_L1 && args.isEmpty()) {
            m_services.breakPage();
            return QVariant();
        }
        if (key == "newcolumn"_L1 && args.isEmpty()) {
            m_services.breakColumn();
            return QVariant();
        }
        // A ShowBand call whose argument is not a band is an error, not an unknown method.
        if (key == "showband"_L1 && args.size() == 1 && script::isObjectRef(args[0])) {
            const qint64 id = script::toObjectRef(args[0]).id;
            if (id >= 0 && static_cast<size_t>(id) < m_entries.size() &&
                m_entries[static_cast<size_t>(id)].kind == Entry::Kind::Band) {
                m_services.showBand(*m_entries[static_cast<size_t>(id)].band);
                return QVariant();
            }
            throw script::HostError{QStringLiteral("Engine.ShowBand needs a band")};
        }
        return std::nullopt;
    }
    if (object.id >= 0 && static_cast<size_t>(object.id) < m_entries.size() &&
        m_entries[static_cast<size_t>(object.id)].kind == Entry::Kind::Dialog && key == "showmodal"_L1)
        return qlonglong(1); // confirmed: nobody is there to answer
    // Clear and Add go through property and setProperty, so they change the state and count as
    // changes like an assignment to Text.
    if (object.path == "memo"_L1 && object.id >= 0 && static_cast<size_t>(object.id) < m_entries.size()) {
        const Entry& e = m_entries[static_cast<size_t>(object.id)];
        if (e.kind != Entry::Kind::Object) return std::nullopt;
        const QString current = property(object, QStringLiteral("text")).value_or(QString()).toString();
        if (key == "clear"_L1 && args.isEmpty()) {
            setProperty(object, QStringLiteral("text"), QString());
            return QVariant();
        }
        if (key == "add"_L1 && args.size() == 1) {
            setProperty(object, QStringLiteral("text"),
                        current.isEmpty() ? text(args[0]) : current + QStringLiteral("\r\n") + text(args[0]));
            return QVariant();
        }
    }
    return std::nullopt;
}

std::optional<QVariant> ScriptRunner::indexed(const ObjectRef& object, const QVariantList& index) {
    // Report.Variables['x'] first tries variable(), then the evaluation context's names. An
    // EvalError there becomes a script error.
    if (object.id == kScriptReportId && object.path == "variables"_L1 && index.size() == 1) {
        const QString name = text(index[0]);
        if (std::optional<QVariant> v = variable(name)) return v;
        try {
            return m_services.evalContext().name(name);
        } catch (const EvalError& e) {
            throw script::HostError{e.message};
        }
    }
    return std::nullopt;
}

bool ScriptRunner::setIndexed(const ObjectRef& object, const QVariantList& index, const QVariant& value) {
    if (object.id == kScriptReportId && object.path == "variables"_L1 && index.size() == 1) {
        // The value goes to the code-set variables under the folded name;
        // Report.Variables['Total'] writes "total".
        m_variables.insert(foldScriptName(text(index[0])), value);
        return true;
    }
    return false;
}

} // namespace render
