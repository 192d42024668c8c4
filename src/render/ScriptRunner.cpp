#include "ScriptRunner.h"
#include "ScriptRunnerEntry.h"

#include "QtColor.h"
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

// Ids of the objects every script sees besides the template's.
constexpr qint64 kEngine = -1;
constexpr qint64 kReport = -2;
constexpr int kModalOk = 1;
const std::vector<TemplateObject> kNoObjects;

QString fold(const QString& s) {
    return s.toLower();
}

QString styleKey(const void* base, const ObjectState& s) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(reinterpret_cast<quintptr>(base))
        .arg(s.fontColor ? s.fontColor->name(QColor::HexArgb) : QString())
        .arg(s.fontStyle ? *s.fontStyle : -1)
        .arg(s.fontSize ? *s.fontSize : -1)
        .arg(s.fontName.value_or(QString()))
        .arg(s.hAlign ? *s.hAlign : -1)
        .arg(s.vAlign ? *s.vAlign : -1)
        .arg(s.fill ? s.fill->name(QColor::HexArgb) + (s.fill->isValid() ? u'v' : u'n') : QString());
}

qint64 colorValue(const QColor& c) {
    return fromQColor(c).value();
}

QColor colorOf(const QVariant& v) {
    const auto n = script::toInt(v);
    if (!n) throw script::HostError{QStringLiteral("'%1' is not a colour").arg(v.toString())};
    return toQColor(report::Color(*n));
}

double numberOf(const QVariant& v, const QString& what) {
    const auto d = script::toDouble(v);
    if (!d) throw script::HostError{QStringLiteral("%1 needs a number").arg(what)};
    return *d;
}

int fontStyleBits(const QFont& f) {
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
}

int setBits(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantList) {
        int bits = 0;
        for (const QVariant& item : v.toList())
            bits |= static_cast<int>(script::toInt(item).value_or(0));
        return bits;
    }
    return static_cast<int>(script::toInt(v).value_or(0));
}

int hAlignOf(Qt::Alignment a, bool justify) {
    if (justify) return 3;
    if (a & Qt::AlignRight) return 1;
    if (a & Qt::AlignHCenter) return 2;
    return 0;
}

int vAlignOf(Qt::Alignment a) {
    if (a & Qt::AlignBottom) return 1;
    if (a & Qt::AlignVCenter) return 2;
    return 0;
}

} // namespace

