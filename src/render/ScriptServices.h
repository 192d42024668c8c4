#pragma once

#include <QString>

namespace render {

class EvalContext;
struct ExprNode;
struct TemplateBand;
struct TemplatePage;

// What the band engine offers to report code: Engine.NewPage, Engine.ShowBand, Engine.CurY
// and the like. Positions are page pixels.
class ScriptServices {
public:
    virtual ~ScriptServices() = default;
    virtual EvalContext& evalContext() = 0;
    virtual void breakPage() = 0;
    virtual void breakColumn() = 0;
    virtual void showBand(const TemplateBand& band) = 0;
    // From the top of the printable area.
    virtual double currentY() const = 0;
    virtual void setCurrentY(double y) = 0;
    virtual double freeSpace() const = 0;
    virtual double pageHeight() const = 0;
    virtual double pageWidth() const = 0;
    virtual bool isFinalPass() const = 0;
    // An aggregate called from code, counted by the engine as in texts; false: it cannot be.
    virtual bool bindAggregate(const ExprNode& call, const TemplateBand* shownIn, const TemplatePage* page,
                               const QString& handler) = 0;
};

} // namespace render
