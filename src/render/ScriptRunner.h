#pragma once

#include "ObjectState.h"
#include "RenderWarning.h"
#include "ScriptServices.h"
#include "TemplateModel.h"
#include "script/Host.h"
#include "script/Interpreter.h"

#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TfrxComponent;

namespace render {

// Runs a template's code in a report run: the main block before the report, each event
// handler at its point with Sender, and what the code changes of objects kept per run on
// top of the constant template. Errors are reported once each as warnings naming the
// handler and line; a script that does not parse is reported once and not run.
class ScriptRunner final : public script::Host {
public:
    // root: the report's root component, for its events and its dialog pages' controls.
    ScriptRunner(const ReportTemplate& report, const TfrxComponent* root, ScriptServices& services,
                 RenderWarnings& warnings, const QVariantMap& given = {}, bool dialogsAnswered = false,
                 const QVariantMap& dialogGlobals = {});
    ~ScriptRunner() override;

    // Whether there is code to run (it parsed and does something).
    bool isActive() const { return m_interpreter != nullptr && !m_stopped; }

    // A pass of the run starts: state and variables fresh, the main block, OnStartReport.
    void startPass();
    void finishPass();
    void pageStarted(const TemplatePage& page);
    void pageFinished(const TemplatePage& page);
    // Around a band's printing: its own and its objects' handlers.
    void beforeBand(const TemplateBand& band);
    void afterBand(const TemplateBand& band);

    bool pageVisible(const TemplatePage& page) const;
    bool bandVisible(const TemplateBand& band) const;
    bool bandStartsNewPage(const TemplateBand& band) const;
    double bandHeight(const TemplateBand& band) const;
    // The band as the code has left it: the template's band, or a copy with the changes.
    const TemplateBand& effective(const TemplateBand& band);

    // For [...] expressions: the script's globals, report variables set by code, its functions.
    std::optional<QVariant> global(const QString& name) const;
    std::optional<QVariant> variable(const QString& name);
    std::optional<QVariant> function(const QString& name, const QVariantList& args);
    // Object.Property as texts write it (DateEdit1.Date); nullopt when there is none.
    std::optional<QVariant> member(const QString& object, const QString& property);

    // script::Host.
    std::optional<QVariant> name(const QString& key) override;
    std::optional<QVariant> constantName(const QString& key) override;
    QVariant fieldAt(const script::Expr& at) override;
    std::optional<QVariant> call(const QString& key, QVariantList& args) override;
    QVariant field(const QString& text) override;
    std::optional<QVariant> property(const script::ObjectRef& object, const QString& key) override;
    bool setProperty(const script::ObjectRef& object, const QString& key, const QVariant& value) override;
    std::optional<QVariant> method(const script::ObjectRef& object, const QString& key,
                                   const QVariantList& args) override;
    std::optional<QVariant> indexed(const script::ObjectRef& object, const QVariantList& index) override;
    bool setIndexed(const script::ObjectRef& object, const QVariantList& index,
                    const QVariant& value) override;
    QString text(const QVariant& value) override;
    std::optional<QVariant> callAt(const script::Expr& call) override;

private:
    struct Entry;
    void addEntry(Entry entry);
    void addDialogs(const TfrxComponent* root);
    void bindAggregates();
    void runDialogs();
    std::optional<QVariant> controlProperty(const Entry& e, const QString& key) const;
    void fire(const Entry& entry, QLatin1StringView event);
    void runHandler(const script::Routine& routine, QAnyStringView event, const QVariantList& args);
    void report(const script::ScriptError& error, const QString& handler);
    QVariant ref(qint64 id, const QString& path = {}) const;
    ObjectState& stateOf(const Entry& entry);
    const ObjectState* stateIf(const void* key) const;
    std::shared_ptr<const TextStyle> patchedTextStyle(const std::shared_ptr<const TextStyle>& base,
                                                      const ObjectState& s);
    std::shared_ptr<const BoxStyle> patchedBoxStyle(const std::shared_ptr<const BoxStyle>& base,
                                                    const ObjectState& s);
    QVariant variableValue(const QVariant& stored);
    QVariant fieldValue(const Expression& e);

    ScriptServices& m_services;
    RenderWarnings& m_warnings;
    std::unique_ptr<script::Program> m_program;
    std::unique_ptr<script::Interpreter> m_interpreter;
    bool m_stopped = false;
    std::vector<Entry> m_entries;
    std::vector<QVariant> m_refs;           // by entry id
    QHash<QString, qint64> m_byName;        // folded object name -> entry
    QHash<const void*, qint64> m_byPointer; // template object, band or page -> entry
    QHash<const void*, ObjectState> m_states;
    QHash<QString, QVariant> m_variables;      // set by code (Set, Report.Variables)
    QHash<QString, QVariant> m_givenVariables; // given for the run (--set, the preview's dialogs)
    QHash<QString, Expression> m_fieldExpressions;
    QHash<const script::Expr*, Expression> m_fieldSites; // <...> in code, per place
    struct Patched {
        int generation = -1;
        std::shared_ptr<TemplateBand> band;
        qint64 checked = -1; // m_stateChanges when the band was last looked at
        const TemplateBand* result = nullptr;
    };
    qint64 m_stateChanges = 0; // counts every change to m_states
    QHash<const TemplateBand*, Patched> m_patched;
    QHash<QString, std::shared_ptr<const TextStyle>> m_textStyles;
    QHash<QString, std::shared_ptr<const BoxStyle>> m_boxStyles;
    QString m_handler; // the handler running, for messages
    // Aggregates called from code: per call and band of the handler (null: outside a band).
    std::vector<Expression> m_aggregateExpressions;
    QHash<QPair<const script::Expr*, const TemplateBand*>, const ExprNode*> m_aggregateCalls;
    QHash<const script::Expr*, const ExprNode*> m_aggregateSites; // null: cannot be counted
    const TemplateBand* m_firingBand = nullptr;
    const TfrxComponent* m_root = nullptr;
    bool m_dialogsAnswered = false;
    QVariantMap m_dialogGlobals;              // globals the dialogs' handlers set before the run
    QHash<QString, QVariant> m_controlValues; // "control.property" (folded) -> set by code
};

} // namespace render
