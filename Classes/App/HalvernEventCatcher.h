#pragma once
// The application object: sees every event before the platform does and restarts the idle timers
// of the vault and the password keeper with each touch.
#include "UI/Application.h"

class HalvernEventCatcher : public ui::Application {
public:
    void sendEvent(ui::Event& event) override;
};
