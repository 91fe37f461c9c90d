#include "AppShell/CheckUpdateSoftwareInfo.h"

#include "AppShell/NetworkServiceUtil.h"

void CheckUpdateSoftwareInfo::write(fnd::Data& buffer) const {
    NetworkServiceUtil::writeInt(pkgUid, buffer);
    NetworkServiceUtil::writeString(version, buffer);
    NetworkServiceUtil::writeString(vendor, buffer);
    NetworkServiceUtil::writeString(pkgName, buffer);
}

void CheckUpdateKnownSoftwareInfo::write(fnd::Data& buffer) const {
    NetworkServiceUtil::writeInt(pkgUid, buffer);
    NetworkServiceUtil::writeString(version, buffer);
    NetworkServiceUtil::writeString(pkgName, buffer);
    NetworkServiceUtil::writeString(vendor, buffer);
    NetworkServiceUtil::writeString(timestamp, buffer);
    NetworkServiceUtil::writeInt(safeLevel, buffer);
}
