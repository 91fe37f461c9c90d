#pragma once
// The on-screen keyboard: shown when a text input becomes first responder, hidden when none is.
// It posts the phone's keyboard notifications with the keyboard's frames; its height is 216, or 252
// for the Chinese keyboard with its candidate bar, or the height of the input's own input view.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UI/Geometry.h"

namespace ui {

class View;
class Window;

extern const char* const KeyboardWillShowNotification;
extern const char* const KeyboardDidShowNotification;
extern const char* const KeyboardWillHideNotification;
extern const char* const KeyboardDidHideNotification;
extern const char* const KeyboardWillChangeFrameNotification;
extern const char* const KeyboardDidChangeFrameNotification;
// User-info keys; rectangles and points are texts as "{{0, 264}, {320, 216}}" and "{160, 372}".
extern const char* const KeyboardFrameBeginUserInfoKey;
extern const char* const KeyboardFrameEndUserInfoKey;
extern const char* const KeyboardBoundsUserInfoKey;
extern const char* const KeyboardCenterBeginUserInfoKey;
extern const char* const KeyboardCenterEndUserInfoKey;
extern const char* const KeyboardAnimationDurationUserInfoKey;
extern const char* const KeyboardAnimationCurveUserInfoKey;

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };
enum class KeyboardAppearance { Default, Alert };

// A range of UTF-16 units, as the phone counts text.
struct TextRange {
    std::size_t location = 0, length = 0;
    bool operator==(const TextRange&) const = default;
};

// What the keyboard types into (text fields and text views).
class TextInput {
public:
    virtual ~TextInput() = default;
    virtual void insertText(const std::string& text) = 0;  // "\n" is the return key
    virtual void deleteBackward() = 0;
    virtual bool hasText() const = 0;
    virtual KeyboardType keyboardType() const { return KeyboardType::Default; }
    virtual ReturnKeyType returnKeyType() const { return ReturnKeyType::Default; }
};

// Replaces `range` (UTF-16 units) of `text`; false when the range does not lie in the text.
bool replaceUtf16(std::string& text, TextRange range, const std::string& replacement);
// What the delete key removes: the selection, else the character before the caret (both units of
// a surrogate pair); an empty range at 0 when there is nothing before the caret.
TextRange deletionRange(const std::string& text, TextRange selection);

// What an edit-menu action ("cut:", "copy:", "paste:", "select:", "selectAll:") does to a text and
// its selection: copy and cut take the selection, or the whole text when nothing is selected, to
// the pasteboard; paste puts the pasteboard's text in place of the selection; select takes the word
// at the caret, select-all everything.
// Runs the action through the input's own replace (with its checks) and select; false when the
// action is unknown or the replacement was refused.
bool performEditMenuAction(const std::string& action, const std::string& text, TextRange selection,
                           const std::function<bool(TextRange, const std::string&)>& replace,
                           const std::function<void(TextRange)>& select);

// "{{x, y}, {w, h}}" and back; rectFromString gives an empty rectangle for other text.
std::string stringFromRect(const Rect& r);
std::string stringFromPoint(Point p);
Rect rectFromString(const std::string& s);

class Keyboard {
public:
    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    Rect frame() const;  // in screen coordinates; empty while hidden
    double height() const { return height_; }
    // "en" (default) or "zh-Hans": the Chinese keyboard is 36 points taller for its candidates.
    const std::string& inputMode() const { return inputMode_; }
    void setInputMode(const std::string& mode) { inputMode_ = mode; }
    static constexpr double kAnimationDuration = 0.25;
    // The window showing the keyboard (or the input view) while visible.
    std::shared_ptr<Window> window() const { return window_; }

    // Called by text inputs.
    void inputBecameFirstResponder(View& input, KeyboardType type, std::shared_ptr<View> inputView);
    void inputResignedFirstResponder();
    // While a text input takes over from another, the keyboard stays up.
    void beginHandOver() { ++handOver_; }
    void endHandOver();

    // Drops the keyboard without notifications (a fresh test or simulator run).
    void reset();

private:
    Keyboard() = default;
    void show(double height, std::shared_ptr<View> content);
    void hide();
    void announce(const Rect& begin, const Rect& end, double height, const char* will, const char* did);
    double heightFor(KeyboardType type) const;
    bool visible_ = false;
    double height_ = 0;
    int handOver_ = 0;
    std::string inputMode_ = "en";
    KeyboardType type_ = KeyboardType::Default;
    std::shared_ptr<Window> window_;
    std::uint64_t pending_ = 0;
};

}  // namespace ui
