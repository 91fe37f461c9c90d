#pragma once
// An attendee as the calendar records see it: name, address, and its status and role in the
// records' own numbering.
#include "ContactsBackup/BackupObject.h"
#include "Device/EventStore.h"

class BackupParticipant : public BackupObject {
public:
    explicit BackupParticipant(dev::Participant& participant) : participant_(participant) {}

    std::string_view className() const override { return "EKParticipant"; }
    fnd::Value valueForKey(std::string_view key) const override;
    void setValue(const fnd::Value& value, std::string_view key) override;

    // Record numbers: status 0 unknown, 1 accepted (or delegated), 2 declined, 3 pending (or in
    // process), 4 tentative, none for completed; role 0 unknown (or non-participant), 1 required
    // (or optional), 2 chair.
    fnd::Value transformParticipantStatus() const;
    fnd::Value transformParticipantRole() const;
    static std::optional<dev::ParticipantStatus> mapRecvedParticipantStatus(const fnd::Value& v);
    static std::optional<dev::ParticipantRole> mapRecvedParticipantRole(const fnd::Value& v);

private:
    dev::Participant& participant_;
};
