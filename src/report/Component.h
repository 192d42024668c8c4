#pragma once

#include <QString>
#include <vector>

enum class TOperation { opInsert, opRemove };

// The base of everything that has an owner and a name. Destroying an owner destroys what
// it owns; when a component goes away, its owner's other components and everyone that
// asked for a free notification are told, so that they can drop their references.
class TComponent {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    const QString& Name() const { return FName; }
    // Validates and sets the name; throws EComponentError.
    virtual void SetName(const QString& NewName);

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(static_cast<size_t>(Index)); }
    // The owned component with that name (ASCII letters without regard to case), or null.
    TComponent* FindComponent(const QString& AName) const;

    // AComponent will tell this component when it is destroyed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    static bool IsValidIdent(const QString& Ident);

protected:
    // Told of components inserted into or removed from the owner, and of the destruction
    // of components this one asked to be notified about.
    virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    QString FName;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    bool FDestroying = false;
};

// ASCII letters compared without regard to case; every other character compared exactly.
bool sameTextAscii(const QString& A, const QString& B);
// Locale-aware case-insensitive comparison: full Unicode case folding (ß equals SS).
bool sameText(const QString& A, const QString& B);
QString foldCaseFull(const QString& S);