ScriptRunner::ScriptRunner([[maybe_unused]] const ReportTemplate& report, const TfrxComponent* root,
                           ScriptServices& services, RenderWarnings& warnings, const QVariantMap& given,
                           bool dialogsAnswered, const QVariantMap& dialogGlobals)
    : m_services(services), m_warnings(warnings), m_root(root), m_dialogsAnswered(dialogsAnswered),
      m_dialogGlobals(dialogGlobals) {
    const QString source = root->Prop(report::attr::ScriptTextText);
    const QString language = root->Prop(report::attr::ScriptLanguage);
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        m_givenVariables.insert(fold(it.key()), it.value());
    if (!language.isEmpty() && language.compare(u"PascalScript", Qt::CaseInsensitive) != 0) {
        m_warnings.add(
            {WarningCause::Script,
             {},
             language,
             QStringLiteral("the report's script is written in %1, which is not run").arg(language)});
        return;
    }
    script::ScriptError error;
    m_program = script::Parser::parseProgram(source, &error);
    if (!m_program) {
        m_warnings.add(
            {WarningCause::Script, error.routine, error.toString(),
             QStringLiteral("the report's script cannot be read (%1); the report prints without it")
                 .arg(error.toString())});
        return;
    }
    if (!m_program->hasStatements()) return;
    m_interpreter = std::make_unique<script::Interpreter>(*m_program, *this);

    auto handlersOf = [&](Entry& e) {
        if (!e.source) return;
        for (const QLatin1StringView ev :
             {"OnBeforePrint"_L1, "OnAfterPrint"_L1, "OnAfterData"_L1, "OnAfterCalcHeight"_L1}) {
            const QString routine = e.source->Prop(ev);
            if (routine.isEmpty()) continue;
            // A handler the code does not define does nothing.
            if (const script::Routine* r = m_program->routinesByKey.value(fold(routine)))
                e.handlers.emplace_back(ev, r);
        }
    };
    for (const auto& page : report.pages) {
        Entry p;
        p.kind = Entry::Kind::Page;
        p.key = page.get();
        p.page = page.get();
        p.source = page->source;
        p.name = page->name;
        p.className = QStringLiteral("TfrxReportPage");
        handlersOf(p);
        addEntry(std::move(p));
        for (const auto& band : page->bands) {
            Entry b;
            b.kind = Entry::Kind::Band;
            b.key = band.get();
            b.band = band.get();
            b.page = page.get();
            b.source = band->source;
            b.name = band->name;
            b.className = band->source ? QString::fromLatin1(band->source->RawElementName()) : QString();
            handlersOf(b);
            const size_t bandId = m_entries.size();
            addEntry(std::move(b));
            for (const TemplateObject& o : band->objects) {
                Entry e;
                e.kind = Entry::Kind::Object;
                e.key = &o;
                e.object = &o;
                e.band = band.get();
                e.page = page.get();
                e.source = o.source;
                e.name = o.name;
                e.className = o.source ? QString::fromLatin1(o.source->RawElementName()) : QString();
                handlersOf(e);
                if (!e.handlers.empty()) m_entries[bandId].objectHandlers = true;
                addEntry(std::move(e));
            }
        }
    }
    addDialogs(root);
    bindAggregates();
}

ScriptRunner::~ScriptRunner() = default;

// Dialog pages ask the user before the report runs. Headless nobody answers: their controls
// hold what the template stored, or what the run was given (--set Edit1=...), and each
// dialog counts as confirmed.
void ScriptRunner::addDialogs(const TfrxComponent* root) {
    for (int i = 0; i < root->ObjectCount(); ++i) {
        const TfrxComponent* page = root->Objects(i);
        if (!dynamic_cast<const TfrxDialogPage*>(page)) continue;
        Entry d;
        d.kind = Entry::Kind::Dialog;
        d.key = page;
        d.source = page;
        d.name = page->Name();
        d.className = QStringLiteral("TfrxDialogPage");
        for (const QLatin1StringView ev : {"OnShow"_L1, "OnActivate"_L1})
            if (const script::Routine* r = m_program->routinesByKey.value(fold(page->Prop(ev))))
                d.handlers.emplace_back(ev, r);
        const size_t dialogId = m_entries.size();
        addEntry(std::move(d));
        page->ForEachDescendant([&](TfrxComponent* c) {
            Entry e;
            e.kind = Entry::Kind::Control;
            e.key = c;
            e.source = c;
            e.name = c->Name();
            e.className = QString::fromLatin1(c->RawElementName());
            if (const script::Routine* r = m_program->routinesByKey.value(fold(c->Prop(u"OnClick")))) {
                e.handlers.emplace_back("OnClick"_L1, r);
                if (m_entries[dialogId].okButton < 0 && c->PropInt(u"ModalResult") == kModalOk)
                    m_entries[dialogId].okButton = static_cast<qint64>(m_entries.size());
            }
            addEntry(std::move(e));
            return true;
        });
    }
}

