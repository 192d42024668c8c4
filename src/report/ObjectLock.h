#pragma once

class TfrxComponent;

namespace report {

// Whether an object may be moved and resized on the canvas. Templates keep this in the
// Restrictions set: bit 2 "do not size", bit 4 "do not move".
class ObjectLock {
public:
    static constexpr int kDontSize = 2;
    static constexpr int kDontMove = 4;
    static bool isLocked(const TfrxComponent* object);
    static bool cannotMove(const TfrxComponent* object);
    static bool cannotSize(const TfrxComponent* object);
    static void setLocked(TfrxComponent* object, bool locked);
};

} // namespace report
