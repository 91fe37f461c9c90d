#include "CallIntercepter/CICallInfo.h"

#include <algorithm>
#include <mutex>

#include "CallIntercepter/CallLocation.h"
#include "CallIntercepter/SearchSpam.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/LocalNotification.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"

namespace {
std::mutex& classLock() {
    static std::mutex m;
    return m;
}
std::unique_ptr<CICallInfo>& current() {
    static std::unique_ptr<CICallInfo> p;
    return p;
}

std::string last11(const std::string& s) { return s.size() > 11 ? s.substr(s.size() - 11) : s; }

std::string stripped(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '(' && c != ')' && c != '-' && c != ' ') out.push_back(c);
    return out;
}

fnd::Value encodePerson(const dev::Person& p) {
    fnd::Array phones;
    for (const auto& e : p.phones.entries())
        phones.push_back(fnd::Value(fnd::Dictionary{{"label", fnd::Value(e.label)}, {"value", fnd::Value(e.value)}}));
    return fnd::Value(fnd::Dictionary{{"first", fnd::Value(p.firstName)},
                                      {"middle", fnd::Value(p.middleName)},
                                      {"last", fnd::Value(p.lastName)},
                                      {"phones", fnd::Value(std::move(phones))}});
}

bool sameContent(const dev::Person& a, const dev::Person& b) { return encodePerson(a) == encodePerson(b); }
}  // namespace

CICallInfo& CICallInfo::shareInstance() {
    std::lock_guard g(classLock());
    if (!current()) current().reset(new CICallInfo);
    return *current();
}

void CICallInfo::checkRestoreandRelease() {
    std::unique_ptr<CICallInfo> display;
    {
        std::lock_guard g(classLock());
        display = std::move(current());
    }
    if (display) display->checkRestoreAddressBook();
}

std::string CICallInfo::restoreFilePath() { return fnd::Sandbox::library() + "/CallIntercepter/CallInfoRestore.plist"; }

void CICallInfo::recoverInterruptedDisplay() {
    if (!fnd::FileManager::fileExists(restoreFilePath())) return;
    std::unique_ptr<CICallInfo> display(new CICallInfo);
    int error = 0;
    if (!display->loadRestoreFile(&error)) {
        // A file that cannot be read now still knows what to put back: it stays for the next start.
        if (!fnd::FileManager::cannotReadNow(error)) fnd::FileManager::removeItem(restoreFilePath());
        return;
    }
    display->checkRestoreAddressBook();
}

void CICallInfo::writeRestoreFile() {
    fnd::Array persons;
    for (const auto& p : curSetPersons)
        persons.push_back(fnd::Value(fnd::Dictionary{{"recordId", fnd::Value(p.recordid)},
                                                     {"identifier", fnd::Value(p.phoneIdentifier)},
                                                     {"index", fnd::Value(p.phoneindex)},
                                                     {"original", fnd::Value(p.phonelabel)},
                                                     {"applied", fnd::Value(p.appliedLabel)}}));
    fnd::Dictionary d{{"tempPersonId", fnd::Value(curAddPersonId)}, {"persons", fnd::Value(std::move(persons))}};
    if (newaddlabel) d["newLabel"] = fnd::Value(*newaddlabel);
    if (addedPerson_) d["tempPerson"] = encodePerson(*addedPerson_);
    std::string path = restoreFilePath();
    fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(path));
    fnd::plist::writeXmlFile(path, fnd::Value(std::move(d)));
    holdsFile_ = true;
}

bool CICallInfo::loadRestoreFile(int* error) {
    auto v = fnd::plist::readFile(restoreFilePath(), error);
    if (!v || !v->isDictionary()) return false;
    holdsFile_ = true;
    curAddPersonId = dev::RecordID((*v)["tempPersonId"].asInt(-1));
    if ((*v)["newLabel"].isString()) newaddlabel = (*v)["newLabel"].asString();
    if (const auto& tp = (*v)["tempPerson"]; tp.isDictionary()) {
        dev::Person p;
        p.firstName = tp["first"].asString(std::string());
        p.middleName = tp["middle"].asString(std::string());
        p.lastName = tp["last"].asString(std::string());
        for (const auto& e : tp["phones"].asArray()) p.phones.addValue(e["value"].asString(std::string()), e["label"].asString(std::string()));
        addedPerson_ = std::move(p);
    }
    for (const auto& e : (*v)["persons"].asArray()) {
        CIPersonInfo info;
        info.recordid = dev::RecordID(e["recordId"].asInt(-1));
        info.phoneIdentifier = dev::MultiValueIdentifier(e["identifier"].asInt(-1));
        info.phoneindex = int(e["index"].asInt(-1));
        info.phonelabel = e["original"].asString(std::string());
        info.hasPhoneLabel = e["original"].isString();
        info.appliedLabel = e["applied"].asString(std::string());
        info.multiPhones.addValue({}, {});  // the entry is found again by its identifier
        curSetPersons.push_back(std::move(info));
    }
    return true;
}

int CICallInfo::foundPersonRecordInAddressbookBytel(const std::string& number, dev::AddressBook& book) {
    std::string key = last11(number);
    for (const auto& person : book.allPeople()) {
        const auto& phones = person.phones;
        for (std::size_t i = 0; i < phones.count(); ++i) {
            if (last11(stripped(phones.valueAtIndex(i))) != key) continue;
            if (curSetPersons.size() == 3) {
                curSetPersons.clear();
                return 2;
            }
            CIPersonInfo info;
            info.recordid = person.recordId;
            info.multiPhones = phones;
            info.phoneindex = int(i);
            info.phonelabel = phones.labelAtIndex(i);
            info.hasPhoneLabel = true;
            info.phoneIdentifier = phones.identifierAtIndex(i);
            curSetPersons.push_back(std::move(info));
            break;
        }
    }
    return curSetPersons.empty() ? 1 : 0;
}