void ScriptRunner::runDialogs() {
    // Shown to the user before the run: their handlers ran there, and what they left in the
    // script's variables comes with the answers.
    if (m_dialogsAnswered) {
        for (auto it = m_dialogGlobals.cbegin(); it != m_dialogGlobals.cend(); ++it)
            m_interpreter->setGlobal(fold(it.key()), it.value());
        return;
    }
    for (const Entry& e : m_entries)
        if (e.kind == Entry::Kind::Dialog) {
            fire(e, "OnShow"_L1);
            fire(e, "OnActivate"_L1);
            // Confirmed as by its OK button: that button's OnClick runs too.
            if (e.okButton >= 0) fire(m_entries[static_cast<size_t>(e.okButton)], "OnClick"_L1);
        }
    const QString run = m_root->Prop(report::attr::OnRunDialogs);
    if (const script::Routine* r = m_program->routinesByKey.value(fold(run)))
        runHandler(*r, report::attr::OnRunDialogs, {true});
}

std::optional<QVariant> ScriptRunner::controlProperty(const Entry& e, const QString& key) const {
    if (const auto it = m_controlValues.constFind(fold(e.name) + u'.' + key); it != m_controlValues.cend())
        return *it;
    // Given for the property (ComboBox1.ItemIndex) or for the control's main value (Edit1).
    if (const auto it = m_givenVariables.constFind(fold(e.name) + u'.' + key); it != m_givenVariables.cend())
        return *it;
    const auto given = m_givenVariables.constFind(fold(e.name));
    const bool hasGiven = given != m_givenVariables.cend();
    if (key == "text"_L1 || key == "caption"_L1) {
        if (hasGiven && key == "text"_L1) return given->toString();
        return e.source->Prop(key == "text"_L1 ? report::attr::Text : report::attr::Caption);
    }
    if (key == "checked"_L1) {
        if (hasGiven) {
            const QString v = given->toString().trimmed().toLower();
            return v == "1"_L1 || v == "true"_L1 || v == "yes"_L1;
        }
        return e.source->PropBool(report::attr::Checked);
    }
    if (key == "date"_L1 || key == "time"_L1) {
        const QVariant stored =
            hasGiven ? QVariant(*given) : QVariant(e.source->Prop(key == "date"_L1 ? u"Date" : u"Time"));
        if (const std::optional<double> serial = toNumber(stored)) return serialToDateTime(*serial);
        if (std::optional<QDateTime> d = toDateTime(stored)) return *d;
        return m_services.evalContext().now();
    }
    if (key == "itemindex"_L1)
        return hasGiven ? given->toString().toInt() : e.source->Prop(report::attr::ItemIndex).toInt();
    if (key == "modalresult"_L1) return qlonglong(1);
    if (key == "visible"_L1 || key == "enabled"_L1)
        return e.source->PropBool(key == "visible"_L1 ? report::attr::Visible : report::attr::Enabled, true);
    return std::nullopt;
}

void ScriptRunner::addEntry(Entry entry) {
    const qint64 id = static_cast<qint64>(m_entries.size());
    entry.id = id;
    if (!entry.name.isEmpty() && !m_byName.contains(fold(entry.name))) m_byName.insert(fold(entry.name), id);
    m_byPointer.insert(entry.key, id);
    m_refs.push_back(QVariant::fromValue(ObjectRef{id, {}, entry.className}));
    entry.senderArgs = {m_refs.back()};
    m_entries.push_back(std::move(entry));
}

QVariant ScriptRunner::ref(qint64 id, const QString& path) const {
    // Made once per object: handlers ask for them on every record.
    if (path.isEmpty() && id >= 0 && static_cast<size_t>(id) < m_refs.size())
        return m_refs[static_cast<size_t>(id)];
    ObjectRef r{id, path, {}};
    if (id >= 0 && static_cast<size_t>(id) < m_entries.size())
        r.className = m_entries[static_cast<size_t>(id)].className;
    return QVariant::fromValue(r);
}

// ---- the run's points ------------------------------------------------------------------------

void ScriptRunner::report(const script::ScriptError& error, const QString& handler) {
    const QString where =
        error.line > 0 ? QStringLiteral("line %1, column %2").arg(error.line).arg(error.column) : QString();
    const QString routine = error.routine.isEmpty() ? handler : error.routine;
    m_warnings.add({WarningCause::Script, routine, where,
                    (where.isEmpty() ? QString() : where + QStringLiteral(": ")) + error.message});
    if (error.fatal) m_stopped = true;
}

