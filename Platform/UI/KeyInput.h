#pragma once
// A keyboard of the app's own (a text input's input view) that the driver types on by pressing its
// keys one by one, as a person would: switching layout or shift first where the character needs it.
#include <string>

namespace ui {

class View;

class KeyInput {
public:
    virtual ~KeyInput() = default;

    struct Press {
        View* key = nullptr;  // null: no key of this keyboard types the character
        bool types = false;   // pressing it types the character (else it only prepares the way)
    };
    // The key to press next on the way to `character` (one UTF-8 character; "\b" the delete key),
    // from the keyboard's state now.
    virtual Press nextKeyFor(const std::string& character) = 0;
};

}  // namespace ui
