/*
 * Text goes in only when a runtime cast finds a ui::TextInput behind the responder; otherwise
 * nothing changes.
 */
#include "ZadiviDav/Views/Base/Responder+InsertTextAdditions.h"

#include "UI/Keyboard.h"
#include "UI/Responder.h"

bool insertInputText(ui::Responder& responder, const std::string& text) {
    auto* input = dynamic_cast<ui::TextInput*>(&responder);
    if (!input) return false;
    input->insertText(text);
    return true;
}