void ScriptRunner::runHandler(const script::Routine& routine, QAnyStringView event,
                              const QVariantList& args) {
    if (!isActive()) return;
    const QString saved = m_handler;
    m_handler = routine.name.isEmpty() ? event.toString() : routine.name;
    try {
        m_interpreter->call(routine, args);
    } catch (const script::ScriptException& e) {
        report(e.error, m_handler);
    }
    m_handler = saved;
}

void ScriptRunner::fire(const Entry& entry, QLatin1StringView event) {
    if (entry.handlers.empty() || !isActive()) return;
    const script::Routine* r = entry.handler(event);
    if (!r) return;
    const QVariantList args = r->params.empty() ? QVariantList() : entry.senderArgs;
    const TemplateBand* saved = m_firingBand;
    m_firingBand =
        entry.kind == Entry::Kind::Band || entry.kind == Entry::Kind::Object ? entry.band : nullptr;
    runHandler(*r, event, args);
    m_firingBand = saved;
}

void ScriptRunner::startPass() {
    m_states.clear();
    m_patched.clear();
    m_variables.clear();
    m_stopped = m_interpreter == nullptr;
    if (!m_interpreter) return;
    m_handler.clear();
    try {
        m_interpreter->reset();
        m_interpreter->runMain();
    } catch (const script::ScriptException& e) {
        report(e.error, QStringLiteral("main block"));
    }
    runDialogs();
    const QString start = m_root->Prop(report::attr::OnStartReport);
    if (const script::Routine* r = m_program->routinesByKey.value(fold(start)))
        runHandler(*r, report::attr::OnStartReport,
                   r->params.empty() ? QVariantList() : QVariantList{ref(kReport)});
}

void ScriptRunner::finishPass() {
    if (!isActive()) return;
    const QString stop = m_root->Prop(report::attr::OnStopReport);
    if (const script::Routine* r = m_program->routinesByKey.value(fold(stop)))
        runHandler(*r, report::attr::OnStopReport,
                   r->params.empty() ? QVariantList() : QVariantList{ref(kReport)});
}

void ScriptRunner::pageStarted(const TemplatePage& page) {
    const qint64 id = m_byPointer.value(&page, -1);
    if (id >= 0) fire(m_entries[static_cast<size_t>(id)], "OnBeforePrint"_L1);
}

void ScriptRunner::pageFinished(const TemplatePage& page) {
    const qint64 id = m_byPointer.value(&page, -1);
    if (id >= 0) fire(m_entries[static_cast<size_t>(id)], "OnAfterPrint"_L1);
}

void ScriptRunner::beforeBand(const TemplateBand& band) {
    if (!isActive()) return;
    const qint64 id = m_byPointer.value(&band, -1);
    if (id < 0) return;
    fire(m_entries[static_cast<size_t>(id)], "OnBeforePrint"_L1);
    for (const TemplateObject& o :
         m_entries[static_cast<size_t>(id)].objectHandlers ? band.objects : kNoObjects) {
        const qint64 oid = m_byPointer.value(&o, -1);
        if (oid < 0) continue;
        const Entry& e = m_entries[static_cast<size_t>(oid)];
        fire(e, "OnBeforePrint"_L1);
        fire(e, "OnAfterData"_L1);
    }
    fire(m_entries[static_cast<size_t>(id)], "OnAfterCalcHeight"_L1);
}

void ScriptRunner::afterBand(const TemplateBand& band) {
    if (!isActive()) return;
    const qint64 id = m_byPointer.value(&band, -1);
    if (id < 0) return;
    for (const TemplateObject& o :
         m_entries[static_cast<size_t>(id)].objectHandlers ? band.objects : kNoObjects) {
        const qint64 oid = m_byPointer.value(&o, -1);
        if (oid >= 0) fire(m_entries[static_cast<size_t>(oid)], "OnAfterPrint"_L1);
    }
    fire(m_entries[static_cast<size_t>(id)], "OnAfterPrint"_L1);
}

