#pragma once
// The responder chain: touch and motion handlers that pass on to the next responder unless a class
// handles them, and the single first responder that keyboard input goes to.
#include <memory>
#include <string>

#include "UI/Event.h"

namespace ui {

class View;

class Responder {
public:
    Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder();

    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Asks the current first responder to resign first; false when either refuses.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static Responder* firstResponder();

    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    virtual void motionBegan(EventSubtype motion, const Event& event);
    virtual void motionEnded(EventSubtype motion, const Event& event);
    virtual void motionCancelled(EventSubtype motion, const Event& event);

    // Edit-menu actions by selector name ("paste:", "copy:", "select:" ...). Protected fields refuse.
    virtual bool canPerformAction(const std::string& action) const;
    // Runs an edit-menu action (the menu has asked canPerformAction first); false when not done.
    virtual bool performEditAction(const std::string& action) {
        (void)action;
        return false;
    }

    // The keyboard replacement and accessory shown while this responder is first.
    virtual std::shared_ptr<View> inputView() const { return nullptr; }
    virtual std::shared_ptr<View> inputAccessoryView() const { return nullptr; }

protected:
    // Hooks for text inputs, which show and hide the keyboard.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

}  // namespace ui
