#include "CallIntercepter/UIDevice+Trelvane.h"

#include "Device/Telephony.h"

std::optional<std::string> getSMSCenterNumber() {
    return dev::TelephonyCenter::defaultCenter().smsServiceCenterNumber();
}