// ---- state ------------------------------------------------------------------------------------

const ObjectState* ScriptRunner::stateIf(const void* key) const {
    const auto it = m_states.constFind(key);
    return it == m_states.cend() ? nullptr : &*it;
}

ObjectState& ScriptRunner::stateOf(const Entry& entry) {
    auto it = m_states.find(entry.key);
    if (it == m_states.end()) {
        ++m_stateChanges;
        it = m_states.insert(entry.key, ObjectState());
    }
    return *it;
}

bool ScriptRunner::pageVisible(const TemplatePage& page) const {
    const ObjectState* s = stateIf(&page);
    return !s || s->visible.value_or(true);
}

bool ScriptRunner::bandVisible(const TemplateBand& band) const {
    const ObjectState* s = stateIf(&band);
    return s && s->visible ? *s->visible : band.visible;
}

bool ScriptRunner::bandStartsNewPage(const TemplateBand& band) const {
    const ObjectState* s = stateIf(&band);
    return s && s->startNewPage ? *s->startNewPage : band.startNewPage;
}

double ScriptRunner::bandHeight(const TemplateBand& band) const {
    const ObjectState* s = stateIf(&band);
    return s && s->height ? std::max(0.0, *s->height) : band.height;
}

std::shared_ptr<const TextStyle> ScriptRunner::patchedTextStyle(const std::shared_ptr<const TextStyle>& base,
                                                                const ObjectState& s) {
    if (!base || (!s.fontColor && !s.fontStyle && !s.fontSize && !s.fontName && !s.hAlign && !s.vAlign))
        return base;
    const QString key = styleKey(base.get(), s);
    // Kept for the run: the layout caches font metrics by style.
    if (const auto it = m_textStyles.constFind(key); it != m_textStyles.cend()) return *it;
    auto t = std::make_shared<TextStyle>(*base);
    if (s.fontColor) t->color = *s.fontColor;
    if (s.fontStyle) {
        t->font.setBold(*s.fontStyle & 1);
        t->font.setItalic(*s.fontStyle & 2);
        t->font.setUnderline(*s.fontStyle & 4);
        t->font.setStrikeOut(*s.fontStyle & 8);
    }
    if (s.fontSize && *s.fontSize > 0) t->font.setPixelSize(std::max(1, qRound(*s.fontSize * 96.0 / 72.0)));
    if (s.fontName) t->font.setFamily(*s.fontName);
    if (s.hAlign) {
        t->alignment &= ~Qt::AlignHorizontal_Mask;
        t->justify = *s.hAlign == 3;
        t->alignment |= *s.hAlign == 1 ? Qt::AlignRight : *s.hAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    }
    if (s.vAlign) {
        t->alignment &= ~Qt::AlignVertical_Mask;
        t->alignment |= *s.vAlign == 1 ? Qt::AlignBottom : *s.vAlign == 2 ? Qt::AlignVCenter : Qt::AlignTop;
    }
    m_textStyles.insert(key, t);
    return t;
}

std::shared_ptr<const BoxStyle> ScriptRunner::patchedBoxStyle(const std::shared_ptr<const BoxStyle>& base,
                                                              const ObjectState& s) {
    if (!base || !s.fill) return base;
    const QString key = QStringLiteral("%1|%2%3")
                            .arg(reinterpret_cast<quintptr>(base.get()))
                            .arg(s.fill->name(QColor::HexArgb))
                            .arg(s.fill->isValid() ? u'v' : u'n');
    if (const auto it = m_boxStyles.constFind(key); it != m_boxStyles.cend()) return *it;
    auto b = std::make_shared<BoxStyle>(*base);
    b->fill = *s.fill;
    m_boxStyles.insert(key, b);
    return b;
}