void CICallInfo::checkIsNewAddLabel(const std::string& label, dev::AddressBook& book) {
    newaddlabel.reset();
    auto labels = book.copyAllLabelsForPhoneProperty();
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) newaddlabel = label;
}

void CICallInfo::addPhone(dev::Person& person, const std::string& phone, const std::string& label) {
    dev::MultiValue phones;
    phones.addValue(phone, label);
    person.phones = phones;
}

void CICallInfo::presentnotificationcallinfo(const std::string& text) {
    fnd::LocalNotification n;
    n.alertBody = text;
    callinfonotify = fnd::LocalNotificationRegistry::presentNow(std::move(n));
}

void CICallInfo::SetCallInfoByTelnum(const std::string& number, bool isOutCall) {
    std::string place = CallLocation::searchLocation(number);
    if (place == CallLocation::kUnknown || place.empty()) return;
    // A display not yet undone (its file could not be read at the start) still waits in its file:
    // a new one would write over it or remove it, and the labels it must put back would be lost.
    if (!hasSomethingToRestore() && fnd::FileManager::fileExists(restoreFilePath())) {
        if (isOutCall) presentnotificationcallinfo(fnd::format("%@ %@", {number, place}));
        return;
    }
    auto book = dev::AddressBook::create();
    if (!book) return;
    int found = foundPersonRecordInAddressbookBytel(number, *book);
    if (found == 1) {
        dev::Person person;
        std::string label = place;
        std::optional<std::string> spam = isOutCall ? std::nullopt : SearchSpam::searchSpamData(number);
        if (spam) {
            person.lastName = fnd::format("%@(%@)", {number, place});
            label = *spam;
        }
        checkIsNewAddLabel(label, *book);
        addPhone(person, number, label);
        dev::RecordID id = book->addPerson(person);
        if (id != dev::kRecordInvalidID) {
            curAddPersonId = id;
            person.recordId = id;
            addedPerson_ = person;
            writeRestoreFile();  // before the book changes
            if (!book->save()) {
                curAddPersonId = -1;
                addedPerson_.reset();
                newaddlabel.reset();
                book->revert();
            }
        }
    } else if (found == 0) {
        std::vector<CIPersonInfo> kept;
        for (auto& info : curSetPersons) {
            if (!info.isValidPerson() || info.phonelabel == place) continue;
            auto person = book->personWithRecordId(info.recordid);
            if (!person) continue;
            int index = person->phones.indexForIdentifier(info.phoneIdentifier);
            if (index < 0 || !person->phones.replaceLabel(place, std::size_t(index))) continue;
            if (!book->setPhones(info.recordid, person->phones)) continue;
            info.appliedLabel = place;
            kept.push_back(std::move(info));
        }
        curSetPersons = std::move(kept);
        if (!curSetPersons.empty()) {
            checkIsNewAddLabel(place, *book);
            writeRestoreFile();
            if (!book->save()) {
                book->revert();
                curSetPersons.clear();
                newaddlabel.reset();
            }
        }
    }
    if (isOutCall) presentnotificationcallinfo(fnd::format("%@ %@", {number, place}));
    if (!hasSomethingToRestore()) fnd::FileManager::removeItem(restoreFilePath());
}

void CICallInfo::checkRestoreAddressBook() {
    if (!hasSomethingToRestore()) {
        // Only a file of this display's own goes: another one waits to be undone.
        if (holdsFile_) fnd::FileManager::removeItem(restoreFilePath());
        resetdata();
        return;
    }
    auto book = dev::AddressBook::create();
    if (!book) {
        // The restore file stays: the next start tries again.
        resetdata();
        return;
    }
    bool ok = true;
    if (curAddPersonId != -1) {
        auto person = book->personWithRecordId(curAddPersonId);
        // A temporary contact that the user took over during the call (named it, added numbers)
        // is left in place.
        bool untouched = person && (!addedPerson_ || sameContent(*person, *addedPerson_));
        if (untouched && book->removePerson(curAddPersonId)) ok = book->save() && ok;
    }
    bool changed = false;
    for (const auto& info : curSetPersons) {
        if (!info.isValidPerson()) continue;
        auto person = book->personWithRecordId(info.recordid);
        if (!person) continue;
        int index = person->phones.indexForIdentifier(info.phoneIdentifier);
        // Only an entry still showing the display's label is put back; anything else is an edit.
        if (index < 0 || person->phones.labelAtIndex(std::size_t(index)) != info.appliedLabel) continue;
        person->phones.replaceLabel(info.phonelabel, std::size_t(index));
        changed = book->setPhones(info.recordid, person->phones) || changed;
    }
    if (changed) ok = book->save() && ok;
    if (newaddlabel) {
        bool inUse = false;
        for (const auto& p : book->allPeople())
            for (const auto& e : p.phones.entries()) inUse = inUse || e.label == *newaddlabel;
        if (!inUse && book->deleteLabel(*newaddlabel)) ok = book->save() && ok;
    }
    if (ok) fnd::FileManager::removeItem(restoreFilePath());
    resetdata();
}

void CICallInfo::resetdata() {
    holdsFile_ = false;
    curSetPersons.clear();
    newaddlabel.reset();
    addedPerson_.reset();
    if (callinfonotify) fnd::LocalNotificationRegistry::cancel(*callinfonotify);
    callinfonotify.reset();
    curAddPersonId = -1;
}
