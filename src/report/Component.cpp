#include "Component.h"

#include "Exception.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    FDestroying = true;
    // Tell everyone holding a reference to us first, while we are still whole.
    const auto notifies = FFreeNotifies;
    FFreeNotifies.clear();
    for (TComponent* c : notifies) {
        c->RemoveFreeNotification(this);
        c->Notification(this, TOperation::opRemove);
    }
    // Owned components go first, last created first.
    while (!FComponents.empty())
        delete FComponents.back();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* AComponent) {
    AComponent->FOwner = this;
    FComponents.push_back(AComponent);
    for (TComponent* c : FComponents)
        if (c != AComponent) c->Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (it == FComponents.end()) return;
    FComponents.erase(it);
    AComponent->FOwner = nullptr;
    if (FDestroying) return;
    const auto others = FComponents;
    for (TComponent* c : others)
        c->Notification(AComponent, TOperation::opRemove);
    Notification(AComponent, TOperation::opRemove);
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
        AComponent->FFreeNotifies.end())
        AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    std::erase(FFreeNotifies, AComponent);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // A component whose partner is gone must not notify it later.
    if (Operation == TOperation::opRemove) std::erase(FFreeNotifies, AComponent);
}

bool TComponent::IsValidIdent(const QString& Ident) {
    if (Ident.isEmpty()) return false;
    bool first = true;
    for (auto it = Ident.cbegin(); it != Ident.cend(); ++it) {
        char32_t c = it->unicode();
        if (it->isHighSurrogate() && it + 1 != Ident.cend() && (it + 1)->isLowSurrogate()) {
            c = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        const bool ok = c == U'_' || QChar::isLetter(c) || (!first && QChar::isDigit(c));
        if (!ok) return false;
        first = false;
    }
    return true;
}

void TComponent::SetName(const QString& NewName) {
    if (NewName == FName) return;
    if (!NewName.isEmpty()) {
        if (!IsValidIdent(NewName))
            throw EComponentError(QStringLiteral("''%1'' is not a valid component name").arg(NewName));
        if (FOwner) {
            TComponent* other = FOwner->FindComponent(NewName);
            if (other && other != this)
                throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
        }
    }
    FName = NewName;
}

TComponent* TComponent::FindComponent(const QString& AName) const {
    if (AName.isEmpty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameTextAscii(c->FName, AName)) return c;
    return nullptr;
}

bool SameTextAscii(const QString& A, const QString& B) {
    if (A.size() != B.size()) return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A.at(i).unicode(), b = B.at(i).unicode();
        if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
        if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
        if (a != b) return false;
    }
    return true;
}

bool SameText(const QString& A, const QString& B) {
    return QString::compare(A, B, Qt::CaseInsensitive) == 0;
}
