/*
 * Runs a report's PascalScript alongside the render. The constructor parses the script and builds
 * one Entry for each page, band, object, dialog page and dialog control; an entry's id indexes
 * m_entries and m_refs, and entries are also looked up by folded name and by template pointer. The
 * layout calls startPass, then pageStarted, beforeBand, afterBand and pageFinished, then
 * finishPass; each fires the entry's resolved handlers through runHandler, which turns script
 * exceptions into warnings. Script changes to objects live in ObjectState records keyed by
 * template pointer, which the visibility queries and effective read back. As the script host it
 * also resolves names, fields, variables and calls.
 */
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

// The ModalResult a control needs to count as its dialog's OK button.
constexpr int kModalOk = 1;
// An empty list walked in place of a band's objects when none of them has handlers, so both band
// loops keep one form.
const std::vector<TemplateObject> kNoObjects;

// The key combines the base style's address with every override, using -1 or empty text for unset
// ones, so equal overrides on the same base share one patched style. The 'v' or 'n' suffix on the
// fill separates valid from invalid colours that have the same name.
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

} // namespace

ScriptRunner::ScriptRunner([[maybe_unused]] const ReportTemplate& report, const TfrxComponent* root,
                           ScriptServices& services, RenderWarnings& warnings, const QVariantMap& given,
                           bool dialogsAnswered, const QVariantMap& dialogGlobals)
    : m_services(services), m_warnings(warnings), m_root(root), m_dialogsAnswered(dialogsAnswered),
      m_dialogGlobals(dialogGlobals) {
    const QString source = root->Prop(report::attr::ScriptTextText);
    const QString language = root->Prop(report::attr::ScriptLanguage);
    // Given values are keyed by folded names, so lookups from the script, from control properties
    // and from variable match them whatever the case.
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        m_givenVariables.insert(foldScriptName(it.key()), it.value());
    // An empty language counts as PascalScript. Any other language stops setup with a warning and
    // leaves no interpreter, so startPass marks every pass as stopped.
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
    // A script with no statements gets no interpreter, and its dialogs and aggregates are not set
    // up either.
    if (!m_program->hasStatements()) return;
    m_interpreter = std::make_unique<script::Interpreter>(*m_program, *this);

    // Handler routines are resolved once here, by folded name, so firing one later only searches
    // the entry's own list.
    auto handlersOf = [&](Entry& e) {
        if (!e.source) return;
        for (const QLatin1StringView ev :
             {"OnBeforePrint"_L1, "OnAfterPrint"_L1, "OnAfterData"_L1, "OnAfterCalcHeight"_L1}) {
            const QString routine = e.source->Prop(ev);
            if (routine.isEmpty()) continue;
            // A handler the code does not define does nothing.
            if (const script::Routine* r = m_program->routinesByKey.value(foldScriptName(routine)))
                e.handlers.emplace_back(ev, r);
        }
    };
    // Entries are added as a page, then each of its bands, then each band's objects, so ids follow
    // template order.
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
            // The id is taken before the move, so the band's entry can be flagged when any of its
            // objects has handlers; beforeBand and afterBand walk objects only for flagged bands.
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
    // Only direct children of root that are dialog pages are taken; every control anywhere below
    // such a page becomes its own entry.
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
            if (const script::Routine* r = m_program->routinesByKey.value(foldScriptName(page->Prop(ev))))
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
            // A control becomes its dialog's OK button only if it has a resolved OnClick routine
            // and a ModalResult equal to kModalOk; only the first such control counts. Its id is
            // the current size, because it is added next.
            if (const script::Routine* r =
                    m_program->routinesByKey.value(foldScriptName(c->Prop(report::attr::OnClick)))) {
                e.handlers.emplace_back("OnClick"_L1, r);
                if (m_entries[dialogId].okButton < 0 && c->PropInt(report::attr::ModalResult) == kModalOk)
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
        // Values from the earlier interactive run become script globals, and no dialog handlers or
        // OnRunDialogs are run.
        for (auto it = m_dialogGlobals.cbegin(); it != m_dialogGlobals.cend(); ++it)
            m_interpreter->setGlobal(foldScriptName(it.key()), it.value());
        return;
    }
    // Each dialog fires OnShow, then OnActivate, then its OK button's OnClick. After all dialogs,
    // the report's OnRunDialogs runs with true as its argument.
    for (const Entry& e : m_entries)
        if (e.kind == Entry::Kind::Dialog) {
            fire(e, "OnShow"_L1);
            fire(e, "OnActivate"_L1);
            // Confirmed as by its OK button: that button's OnClick runs too.
            if (e.okButton >= 0) fire(m_entries[static_cast<size_t>(e.okButton)], "OnClick"_L1);
        }
    const QString run = m_root->Prop(report::attr::OnRunDialogs);
    if (const script::Routine* r = m_program->routinesByKey.value(foldScriptName(run)))
        runHandler(*r, report::attr::OnRunDialogs, {true});
}

