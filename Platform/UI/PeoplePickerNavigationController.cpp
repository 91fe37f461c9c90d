#include "UI/PeoplePickerNavigationController.h"

#include <algorithm>

#include "Foundation/Sandbox.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationBar.h"
#include "UI/StandInScreen.h"
#include "UI/SystemText.h"

namespace ui {

namespace {
struct PeoplePickerState {
    std::vector<PickerPerson> people;
    std::weak_ptr<PeoplePickerNavigationController> current;
};
PeoplePickerState& peoplePickerState() {
    static PeoplePickerState* s = [] {
        fnd::Sandbox::addResetHook([] { peoplePickerState() = PeoplePickerState{}; });
        return new PeoplePickerState;
    }();
    return *s;
}
}  // namespace

void PeoplePickerNavigationController::setPeople(std::vector<PickerPerson> people) { peoplePickerState().people = std::move(people); }
const std::vector<PickerPerson>& PeoplePickerNavigationController::people() { return peoplePickerState().people; }
std::shared_ptr<PeoplePickerNavigationController> PeoplePickerNavigationController::current() {
    return peoplePickerState().current.lock();
}

PeoplePickerNavigationController::PeoplePickerNavigationController() {}

void PeoplePickerNavigationController::loadView() {
    std::vector<StandInScreen::Row> rows;
    for (auto& person : peoplePickerState().people) rows.push_back({person.name, "", [this, person] { selectPerson(person); }});
    auto list = std::make_shared<StandInScreen>(systemText("All Contacts"), std::vector<std::string>{}, rows);
    list->navigationItem().setRightBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel, [this](BarButtonItem&) { cancel(); }));
    setViewControllers({list});
    NavigationController::loadView();
}

void PeoplePickerNavigationController::viewDidAppear(bool animated) {
    NavigationController::viewDidAppear(animated);
    peoplePickerState().current = std::static_pointer_cast<PeoplePickerNavigationController>(shared_from_this());
}

void PeoplePickerNavigationController::selectPerson(const PickerPerson& person) {
    auto keep = shared_from_this();
    if (delegate_ && !delegate_->shouldContinueAfterSelectingPerson(*this, person)) return;
    std::vector<StandInScreen::Row> rows;
    for (auto& v : person.values) {
        bool shown = displayedProperties.empty() ||
                     std::find(displayedProperties.begin(), displayedProperties.end(), v.property) != displayedProperties.end();
        if (shown) rows.push_back({v.value, v.label, [this, person, v] { selectValue(person, v); }});
    }
    pushViewController(std::make_shared<StandInScreen>(person.name, std::vector<std::string>{}, rows), true);
}

void PeoplePickerNavigationController::selectValue(const PickerPerson& person, const PickerPerson::Value& value) {
    auto keep = shared_from_this();
    if (delegate_) delegate_->shouldContinueAfterSelectingPersonProperty(*this, person, value.property, value.identifier);
}

void PeoplePickerNavigationController::cancel() {
    auto keep = shared_from_this();
    if (peoplePickerState().current.lock().get() == this) peoplePickerState().current.reset();
    if (delegate_) delegate_->peoplePickerNavigationControllerDidCancel(*this);
}

}  // namespace ui
