#include "ZadiviDav/Data/SafeBoxDataModel.h"

#include <mutex>

#include "Store/ModelBundle.h"

namespace {

using store::AttributeType;
using store::EntityDescription;

// Every item kind shares the identifier, folder, owner, file and time columns of FileInfos.
EntityDescription fileInfos() {
    EntityDescription e("FileInfos");
    e.setAbstract(true);
    e.addAttribute("fid", AttributeType::Integer64, {}, true);
    e.addAttribute("dirId", AttributeType::Integer64, {}, true);
    e.addAttribute("uid", AttributeType::Integer16);
    e.addAttribute("fileName", AttributeType::String);
    e.addAttribute("filesize", AttributeType::Integer64);
    e.addAttribute("createTime", AttributeType::Date);
    e.addAttribute("modifiedTime", AttributeType::Date);
    e.addAttribute("status", AttributeType::Integer32);
    return e;
}

EntityDescription item(const char* name, bool source, bool titled, bool timed) {
    EntityDescription e(name, "FileInfos");
    if (source) e.addAttribute("source", AttributeType::Integer32);
    if (titled) {
        e.addAttribute("title", AttributeType::String);
        e.addAttribute("notes", AttributeType::Binary);
    }
    if (timed) e.addAttribute("duration", AttributeType::Double);
    return e;
}

EntityDescription directoryInfos() {
    EntityDescription e("DirectoryInfos");
    e.addAttribute("dirId", AttributeType::Integer64, {}, true);
    e.addAttribute("dirName", AttributeType::String);
    e.addAttribute("fileType", AttributeType::Integer32, {}, true);
    e.addAttribute("uid", AttributeType::Integer16);
    e.addAttribute("createTime", AttributeType::Date);
    e.addAttribute("modifiedTime", AttributeType::Date);
    e.addAttribute("status", AttributeType::Integer32);
    e.addAttribute("size", AttributeType::Integer64);
    return e;
}

EntityDescription settingInfos(bool current) {
    EntityDescription e("SettingInfos");
    e.addAttribute("autoLockTime", AttributeType::Float, 90.0);
    e.addAttribute("ascending", AttributeType::Boolean, false);
    e.addAttribute("photoAscending", AttributeType::Boolean, false);
    e.addAttribute("isAntiViolence", AttributeType::Boolean, false);
    if (current) {
        e.addAttribute("maxWrongInputTime", AttributeType::Integer32);
        e.addAttribute("wrongInputTime", AttributeType::Binary);
        e.addAttribute("lockKeyboardTime", AttributeType::Binary);
        e.addAttribute("isOpenSound", AttributeType::Boolean, true);
    }
    e.addAttribute("userImprovement", AttributeType::Integer16, 1);
    e.addAttribute("autoUpdate", AttributeType::Boolean, true);
    e.addAttribute("showAlertWhenLocationOff", AttributeType::Integer32, 0);
    e.addAttribute("appVersion", AttributeType::String);
    return e;
}

EntityDescription configInfos(bool current) {
    EntityDescription e("ConfigInfos");
    e.addAttribute("isFirstTimeImport", AttributeType::Boolean, true);
    e.addAttribute("isVideoFirstTimeImport", AttributeType::Boolean, true);
    e.addAttribute("isInterrupt", AttributeType::Boolean, false);
    e.addAttribute("isVideoOperationInterrupt", AttributeType::Boolean, false);
    e.addAttribute("totalImage", AttributeType::Integer32, 0);
    e.addAttribute("executingImage", AttributeType::Integer32, 0);
    e.addAttribute("totalVideo", AttributeType::Integer32);
    e.addAttribute("doneVideo", AttributeType::Integer32);
    e.addAttribute("dirId", AttributeType::Integer64);
    e.addAttribute("addFileTimes", AttributeType::Integer32);
    if (current) {
        e.addAttribute("warningTimes", AttributeType::Integer32);
        e.addAttribute("timeOfLastPrompt", AttributeType::Date);
    }
    e.addAttribute("passwordErrTimes", AttributeType::Binary);
    e.addAttribute("lockInputDate", AttributeType::Binary);
    e.addAttribute("timeIntervalInOneWeek", AttributeType::Double);
    e.addAttribute("timesOfEnterPictureSafe", AttributeType::Integer32);
    e.addAttribute("timesOfCreatNewAlbums", AttributeType::Integer32);
    return e;
}

EntityDescription passwordInfos() {
    EntityDescription e("PasswordInfos");
    e.addAttribute("password", AttributeType::Binary);
    e.addAttribute("fileEncryptKey", AttributeType::Binary);
    e.addAttribute("uid", AttributeType::Integer16);
    e.addAttribute("userType", AttributeType::Integer16);
    return e;
}

store::ModelPtr build(bool current) {
    std::vector<EntityDescription> entities{fileInfos(),
                                            item("PicInfos", true, false, false),
                                            item("VideoInfos", true, true, true),
                                            item("AudioInfos", false, true, true),
                                            item("NoteInfos", false, true, false),
                                            directoryInfos(),
                                            settingInfos(current),
                                            configInfos(current),
                                            passwordInfos()};
    return std::make_shared<store::ManagedObjectModel>(std::move(entities), std::vector<std::string>{current ? "1.1" : "1.0"});
}

}  // namespace

store::ModelPtr safeBoxEarlierModel() {
    static const store::ModelPtr m = build(false);
    return m;
}

store::ModelPtr safeBoxCurrentModel() {
    static const store::ModelPtr m = build(true);
    return m;
}

void registerSafeBoxDataModel() {
    static std::once_flag once;
    std::call_once(once, [] {
        store::ModelBundle::registerModel(kSafeBoxModelName, [] {
            return std::vector<store::ModelPtr>{safeBoxEarlierModel(), safeBoxCurrentModel()};
        });
    });
}