// The lookup order is: a value already stored for this control and property, then a value given as
// 'Name.prop', then property-specific rules that may use a value given for the bare control name,
// then the template. key is compared with lowercase names.
std::optional<QVariant> ScriptRunner::controlProperty(const Entry& e, const QString& key) const {
    if (const auto it = m_controlValues.constFind(foldScriptName(e.name) + u'.' + key);
        it != m_controlValues.cend())
        return *it;
    // Given for the property (ComboBox1.ItemIndex) or for the control's main value (Edit1).
    if (const auto it = m_givenVariables.constFind(foldScriptName(e.name) + u'.' + key);
        it != m_givenVariables.cend())
        return *it;
    const auto given = m_givenVariables.constFind(foldScriptName(e.name));
    const bool hasGiven = given != m_givenVariables.cend();
    if (key == "text"_L1 || key == "caption"_L1) {
        // A value given for the bare control name replaces Text but not Caption.
        if (hasGiven && key == "text"_L1) return given->toString();
        return e.source->Prop(key == "text"_L1 ? report::attr::Text : report::attr::Caption);
    }
    if (key == "checked"_L1) {
        if (hasGiven) {
            const QString v = given->toString().trimmed().toLower();
            // Only '1', 'true' or 'yes', after trimming and in any case, check the box; any other
            // given text, such as 'on', leaves it unchecked.
            return v == "1"_L1 || v == "true"_L1 || v == "yes"_L1;
        }
        return e.source->PropBool(report::attr::Checked);
    }
    if (key == "date"_L1 || key == "time"_L1) {
        const QVariant stored =
            hasGiven ? QVariant(*given)
                     : QVariant(e.source->Prop(key == "date"_L1 ? report::attr::Date : report::attr::Time));
        // A number is read as a serial date-time first, then as a date-time in text form. If
        // neither works, the evaluation context's now is returned.
        if (const std::optional<double> serial = toNumber(stored)) return serialToDateTime(*serial);
        if (std::optional<QDateTime> d = toDateTime(stored)) return *d;
        return m_services.evalContext().now();
    }
    if (key == "itemindex"_L1)
        return hasGiven ? given->toString().toInt() : e.source->Prop(report::attr::ItemIndex).toInt();
    // Always 1, the value of kModalOk, since each dialog counts as confirmed.
    if (key == "modalresult"_L1) return qlonglong(1);
    if (key == "visible"_L1 || key == "enabled"_L1)
        return e.source->PropBool(key == "visible"_L1 ? report::attr::Visible : report::attr::Enabled, true);
    return std::nullopt;
}

// The first entry with a given folded name keeps that name, so a later object with the same name
// is reachable only by pointer or id. Each entry's ObjectRef is made once and is also its single
// sender argument.
void ScriptRunner::addEntry(Entry entry) {
    const qint64 id = static_cast<qint64>(m_entries.size());
    entry.id = id;
    if (!entry.name.isEmpty() && !m_byName.contains(foldScriptName(entry.name)))
        m_byName.insert(foldScriptName(entry.name), id);
    m_byPointer.insert(entry.key, id);
    m_refs.push_back(QVariant::fromValue(ObjectRef{id, {}, entry.className}));
    entry.senderArgs = {m_refs.back()};
    m_entries.push_back(std::move(entry));
}

// A path, or an id with no entry, builds a fresh ObjectRef; its class name is filled in only for
// real entries.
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
    // The position appears only when the error carries a line. The error's own routine, when set,
    // is used in place of the handler name.
    const QString where =
        error.line > 0 ? QStringLiteral("line %1, column %2").arg(error.line).arg(error.column) : QString();
    const QString routine = error.routine.isEmpty() ? handler : error.routine;
    m_warnings.add({WarningCause::Script, routine, where,
                    (where.isEmpty() ? QString() : where + QStringLiteral(": ")) + error.message});
    // A fatal error marks the runner stopped for the rest of the pass.
    if (error.fatal) m_stopped = true;
}

