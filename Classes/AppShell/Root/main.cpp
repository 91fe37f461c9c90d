#include "AppShell/Root/main.h"

#include <memory>

#include "AppShell/Root/HalvernAppDelegate.h"
#include "AppShell/Root/HalvernEventCatcher.h"

int HalvernMain(const fnd::Value& launchOptions) {
    ui::Application::main(std::make_shared<HalvernEventCatcher>(), std::make_shared<HalvernAppDelegate>(),
                          launchOptions);
    return 0;
}
