/*
 * Keeps components in an ownership tree and links pairs of components for free notification. A
 * component created with an owner is appended to the owner's list. Destroying a component first
 * tells every linked partner, then deletes its owned components newest first, then leaves its
 * owner's list. FreeNotification links two components both ways, and opRemove drops the link, so a
 * freed partner is not notified later. Names are checked as identifiers and for uniqueness within
 * the owner under ASCII-only case folding; foldCaseFull and sameText compare with full Unicode
 * case folding.
 */
#include "Component.h"

#include "Exception.h"

#include <algorithm>
#include <array>
#include <iterator>

// Without an owner the component is top-level and is not deleted by any other component.
TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

// FDestroying is set first so that the RemoveComponent calls made by dying children skip notifying
// siblings that are going too. Each child's destructor erases it from FComponents, and that erase
// is what moves the deletion loop on.
TComponent::~TComponent() {
    FDestroying = true;
    // Tell everyone holding a reference to us first, while we are still whole.
    const auto notifies = FFreeNotifies;
    // Works on a copy and empties the list first, so calls back into this component during the
    // notifications do not change the loop.
    FFreeNotifies.clear();
    for (TComponent* c : notifies) {
        c->RemoveFreeNotification(this);
        c->Notification(this, TOperation::opRemove);
    }
    // Owned components go first, last created first.
    while (!FComponents.empty())
        delete FComponents.back();
    // Leaves the owner last; an owner that is itself being destroyed sends no notifications here.
    if (FOwner) FOwner->RemoveComponent(this);
}

// Sets the owner and appends. Every other owned component gets opInsert, but the owner itself and
// the new component do not.
void TComponent::InsertComponent(TComponent* AComponent) {
    AComponent->FOwner = this;
    FComponents.push_back(AComponent);
    for (TComponent* c : FComponents)
        if (c != AComponent) c->Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    // From the back: an owner being destroyed removes its components last first.
    const auto it = std::find(FComponents.rbegin(), FComponents.rend(), AComponent);
    // A component this owner does not hold is ignored.
    if (it == FComponents.rend()) return;
    // next(it).base() is the forward iterator to the element the reverse iterator points at.
    FComponents.erase(std::next(it).base());
    AComponent->FOwner = nullptr;
    if (FDestroying) return;
    // Siblings are notified from a copy, then the owner itself, each with opRemove.
    const auto others = FComponents;
    for (TComponent* c : others)
        c->Notification(AComponent, TOperation::opRemove);
    Notification(AComponent, TOperation::opRemove);
}

// Null and self are ignored. The link goes into both lists without duplicates, so
// A->FreeNotification(B) and B->FreeNotification(A) leave the same state.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
        AComponent->FFreeNotifies.end())
        AComponent->FFreeNotifies.push_back(this);
}

// Drops only this side of the link; the other component still lists this one.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    std::erase(FFreeNotifies, AComponent);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // A component whose partner is gone must not notify it later.
    if (Operation == TOperation::opRemove) std::erase(FFreeNotifies, AComponent);
}

// The first character must be a letter or underscore; later ones may also be any Unicode decimal
// digit. A surrogate pair is checked as one code point, and a lone surrogate fails. "_1" passes,
// while "1a" and "" fail.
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
    // Equality is exact, so a change of letter case goes on to the checks, where FindComponent
    // finds this component itself and lets it pass.
    if (NewName == FName) return;
    // An empty name skips both checks and is always accepted.
    if (!NewName.isEmpty()) {
        if (!IsValidIdent(NewName))
            throw EComponentError(QStringLiteral("''%1'' is not a valid component name").arg(NewName));
        // Uniqueness holds only within the owner and ignores ASCII case: with a sibling called
        // Memo1, renaming to MEMO1 throws.
        if (FOwner) {
            TComponent* other = FOwner->FindComponent(NewName);
            if (other && other != this)
                throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
        }
    }
    FName = NewName;
}

TComponent* TComponent::FindComponent(const QString& AName) const {
    // Unnamed components never match; the first match in creation order wins.
    if (AName.isEmpty()) return nullptr;
    for (TComponent* c : FComponents)
        if (sameTextAscii(c->FName, AName)) return c;
    return nullptr;
}

// Folds only a-z to upper case, so "abc" equals "ABC" but "é" differs from "É". Strings of unequal
// length differ at once.
bool sameTextAscii(const QString& A, const QString& B) {
    if (A.size() != B.size()) return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A.at(i).unicode(), b = B.at(i).unicode();
        if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
        if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
        if (a != b) return false;
    }
    return true;
}