// m_handler is saved and restored around the call, so a nested handler reports under its own name
// and the outer name returns afterwards.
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
    // The sender is passed only to routines that declare parameters.
    const QVariantList args = r->params.empty() ? QVariantList() : entry.senderArgs;
    const TemplateBand* saved = m_firingBand;
    // Band and object handlers record their band while they run; page and dialog handlers run with
    // none. The previous value is restored afterwards.
    m_firingBand =
        entry.kind == Entry::Kind::Band || entry.kind == Entry::Kind::Object ? entry.band : nullptr;
    runHandler(*r, event, args);
    m_firingBand = saved;
}

// Clears all per-pass state first, then runs the main block, the dialogs and OnStartReport in that
// order. A failure in the main block is reported, and the later steps still run while the runner
// stays active.
void ScriptRunner::startPass() {
    m_states.clear();
    m_patched.clear();
    m_variables.clear();
    // With no interpreter the pass starts out stopped.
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
    if (const script::Routine* r = m_program->routinesByKey.value(foldScriptName(start)))
        runHandler(*r, report::attr::OnStartReport,
                   r->params.empty() ? QVariantList() : QVariantList{ref(kScriptReportId)});
}

void ScriptRunner::finishPass() {
    if (!isActive()) return;
    const QString stop = m_root->Prop(report::attr::OnStopReport);
    if (const script::Routine* r = m_program->routinesByKey.value(foldScriptName(stop)))
        runHandler(*r, report::attr::OnStopReport,
                   r->params.empty() ? QVariantList() : QVariantList{ref(kScriptReportId)});
}

void ScriptRunner::pageStarted(const TemplatePage& page) {
    // A page with no entry fires nothing.
    const qint64 id = m_byPointer.value(&page, -1);
    if (id >= 0) fire(m_entries[static_cast<size_t>(id)], "OnBeforePrint"_L1);
}

void ScriptRunner::pageFinished(const TemplatePage& page) {
    const qint64 id = m_byPointer.value(&page, -1);
    if (id >= 0) fire(m_entries[static_cast<size_t>(id)], "OnAfterPrint"_L1);
}

// For each band: the band's OnBeforePrint, then OnBeforePrint and OnAfterData for each object,
// then the band's OnAfterCalcHeight. Objects are walked only when the band was flagged as having
// object handlers.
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

// Objects fire OnAfterPrint before their band does, the reverse of beforeBand, where the band
// fires first.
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
    // Null means no script has touched this template item during the pass.
    const auto it = m_states.constFind(key);
    return it == m_states.cend() ? nullptr : &*it;
}

// Creates the state on first use; in the shown code, only this creation increments m_stateChanges,
// the counter effective compares with its cache.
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
    // A page is hidden only when a state sets visible to false; otherwise it shows.
    return !s || s->visible.value_or(true);
}

bool ScriptRunner::bandVisible(const TemplateBand& band) const {
    const ObjectState* s = stateIf(&band);
    // A value set by the script wins over the template's value; the same rule holds for the
    // start-new-page and height queries below.
    return s && s->visible ? *s->visible : band.visible;
}

bool ScriptRunner::bandStartsNewPage(const TemplateBand& band) const {
    const ObjectState* s = stateIf(&band);
    return s && s->startNewPage ? *s->startNewPage : band.startNewPage;
}

double ScriptRunner::bandHeight(const TemplateBand& band) const {
    const ObjectState* s = stateIf(&band);
    // A negative height set by the script is clamped to 0.
    return s && s->height ? std::max(0.0, *s->height) : band.height;
}

