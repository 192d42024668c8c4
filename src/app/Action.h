#pragma once

#include "report/Component.h"

#include <functional>

// A command with a caption and an execute handler; menu items are bound to it.
class TAction : public TComponent {
public:
    using TComponent::TComponent;
    QString Caption;
    std::function<void(TComponent* Sender)> OnExecute;
    bool Enabled = true;
    void Execute() {
        if (Enabled && OnExecute) OnExecute(this);
    }
};

class TActionList : public TComponent {
public:
    using TComponent::TComponent;
};
