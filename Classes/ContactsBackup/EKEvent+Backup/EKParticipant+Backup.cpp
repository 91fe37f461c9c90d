/*
 * Translates one attendee between the device store's participant and the keyed values of a
 * calendar record, in both directions. Reading goes through valueForKey, which hands status and
 * role to the transform functions; writing goes through setValue, which hands them to the
 * mapRecved functions and changes the participant held by reference. The two numberings are not
 * one to one, so a value written out and read back can return as a simpler one.
 */
#include "ContactsBackup/EKEvent+Backup/EKParticipant+Backup.h"

using dev::ParticipantRole;
using dev::ParticipantStatus;

fnd::Value BackupParticipant::transformParticipantStatus() const {
    switch (participant_.status) {
    case ParticipantStatus::Unknown: return fnd::Value(0);
    case ParticipantStatus::Pending: return fnd::Value(3);
    case ParticipantStatus::Accepted: return fnd::Value(1);
    case ParticipantStatus::Declined: return fnd::Value(2);
    case ParticipantStatus::Tentative: return fnd::Value(4);
    // Shares 1 with Accepted, as InProcess shares 3 with Pending, so a delegated attendee reads
    // back as Accepted.
    case ParticipantStatus::Delegated: return fnd::Value(1);
    case ParticipantStatus::InProcess: return fnd::Value(3);
    // Gives null rather than 0, because 0 would read back as Unknown.
    default: return {};
    }
}

fnd::Value BackupParticipant::transformParticipantRole() const {
    switch (participant_.role) {
    case ParticipantRole::Required:
    case ParticipantRole::Optional: return fnd::Value(1);
    case ParticipantRole::Chair: return fnd::Value(2);
    // Roles without a number of their own become 0 and read back as Unknown.
    default: return fnd::Value(0);
    }
}

std::optional<ParticipantStatus> BackupParticipant::mapRecvedParticipantStatus(const fnd::Value& v) {
    if (!v.isNumber()) return std::nullopt;
    switch (v.asInt()) {
    case 0: return ParticipantStatus::Unknown;
    case 1: return ParticipantStatus::Accepted;
    case 2: return ParticipantStatus::Declined;
    case 3: return ParticipantStatus::Pending;
    case 4: return ParticipantStatus::Tentative;
    default: return std::nullopt;
    }
}

std::optional<ParticipantRole> BackupParticipant::mapRecvedParticipantRole(const fnd::Value& v) {
    if (!v.isNumber()) return std::nullopt;
    switch (v.asInt()) {
    case 0: return ParticipantRole::Unknown;
    case 1: return ParticipantRole::Required;
    case 2: return ParticipantRole::Chair;
    default: return std::nullopt;
    }
}

fnd::Value BackupParticipant::valueForKey(std::string_view key) const {
    if (key == "name") return participant_.name.empty() ? fnd::Value() : fnd::Value(participant_.name);
    if (key == "URL") return participant_.url.empty() ? fnd::Value() : fnd::Value(participant_.url);
    if (key == "participantStatus") return transformParticipantStatus();
    if (key == "participantRole") return transformParticipantRole();
    return {};
}

void BackupParticipant::setValue(const fnd::Value& value, std::string_view key) {
    if (key == "name") participant_.name = value.asString(std::string());
    else if (key == "URL") participant_.url = value.asString(std::string());
    else if (key == "participantStatus") {
        // Null, a non-number or a number outside 0 to 4 leaves the status as it was.
        if (auto s = mapRecvedParticipantStatus(value)) participant_.status = *s;
    } else if (key == "participantRole") {
        if (auto r = mapRecvedParticipantRole(value)) participant_.role = *r;
    }
}