const TemplateBand& ScriptRunner::effective(const TemplateBand& band) {
    if (m_states.isEmpty()) return band;
    Patched& p = m_patched[&band];
    // Nothing changed since the last record: the same band as then.
    if (p.checked == m_stateChanges && p.result) return *p.result;
    p.checked = m_stateChanges;
    p.result = &band;
    const ObjectState* bandState = stateIf(&band);
    int generation = bandState ? bandState->generation : 0;
    bool touched = bandState != nullptr;
    for (const TemplateObject& o : band.objects)
        if (const ObjectState* s = stateIf(&o)) {
            generation += s->generation;
            touched = true;
        }
    if (!touched) return band;
    p.result = p.band.get();
    if (p.band && p.generation == generation) return *p.band;
    auto copy = std::make_shared<TemplateBand>(band);
    if (bandState && bandState->height) copy->height = std::max(0.0, *bandState->height);
    for (TemplateObject& o : copy->objects) {
        const size_t index = static_cast<size_t>(&o - copy->objects.data());
        const ObjectState* s = stateIf(&band.objects[index]);
        if (!s) continue;
        if (s->visible) o.visible = *s->visible;
        if (s->printable && !*s->printable) o.visible = false;
        if (s->left) o.rect.moveLeft(*s->left);
        if (s->top) o.rect.moveTop(*s->top);
        if (s->width) o.rect.setWidth(*s->width);
        if (s->height) o.rect.setHeight(*s->height);
        if (s->text && o.type == ObjectType::Memo) {
            o.text = *s->text;
            o.memo = o.allowExpressions ? splitMemoText(o.text, o.memo.open, o.memo.close)
                                        : splitMemoText(o.text, {}, {});
        }
        o.textStyle = patchedTextStyle(o.textStyle, *s);
        o.boxStyle = patchedBoxStyle(o.boxStyle, *s);
        if (o.stretch != StretchMode::None) copy->hasStretchingObjects = true;
    }
    p.band = std::move(copy);
    p.generation = generation;
    p.result = p.band.get();
    return *p.band;
}

// ---- what [...] expressions see ----------------------------------------------------------------

std::optional<QVariant> ScriptRunner::global(const QString& name) const {
    if (!m_interpreter) return std::nullopt;
    std::optional<QVariant> v = m_interpreter->global(fold(name));
    if (v && (script::isObjectRef(*v) || script::isArray(*v))) return std::nullopt;
    return v;
}

QVariant ScriptRunner::variableValue(const QVariant& stored) {
    // Text set into a variable is an expression, as report variables hold: '''a''' is the text a.
    if (!script::isText(stored)) return stored;
    const Expression e = Expression::parse(stored.toString());
    if (!e.isValid()) return stored;
    try {
        return evaluate(*e.root(), m_services.evalContext());
    } catch (const EvalError&) {
        return stored;
    }
}

std::optional<QVariant> ScriptRunner::variable(const QString& name) {
    const QString key = fold(name);
    if (const auto it = m_variables.constFind(key); it != m_variables.cend()) return variableValue(*it);
    if (const auto it = m_givenVariables.constFind(key); it != m_givenVariables.cend()) return *it;
    return std::nullopt;
}

std::optional<QVariant> ScriptRunner::function(const QString& name, const QVariantList& args) {
    if (!isActive()) return std::nullopt;
    const script::Routine* r = m_program->routinesByKey.value(fold(name));
    if (!r || !r->isFunction) return std::nullopt;
    try {
        return m_interpreter->call(*r, args);
    } catch (const script::ScriptException& e) {
        report(e.error, r->name);
        throw EvalError{WarningCause::Script, e.error.toString()};
    }
}

std::optional<QVariant> ScriptRunner::member(const QString& object, const QString& propertyName) {
    const auto it = m_byName.constFind(fold(object));
    if (it == m_byName.cend()) return std::nullopt;
    try {
        std::optional<QVariant> v = property(script::toObjectRef(ref(*it)), fold(propertyName));
        if (v && script::isObjectRef(*v)) return std::nullopt;
        return v;
    } catch (const script::HostError&) {
        return std::nullopt;
    }
}

