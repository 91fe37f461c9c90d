#pragma once
// The message composer that modules present never rotates, in any orientation.
#include "UI/ViewController.h"

namespace ui {
class MessageComposeViewController;
}

bool shouldAutorotateToInterfaceOrientation(const ui::MessageComposeViewController& composer, ui::InterfaceOrientation o);
bool shouldAutorotate(const ui::MessageComposeViewController& composer);