namespace {
// Characters whose full case folding is more than one character (ß -> ss, ﬁ -> fi, ...);
// every other character folds to its simple folding.
struct MultiFold {
    // The folding, padded with zeros that are skipped when appended.
    char16_t from;
    std::array<char16_t, 3> to;
};
// clang-format off
constexpr MultiFold kMultiFolds[] = {
    {0x00DF, {0x0073, 0x0073, 0x0000}},
    {0x0130, {0x0069, 0x0307, 0x0000}},
    {0x0149, {0x02BC, 0x006E, 0x0000}},
    {0x01F0, {0x006A, 0x030C, 0x0000}},
    {0x0390, {0x03B9, 0x0308, 0x0301}},
    {0x03B0, {0x03C5, 0x0308, 0x0301}},
    {0x0587, {0x0565, 0x0582, 0x0000}},
    {0x1E96, {0x0068, 0x0331, 0x0000}},
    {0x1E97, {0x0074, 0x0308, 0x0000}},
    {0x1E98, {0x0077, 0x030A, 0x0000}},
    {0x1E99, {0x0079, 0x030A, 0x0000}},
    {0x1E9A, {0x0061, 0x02BE, 0x0000}},
    {0x1E9E, {0x0073, 0x0073, 0x0000}},
    {0x1F50, {0x03C5, 0x0313, 0x0000}},
    {0x1F52, {0x03C5, 0x0313, 0x0300}},
    {0x1F54, {0x03C5, 0x0313, 0x0301}},
    {0x1F56, {0x03C5, 0x0313, 0x0342}},
    {0x1F80, {0x1F00, 0x03B9, 0x0000}},
    {0x1F81, {0x1F01, 0x03B9, 0x0000}},
    {0x1F82, {0x1F02, 0x03B9, 0x0000}},
    {0x1F83, {0x1F03, 0x03B9, 0x0000}},
    {0x1F84, {0x1F04, 0x03B9, 0x0000}},
    {0x1F85, {0x1F05, 0x03B9, 0x0000}},
    {0x1F86, {0x1F06, 0x03B9, 0x0000}},
    {0x1F87, {0x1F07, 0x03B9, 0x0000}},
    {0x1F88, {0x1F00, 0x03B9, 0x0000}},
    {0x1F89, {0x1F01, 0x03B9, 0x0000}},
    {0x1F8A, {0x1F02, 0x03B9, 0x0000}},
    {0x1F8B, {0x1F03, 0x03B9, 0x0000}},
    {0x1F8C, {0x1F04, 0x03B9, 0x0000}},
    {0x1F8D, {0x1F05, 0x03B9, 0x0000}},
    {0x1F8E, {0x1F06, 0x03B9, 0x0000}},
    {0x1F8F, {0x1F07, 0x03B9, 0x0000}},
    {0x1F90, {0x1F20, 0x03B9, 0x0000}},
    {0x1F91, {0x1F21, 0x03B9, 0x0000}},
    {0x1F92, {0x1F22, 0x03B9, 0x0000}},
    {0x1F93, {0x1F23, 0x03B9, 0x0000}},
    {0x1F94, {0x1F24, 0x03B9, 0x0000}},
    {0x1F95, {0x1F25, 0x03B9, 0x0000}},
    {0x1F96, {0x1F26, 0x03B9, 0x0000}},
    {0x1F97, {0x1F27, 0x03B9, 0x0000}},
    {0x1F98, {0x1F20, 0x03B9, 0x0000}},
    {0x1F99, {0x1F21, 0x03B9, 0x0000}},
    {0x1F9A, {0x1F22, 0x03B9, 0x0000}},
    {0x1F9B, {0x1F23, 0x03B9, 0x0000}},
    {0x1F9C, {0x1F24, 0x03B9, 0x0000}},
    {0x1F9D, {0x1F25, 0x03B9, 0x0000}},
    {0x1F9E, {0x1F26, 0x03B9, 0x0000}},
    {0x1F9F, {0x1F27, 0x03B9, 0x0000}},
    {0x1FA0, {0x1F60, 0x03B9, 0x0000}},
    {0x1FA1, {0x1F61, 0x03B9, 0x0000}},
    {0x1FA2, {0x1F62, 0x03B9, 0x0000}},
    {0x1FA3, {0x1F63, 0x03B9, 0x0000}},
    {0x1FA4, {0x1F64, 0x03B9, 0x0000}},
    {0x1FA5, {0x1F65, 0x03B9, 0x0000}},
    {0x1FA6, {0x1F66, 0x03B9, 0x0000}},
    {0x1FA7, {0x1F67, 0x03B9, 0x0000}},
    {0x1FA8, {0x1F60, 0x03B9, 0x0000}},
    {0x1FA9, {0x1F61, 0x03B9, 0x0000}},
    {0x1FAA, {0x1F62, 0x03B9, 0x0000}},
    {0x1FAB, {0x1F63, 0x03B9, 0x0000}},
    {0x1FAC, {0x1F64, 0x03B9, 0x0000}},
    {0x1FAD, {0x1F65, 0x03B9, 0x0000}},
    {0x1FAE, {0x1F66, 0x03B9, 0x0000}},
    {0x1FAF, {0x1F67, 0x03B9, 0x0000}},
    {0x1FB2, {0x1F70, 0x03B9, 0x0000}},
    {0x1FB3, {0x03B1, 0x03B9, 0x0000}},
    {0x1FB4, {0x03AC, 0x03B9, 0x0000}},
    {0x1FB6, {0x03B1, 0x0342, 0x0000}},
    {0x1FB7, {0x03B1, 0x0342, 0x03B9}},
    {0x1FBC, {0x03B1, 0x03B9, 0x0000}},
    {0x1FC2, {0x1F74, 0x03B9, 0x0000}},
    {0x1FC3, {0x03B7, 0x03B9, 0x0000}},
    {0x1FC4, {0x03AE, 0x03B9, 0x0000}},
    {0x1FC6, {0x03B7, 0x0342, 0x0000}},
    {0x1FC7, {0x03B7, 0x0342, 0x03B9}},
    {0x1FCC, {0x03B7, 0x03B9, 0x0000}},
    {0x1FD2, {0x03B9, 0x0308, 0x0300}},
    {0x1FD3, {0x03B9, 0x0308, 0x0301}},
    {0x1FD6, {0x03B9, 0x0342, 0x0000}},
    {0x1FD7, {0x03B9, 0x0308, 0x0342}},
    {0x1FE2, {0x03C5, 0x0308, 0x0300}},
    {0x1FE3, {0x03C5, 0x0308, 0x0301}},
    {0x1FE4, {0x03C1, 0x0313, 0x0000}},
    {0x1FE6, {0x03C5, 0x0342, 0x0000}},
    {0x1FE7, {0x03C5, 0x0308, 0x0342}},
    {0x1FF2, {0x1F7C, 0x03B9, 0x0000}},
    {0x1FF3, {0x03C9, 0x03B9, 0x0000}},
    {0x1FF4, {0x03CE, 0x03B9, 0x0000}},
    {0x1FF6, {0x03C9, 0x0342, 0x0000}},
    {0x1FF7, {0x03C9, 0x0342, 0x03B9}},
    {0x1FFC, {0x03C9, 0x03B9, 0x0000}},
    {0xFB00, {0x0066, 0x0066, 0x0000}},
    {0xFB01, {0x0066, 0x0069, 0x0000}},
    {0xFB02, {0x0066, 0x006C, 0x0000}},
    {0xFB03, {0x0066, 0x0066, 0x0069}},
    {0xFB04, {0x0066, 0x0066, 0x006C}},
    {0xFB05, {0x0073, 0x0074, 0x0000}},
    {0xFB06, {0x0073, 0x0074, 0x0000}},
    {0xFB13, {0x0574, 0x0576, 0x0000}},
    {0xFB14, {0x0574, 0x0565, 0x0000}},
    {0xFB15, {0x0574, 0x056B, 0x0000}},
    {0xFB16, {0x057E, 0x0576, 0x0000}},
    {0xFB17, {0x0574, 0x056D, 0x0000}},
};
// clang-format on
} // namespace