// ---- script::Host -------------------------------------------------------------------------------

std::optional<QVariant> ScriptRunner::name(const QString& key) {
    if (key == "engine"_L1) return ref(kEngine);
    if (key == "report"_L1) return ref(kReport);
    if (const auto it = m_byName.constFind(key); it != m_byName.cend()) return ref(*it);
    // Report variables (also those the host program fills in), fields, Page# and the like.
    try {
        return m_services.evalContext().name(key);
    } catch (const EvalError&) {
        return std::nullopt;
    }
}

std::optional<QVariant> ScriptRunner::constantName(const QString& key) {
    // The report's objects: report variables and fields change, so they are asked each time.
    if (key == "engine"_L1) return ref(kEngine);
    if (key == "report"_L1) return ref(kReport);
    if (const auto it = m_byName.constFind(key); it != m_byName.cend()) return ref(*it);
    return std::nullopt;
}

QString ScriptRunner::text(const QVariant& value) {
    if (script::isObjectRef(value)) {
        const qint64 id = script::toObjectRef(value).id;
        return id >= 0 && static_cast<size_t>(id) < m_entries.size() ? m_entries[static_cast<size_t>(id)].name
                                                                     : QString();
    }
    return toText(value, m_services.evalContext().formatSettings());
}

QVariant ScriptRunner::field(const QString& text) {
    auto it = m_fieldExpressions.find(text);
    if (it == m_fieldExpressions.end()) it = m_fieldExpressions.insert(text, Expression::parse(text));
    return fieldValue(*it);
}

QVariant ScriptRunner::fieldAt(const script::Expr& at) {
    auto site = m_fieldSites.constFind(&at);
    if (site == m_fieldSites.cend()) site = m_fieldSites.insert(&at, Expression::parse(at.text));
    return fieldValue(*site);
}

QVariant ScriptRunner::fieldValue(const Expression& e) {
    if (!e.isValid())
        throw script::HostError{QStringLiteral("<%1> cannot be read: %2").arg(e.source(), e.errorString())};
    try {
        // <T."F"> alone, the common case, is read straight from the table.
        const ExprNode& root = *e.root();
        if (root.kind == ExprNode::Kind::Field)
            return m_services.evalContext().field(root.table, root.name, root.value.isValid());
        return evaluate(root, m_services.evalContext());
    } catch (const EvalError& err) {
        throw script::HostError{err.message};
    }
}

std::optional<QVariant> ScriptRunner::call(const QString& key, QVariantList& args) {
    EvalContext& context = m_services.evalContext();
    if (key == "set"_L1 && args.size() == 2) {
        m_variables.insert(fold(text(args[0])), args[1]);
        return QVariant();
    }
    if (key == "get"_L1 && args.size() == 1) return variable(text(args[0])).value_or(QVariant());
    if (key == "str"_L1 && args.size() == 1) return text(args[0]);
    if (key == "iif"_L1 && args.size() == 3) {
        try {
            return script::truthOf(args[0]) ? args[1] : args[2];
        } catch (const script::ValueError& e) {
            throw script::HostError{e.message};
        }
    }
    if (key == "showmessage"_L1 && args.size() == 1) {
        // Headless there is nobody to show it to: it becomes a warning (the preview shows a box).
        m_warnings.add({WarningCause::Script, QStringLiteral("ShowMessage"), text(args[0]), text(args[0])});
        return QVariant();
    }
    if (isAggregateFunction(key))
        throw script::HostError{QStringLiteral("%1 cannot be counted here").arg(key.toUpper())};
    try {
        return callFunction(key, args, context);
    } catch (const EvalError& e) {
        throw script::HostError{e.message};
    }
}

