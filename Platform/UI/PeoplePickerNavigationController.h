#pragma once
// The system's address-book people picker, stood in for: it lists the people tests and the
// simulator give it; choosing a person (and then one of the shown numbers or addresses) asks the
// delegate whether to go on, as on the phone.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/NavigationController.h"

namespace ui {

class PeoplePickerNavigationController;

// The address book's property id of phone numbers.
inline constexpr int kPersonPhoneProperty = 3;

// A person as the picker shows it: the record's id, name and values by property, and the
// record's name parts as the app reads them from the picked record (empty: absent).
struct PickerPerson {
    int recordID = 0;
    std::string name;
    struct Value {
        int property = 0;  // the address book's property id (kPersonPhoneProperty, email ...)
        int identifier = 0;
        std::string label, value;
    };
    std::vector<Value> values;
    std::string firstName, middleName, lastName;
};

class PeoplePickerNavigationControllerDelegate {
public:
    virtual ~PeoplePickerNavigationControllerDelegate() = default;
    virtual void peoplePickerNavigationControllerDidCancel(PeoplePickerNavigationController&) {}
    // true: the picker shows the person's values; false: it stops here (the app dismisses it).
    virtual bool shouldContinueAfterSelectingPerson(PeoplePickerNavigationController&, const PickerPerson&) { return true; }
    virtual bool shouldContinueAfterSelectingPersonProperty(PeoplePickerNavigationController&, const PickerPerson&,
                                                            int property, int identifier) {
        (void)property, (void)identifier;
        return true;
    }
};

class PeoplePickerNavigationController : public NavigationController {
public:
    PeoplePickerNavigationController();
    std::string className() const override { return "PeoplePickerNavigationController"; }
    void loadView() override;

    static void setPeople(std::vector<PickerPerson> people);
    static const std::vector<PickerPerson>& people();
    static std::shared_ptr<PeoplePickerNavigationController> current();

    PeoplePickerNavigationControllerDelegate* peoplePickerDelegate() const { return delegate_; }
    void setPeoplePickerDelegate(PeoplePickerNavigationControllerDelegate* d) { delegate_ = d; }  // not owned
    // Which properties the person screen shows (empty: all).
    std::vector<int> displayedProperties;

    void selectPerson(const PickerPerson& person);
    void selectValue(const PickerPerson& person, const PickerPerson::Value& value);
    void cancel();
    void viewDidAppear(bool animated) override;

private:
    PeoplePickerNavigationControllerDelegate* delegate_ = nullptr;
};

}  // namespace ui
