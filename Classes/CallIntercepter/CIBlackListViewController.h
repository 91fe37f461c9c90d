#pragma once
#include "CallIntercepter/CIListViewController.h"

// The Black List tab.
class CIBlackListViewController : public CIListViewController {
public:
    CIBlackListViewController() : CIListViewController(kCIListTypeBlack, "Black List") {}
    std::string className() const override { return "CIBlackListViewController"; }
};
