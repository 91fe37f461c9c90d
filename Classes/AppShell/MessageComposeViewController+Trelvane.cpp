#include "AppShell/MessageComposeViewController+Trelvane.h"

bool shouldAutorotateToInterfaceOrientation(const ui::MessageComposeViewController&, ui::InterfaceOrientation) {
    return false;
}
bool shouldAutorotate(const ui::MessageComposeViewController&) { return false; }
