#pragma once
// The base of the older backup form screens (login, registration, password fetch and change): the
// pale background, the progress overlay made on first use, the toast that replaces the previous
// one, the lift of the view while a field is edited, the length limits of the fields, and requests
// that block on a background queue and answer on the main thread.
#include <functional>
#include <memory>
#include <string>

#include "UI/TextField.h"
#include "UI/ViewController.h"

class CustomAlertView;
class Hud;
class NavigationController;
namespace ui {
class Button;
}

class BackupFormViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    // Limits counted in UTF-16 units of the text a change would leave; 0 sets none.
    struct Limits {
        std::size_t plain = 0;
        std::size_t secure = 0;
    };

    BackupFormViewController(double lift, Limits limits);
    ~BackupFormViewController() override;

    void viewDidLoad() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    void textFieldDidBeginEditing(ui::TextField& field) override;
    std::optional<bool> textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                               const std::string& replacement) override;

    // Made on first use.
    Hud& hud();
    // The toast shown now, or null.
    CustomAlertView* customAlertView() const { return customAlertView_.get(); }
    void showToast(const std::string& text);
    void stopToast();

    // Ends editing and brings the view back to y 0, in the lift's animation or at once.
    void lowerView(bool animated);

protected:
    // The app's navigation controller holding this screen, or null.
    NavigationController* appNavigationController() const;
    // Pushes the next screen, animated.
    void pushScreen(std::shared_ptr<ui::ViewController> next);
    // The title on the app's bar, without a right button.
    void showTitleAlone(const std::string& title);
    // An action button in the view: a tap ends editing, stops the toast, then runs the action.
    std::shared_ptr<ui::Button> addSubmitButton(const ui::Rect& frame, const std::string& title,
                                                std::function<void()> action);

    // Runs `job` on a background queue and hands what it returns to `done` on the main thread; the
    // screen stays alive until then.
    template <class Result>
    void runInBackground(std::function<Result()> job, std::function<void(const Result&)> done);

    // While shown: the application's will-resign-active notification lowers the view at once.
    void observeResignActive();
    void stopObservingResignActive();

private:
    void dispatch(std::function<std::function<void()>()> job);

    double lift_;
    Limits limits_;
    std::shared_ptr<Hud> hud_;
    std::shared_ptr<CustomAlertView> customAlertView_;
};

template <class Result>
void BackupFormViewController::runInBackground(std::function<Result()> job, std::function<void(const Result&)> done) {
    dispatch([job = std::move(job), done = std::move(done)]() -> std::function<void()> {
        auto result = std::make_shared<Result>(job());
        return [result, done] { done(*result); };
    });
}
