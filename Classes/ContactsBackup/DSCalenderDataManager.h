#pragma once
// The calendars as a backup type: the calendar backup's payload, gzip-compressed; restored into
// the calendar store, skipping events already there.
#include "ContactsBackup/BKCalendarFormatter.h"
#include "ContactsBackup/DSDataManager.h"

class DSCalenderDataManager : public DSDataManager, private BKCalendarFormatterDelegate {
public:
    // The events the calendar backup last counted.
    static std::int32_t dataItemNum();
    // Makes sure the calendar backup's formatter exists, which starts its event count.
    static void updateCalendarEventsCount();

protected:
    std::optional<fnd::Data> extractData() override;
    // "日程：新增N" with the events saved; code 2 when the payload cannot be read or not every
    // event was restored.
    std::optional<DSDataManagerResult> processData(const fnd::Data& payload) override;

private:
    void serialize(BKCalendarFormatter&, std::uint32_t eventIndex, std::uint32_t total) override;
    void endRecover(BKCalendarFormatter&, std::uint32_t eventIndex, std::uint32_t total) override;
};
