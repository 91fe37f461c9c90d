#pragma once
// The mail composer that modules present never rotates, in any orientation.
#include "UI/ViewController.h"

namespace ui {
class MailComposeViewController;
}

bool shouldAutorotateToInterfaceOrientation(const ui::MailComposeViewController& composer, ui::InterfaceOrientation o);
bool shouldAutorotate(const ui::MailComposeViewController& composer);
