#include "UI/Responder.h"

#include "UI/MenuController.h"

namespace ui {
namespace {
Responder* current = nullptr;  // main thread only
}

Responder::~Responder() {
    if (current == this) current = nullptr;
    MenuController::responderResigned(this);
}

Responder* Responder::firstResponder() { return current; }
bool Responder::isFirstResponder() const { return current == this; }

bool Responder::becomeFirstResponder() {
    if (current == this) return true;
    if (!canBecomeFirstResponder()) return false;
    if (current && !current->resignFirstResponder()) return false;
    current = this;
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder() {
    if (current != this) return true;
    if (!canResignFirstResponder()) return false;
    current = nullptr;
    MenuController::responderResigned(this);
    didResignFirstResponder();
    return true;
}

void Responder::touchesBegan(const TouchSet& t, const Event& e) {
    if (auto* n = nextResponder()) n->touchesBegan(t, e);
}
void Responder::touchesMoved(const TouchSet& t, const Event& e) {
    if (auto* n = nextResponder()) n->touchesMoved(t, e);
}
void Responder::touchesEnded(const TouchSet& t, const Event& e) {
    if (auto* n = nextResponder()) n->touchesEnded(t, e);
}
void Responder::touchesCancelled(const TouchSet& t, const Event& e) {
    if (auto* n = nextResponder()) n->touchesCancelled(t, e);
}
void Responder::motionBegan(EventSubtype m, const Event& e) {
    if (auto* n = nextResponder()) n->motionBegan(m, e);
}
void Responder::motionEnded(EventSubtype m, const Event& e) {
    if (auto* n = nextResponder()) n->motionEnded(m, e);
}
void Responder::motionCancelled(EventSubtype m, const Event& e) {
    if (auto* n = nextResponder()) n->motionCancelled(m, e);
}

bool Responder::canPerformAction(const std::string& action) const {
    if (auto* n = nextResponder()) return n->canPerformAction(action);
    return false;
}

}  // namespace ui
