#pragma once
// The way every backup screen sends the user to log in: the account centre's login screen, which
// comes back to the calling screen when the login is done.
namespace ui {
class ViewController;
}

// Pushes the login screen, animated, on the caller's navigation controller (nothing without one).
void goToBackupLogin(ui::ViewController& caller);
