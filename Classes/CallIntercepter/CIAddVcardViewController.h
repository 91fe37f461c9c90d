#pragma once
// Typing a number (and a description) onto the black or white list. A number the other list
// holds is moved only after the user agrees.
#include <memory>
#include <string>

#include "CallIntercepter/CIPopupGuard.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "UI/TextField.h"
#include "UI/ViewController.h"

class CIAddVcardViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::TextFieldDelegate,
                                 public ui::AlertViewDelegate {
public:
    CIAddVcardViewController();
    ~CIAddVcardViewController() override;
    std::string className() const override { return "CIAddVcardViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int listType() const { return listType_; }
    void setListType(int type) { listType_ = type; }

    void saveBtnTapped();
    void cancelBtnTapped();

    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
    std::optional<bool> textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                               const std::string& replacement) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    ui::TextField& tftPhoneNum() const { return *tftPhoneNum_; }
    ui::TextField& tftPhoneDetail() const { return *tftPhoneDetail_; }

    static constexpr const char* kNumberCharacters = "0123456789*?#+-";
    static constexpr std::size_t kMaxNumberLength = 21;
    static constexpr double kMaxDescriptionLength = 21;

private:
    void refuse(const char* message);
    void close();

    int listType_ = 100;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::TextField> tftPhoneNum_, tftPhoneDetail_;
    std::string pendingNumber_;
    CIPopupGuard popups_;
};
