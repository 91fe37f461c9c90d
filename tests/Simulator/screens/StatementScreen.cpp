// Screens only the tests reach: the vault's agreement in both its forms (--test-screen statement,
// --test-screen statement-reading), which no product screen opens.
#include <memory>

#include "Simulator.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/StatementViewController.h"

namespace {

std::shared_ptr<ui::ViewController> statement(bool reading) {
    auto s = std::make_shared<StatementViewController>();
    s->setFromSetting(reading);
    auto nav = std::make_shared<ui::NavigationController>(s);
    nav->setNavigationBarHidden(true, false);
    return nav;
}

const bool statementRegistered = [] {
    Simulator::addTestScreen("statement", [] { return statement(false); });
    Simulator::addTestScreen("statement-reading", [] { return statement(true); });
    return true;
}();

}  // namespace