std::optional<QVariant> ScriptRunner::property(const ObjectRef& object, const QString& key) {
    if (object.id == kEngine) {
        if (key == "cury"_L1) return m_services.currentY();
        if (key == "freespace"_L1) return m_services.freeSpace();
        if (key == "pageheight"_L1) return m_services.pageHeight();
        if (key == "pagewidth"_L1) return m_services.pageWidth();
        if (key == "finalpass"_L1) return m_services.isFinalPass();
        return std::nullopt;
    }
    if (object.id == kReport) {
        if (key == "variables"_L1) return ref(kReport, QStringLiteral("variables"));
        if (key == "engine"_L1) return ref(kEngine);
        return std::nullopt;
    }
    if (object.id < 0 || static_cast<size_t>(object.id) >= m_entries.size()) return std::nullopt;
    const Entry& e = m_entries[static_cast<size_t>(object.id)];
    const ObjectState* s = stateIf(e.key);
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
    if (object.path == "font"_L1) {
        const QFont font = o.textStyle ? o.textStyle->font : QFont();
        if (key == "style"_L1) return s && s->fontStyle ? *s->fontStyle : fontStyleBits(font);
        if (key == "color"_L1)
            return colorValue(s && s->fontColor ? *s->fontColor
                              : o.textStyle     ? o.textStyle->color
                                                : QColor(Qt::black));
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
            return qlonglong(t.isEmpty() ? 0 : t.count(u'\n') + 1);
        }
        return std::nullopt;
    }
    if (!object.path.isEmpty()) return std::nullopt;
    if (key == "visible"_L1) return s && s->visible ? *s->visible : o.visible;
    if (key == "printable"_L1) return s && s->printable ? *s->printable : true;
    if (key == "text"_L1) return s && s->text ? *s->text : o.text;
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

bool ScriptRunner::setProperty(const ObjectRef& object, const QString& key, const QVariant& value) {
    if (object.id == kEngine) {
        if (key == "cury"_L1) {
            m_services.setCurrentY(numberOf(value, QStringLiteral("Engine.CurY")));
            return true;
        }
        return false;
    }
    if (object.id < 0 || static_cast<size_t>(object.id) >= m_entries.size()) return false;
    const Entry& e = m_entries[static_cast<size_t>(object.id)];
    if (e.kind == Entry::Kind::Dialog || e.kind == Entry::Kind::Control) {
        if (!controlProperty(e, key)) return false;
        m_controlValues.insert(fold(e.name) + u'.' + key, value);
        return true;
    }
    ObjectState& s = stateOf(e);
    auto changed = [&](auto& field, auto v) {
        if (field && *field == v) return true;
        field = v;
        ++s.generation;
        ++m_stateChanges;
        return true;
    };
    auto flag = [&](const QVariant& v) {
        try {
            return script::truthOf(v);
        } catch (const script::ValueError& err) {
            throw script::HostError{err.message};
        }
    };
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
    if (key == "halign"_L1)
        return changed(s.hAlign, static_cast<int>(numberOf(value, QStringLiteral("HAlign"))));
    if (key == "valign"_L1)
        return changed(s.vAlign, static_cast<int>(numberOf(value, QStringLiteral("VAlign"))));
    return false;
}

std::optional<QVariant> ScriptRunner::method(const ObjectRef& object, const QString& key,
                                             const QVariantList& args) {
    if (object.id == kEngine) {
        if (key == "newpage"_L1 && args.isEmpty()) {
            m_services.breakPage();
            return QVariant();
        }
        if (key == "newcolumn"_L1 && args.isEmpty()) {
            m_services.breakColumn();
            return QVariant();
        }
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
    if (object.id == kReport && object.path == "variables"_L1 && index.size() == 1) {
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
    if (object.id == kReport && object.path == "variables"_L1 && index.size() == 1) {
        m_variables.insert(fold(text(index[0])), value);
        return true;
    }
    return false;
}

} // namespace render
