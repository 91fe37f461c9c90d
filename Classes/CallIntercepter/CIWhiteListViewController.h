/*
 * Sets up the shared list screen for the white list type and title, nothing more.
 */
#pragma once
#include "CallIntercepter/CIListViewController.h"

// The White List tab.
class CIWhiteListViewController : public CIListViewController {
public:
    CIWhiteListViewController() : CIListViewController(kCIListTypeWhite, "White List") {}
    std::string className() const override { return "CIWhiteListViewController"; }
};
