#include "main.h"

#include <memory>

#include "HalvernAppDelegate.h"
#include "HalvernEventCatcher.h"

int HalvernMain(const fnd::Value& launchOptions) {
    ui::Application::main(std::make_shared<HalvernEventCatcher>(), std::make_shared<HalvernAppDelegate>(),
                          launchOptions);
    return 0;
}