// Returns base unchanged when no text override is set; otherwise it returns one shared copy for
// each combination of base and overrides.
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
        // fontStyle bits: 1 bold, 2 italic, 4 underline, 8 strike-out. For example, 5 gives bold
        // and underlined.
        t->font.setBold(*s.fontStyle & 1);
        t->font.setItalic(*s.fontStyle & 2);
        t->font.setUnderline(*s.fontStyle & 4);
        t->font.setStrikeOut(*s.fontStyle & 8);
    }
    // Points become pixels at 96 per inch, so 12 pt gives 16 px. Sizes of zero or less are
    // ignored, and tiny sizes round up to at least 1 px.
    if (s.fontSize && *s.fontSize > 0) t->font.setPixelSize(std::max(1, qRound(*s.fontSize * 96.0 / 72.0)));
    if (s.fontName) t->font.setFamily(*s.fontName);
    if (s.hAlign) {
        t->alignment &= ~Qt::AlignHorizontal_Mask;
        // hAlign 1 is right, 2 is centred, 3 is justified on a left base, and any other value is
        // left.
        t->justify = *s.hAlign == 3;
        t->alignment |= *s.hAlign == 1 ? Qt::AlignRight : *s.hAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    }
    if (s.vAlign) {
        t->alignment &= ~Qt::AlignVertical_Mask;
        // vAlign 1 is bottom, 2 is centred, and any other value is top.
        t->alignment |= *s.vAlign == 1 ? Qt::AlignBottom : *s.vAlign == 2 ? Qt::AlignVCenter : Qt::AlignTop;
    }
    m_textStyles.insert(key, t);
    return t;
}