// Folds each UTF-16 unit. Entries of kMultiFolds expand to up to three characters, and others take
// Qt's simple folding. A surrogate pair is folded as one code point with simple folding only.
// "Straße" becomes "strasse".
QString foldCaseFull(const QString& S) {
    QString out;
    out.reserve(S.size());
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        if (c.isHighSurrogate() && i + 1 < S.size() && S.at(i + 1).isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, S.at(i + 1)));
            out.append(QChar::highSurrogate(folded));
            out.append(QChar::lowSurrogate(folded));
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        // 0xDF is the smallest key in kMultiFolds, so lower units skip the search. lower_bound
        // needs the table sorted by from, which it is.
        if (u >= 0xDF) {
            const auto* it = std::lower_bound(std::begin(kMultiFolds), std::end(kMultiFolds), u,
                                              [](const MultiFold& m, char16_t v) { return m.from < v; });
            if (it != std::end(kMultiFolds) && it->from == u) {
                for (char16_t t : it->to)
                    if (t) out.append(QChar(t));
                continue;
            }
        }
        out.append(c.toCaseFolded());
    }
    return out;
}

// Compares full foldings: "STRASSE" equals "straße", and "FILE" equals the word spelled with the
// fi ligature, both of which sameTextAscii treats as different. Each call builds two folded
// copies.
bool sameText(const QString& A, const QString& B) {
    return foldCaseFull(A) == foldCaseFull(B);
}
