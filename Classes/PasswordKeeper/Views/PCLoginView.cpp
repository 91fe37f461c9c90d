/*
 * Forwards the controller's title to the belt button's normal state.
 */
#include "PasswordKeeper/Views/PCLoginView.h"

#include "UI/Button.h"

void PCLoginView::setRightBtnTitle(const std::string& title) { btnRightInside().setTitle(title, ui::ControlStateNormal); }