std::shared_ptr<const BoxStyle> ScriptRunner::patchedBoxStyle(const std::shared_ptr<const BoxStyle>& base,
                                                              const ObjectState& s) {
    // Only the fill can change a box style; without a fill override the base is returned.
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

// Returns the template band itself when no script state touches it, otherwise a patched copy. Two
// checks decide: m_stateChanges tells whether a state was created since the last call, and the sum
// of the band's and objects' generations tells whether the copy must be rebuilt.
const TemplateBand& ScriptRunner::effective(const TemplateBand& band) {
    // With no state at all there is nothing to patch, and the cache is left alone.
    if (m_states.isEmpty()) return band;
    Patched& p = m_patched[&band];
    // Nothing changed since the last record: the same band as then.
    if (p.checked == m_stateChanges && p.result) return *p.result;
    p.checked = m_stateChanges;
    // Set before the checks, so a band with no state is cached as its own result.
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
    // The generations add up to what they were when the copy was made, so the copy is reused.
    if (p.band && p.generation == generation) return *p.band;
    auto copy = std::make_shared<TemplateBand>(band);
    if (bandState && bandState->height) copy->height = std::max(0.0, *bandState->height);
    for (TemplateObject& o : copy->objects) {
        // The position of the copied object finds the original at the same index, because states
        // are keyed by the template's objects, not by the copy's.
        const size_t index = static_cast<size_t>(&o - copy->objects.data());
        const ObjectState* s = stateIf(&band.objects[index]);
        if (!s) continue;
        if (s->visible) o.visible = *s->visible;
        // printable set to false hides the object even when visible was set to true.
        if (s->printable && !*s->printable) o.visible = false;
        if (s->left) o.rect.moveLeft(*s->left);
        if (s->top) o.rect.moveTop(*s->top);
        if (s->width) o.rect.setWidth(*s->width);
        if (s->height) o.rect.setHeight(*s->height);
        // Only memos take script text. The text is split again, with the memo's own brackets when
        // expressions are allowed and with empty brackets otherwise.
        if (s->text && o.type == ObjectType::Memo) {
            o.text = *s->text;
            o.memo = o.allowExpressions ? splitMemoText(o.text, o.memo.open, o.memo.close)
                                        : splitMemoText(o.text, {}, {});
        }
        o.textStyle = patchedTextStyle(o.textStyle, *s);
        o.boxStyle = patchedBoxStyle(o.boxStyle, *s);
        // The copy's flag is only ever set here, so a flag the template already carried is kept.
        if (o.stretch != StretchMode::None) copy->hasStretchingObjects = true;
    }
    p.band = std::move(copy);
    p.generation = generation;
    p.result = p.band.get();
    return *p.band;
}

// ---- what [...] expressions see ----------------------------------------------------------------

std::optional<QVariant> ScriptRunner::global(const QString& name) const {
    // Object references and arrays are kept from expressions, which see only plain values.
    if (!m_interpreter) return std::nullopt;
    std::optional<QVariant> v = m_interpreter->global(foldScriptName(name));
    if (v && (script::isObjectRef(*v) || script::isArray(*v))) return std::nullopt;
    return v;
}

QVariant ScriptRunner::variableValue(const QVariant& stored) {
    // Text set into a variable is an expression, as report variables hold: '''a''' is the text a.
    if (!script::isText(stored)) return stored;
    // Falls back to the stored text when parsing or evaluation fails.
    const Expression e = Expression::parse(stored.toString());
    if (!e.isValid()) return stored;
    try {
        return evaluate(*e.root(), m_services.evalContext());
    } catch (const EvalError&) {
        return stored;
    }
}

std::optional<QVariant> ScriptRunner::variable(const QString& name) {
    const QString key = foldScriptName(name);
    // Variables set by the script win over values given to the run; only text set by the script is
    // evaluated as an expression.
    if (const auto it = m_variables.constFind(key); it != m_variables.cend()) return variableValue(*it);
    if (const auto it = m_givenVariables.constFind(key); it != m_givenVariables.cend()) return *it;
    return std::nullopt;
}

std::optional<QVariant> ScriptRunner::function(const QString& name, const QVariantList& args) {
    // Only routines declared as functions are offered to expressions. A script error is recorded
    // as a warning and also rethrown as an EvalError, so the expression fails.
    if (!isActive()) return std::nullopt;
    const script::Routine* r = m_program->routinesByKey.value(foldScriptName(name));
    if (!r || !r->isFunction) return std::nullopt;
    try {
        return m_interpreter->call(*r, args);
    } catch (const script::ScriptException& e) {
        report(e.error, r->name);
        throw EvalError{WarningCause::Script, e.error.toString()};
    }
}

std::optional<QVariant> ScriptRunner::member(const QString& object, const QString& propertyName) {
    const auto it = m_byName.constFind(foldScriptName(object));
    if (it == m_byName.cend()) return std::nullopt;
    try {
        // Host errors and object references give nullopt, so an expression sees only plain
        // property values.
        std::optional<QVariant> v = property(script::toObjectRef(ref(*it)), foldScriptName(propertyName));
        if (v && script::isObjectRef(*v)) return std::nullopt;
        return v;
    } catch (const script::HostError&) {
        return std::nullopt;
    }
}

// ---- script::Host -------------------------------------------------------------------------------

std::optional<QVariant> ScriptRunner::name(const QString& key) {
    // engine and report come first, then named entries, so an object named like a report variable
    // hides that variable from the script.
    if (key == "engine"_L1) return ref(kScriptEngineId);
    if (key == "report"_L1) return ref(kScriptReportId);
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
    if (key == "engine"_L1) return ref(kScriptEngineId);
    if (key == "report"_L1) return ref(kScriptReportId);
    if (const auto it = m_byName.constFind(key); it != m_byName.cend()) return ref(*it);
    return std::nullopt;
}

QString ScriptRunner::text(const QVariant& value) {
    if (script::isObjectRef(value)) {
        // An object reference prints as its entry's name, or as empty text for an id with no
        // entry.
        const qint64 id = script::toObjectRef(value).id;
        return id >= 0 && static_cast<size_t>(id) < m_entries.size() ? m_entries[static_cast<size_t>(id)].name
                                                                     : QString();
    }
    return toText(value, m_services.evalContext().formatSettings());
}

QVariant ScriptRunner::field(const QString& text) {
    // Parsed field texts are cached by their text for the runner's lifetime.
    auto it = m_fieldExpressions.find(text);
    if (it == m_fieldExpressions.end()) it = m_fieldExpressions.insert(text, Expression::parse(text));
    return fieldValue(*it);
}

QVariant ScriptRunner::fieldAt(const script::Expr& at) {
    // Cached by the address of the script node, so each call site is parsed once.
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
        // Evaluation errors become host errors, which is the form the interpreter receives.
        throw script::HostError{err.message};
    }
}

std::optional<QVariant> ScriptRunner::call(const QString& key, QVariantList& args) {
    EvalContext& context = m_services.evalContext();
    // Set stores a script variable under the folded text of its first argument, and Get reads it
    // back through variable.
    if (key == "set"_L1 && args.size() == 2) {
        m_variables.insert(foldScriptName(text(args[0])), args[1]);
        return QVariant();
    }
    if (key == "get"_L1 && args.size() == 1) return variable(text(args[0])).value_or(QVariant());
    if (key == "str"_L1 && args.size() == 1) return text(args[0]);
    if (key == "iif"_L1 && args.size() == 3) {
        try {
            // Both branches have already been evaluated by the time IIf chooses between them.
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
    // Aggregates are refused here; every other name goes to callFunction, with its errors turned
    // into host errors.
    if (isAggregateFunction(key))
        throw script::HostError{QStringLiteral("%1 cannot be counted here").arg(key.toUpper())};
    try {
        return callFunction(key, args, context);
    } catch (const EvalError& e) {
        throw script::HostError{e.message};
    }
}

} // namespace render
