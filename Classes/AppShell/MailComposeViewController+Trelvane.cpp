#include "AppShell/MailComposeViewController+Trelvane.h"

bool shouldAutorotateToInterfaceOrientation(const ui::MailComposeViewController&, ui::InterfaceOrientation) { return false; }
bool shouldAutorotate(const ui::MailComposeViewController&) { return false; }
