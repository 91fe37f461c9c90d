#pragma once
// Small models for the store tests: an abstract item with four kinds of item and folders, and a
// boot with its samples (a to-many relationship and its inverse).
#include <memory>
#include <string>

#include "Store/Context.h"
#include "Store/ManagedObjectModel.h"

namespace storetest {

using store::AttributeType;

inline store::ModelPtr vaultModel(bool withRating = false) {
    store::EntityDescription item("FileInfos");
    item.setAbstract(true);
    item.addAttribute("fid", AttributeType::Integer64, {}, true);
    item.addAttribute("dirId", AttributeType::Integer64);
    item.addAttribute("fileName", AttributeType::String);
    item.addAttribute("filesize", AttributeType::Integer64);
    item.addAttribute("createTime", AttributeType::Date);
    store::EntityDescription pic("PicInfos", "FileInfos");
    pic.addAttribute("source", AttributeType::Integer32);
    if (withRating) pic.addAttribute("rating", AttributeType::Integer16, fnd::Value(3));
    store::EntityDescription video("VideoInfos", "FileInfos");
    video.addAttribute("source", AttributeType::Integer32);
    video.addAttribute("duration", AttributeType::Double);
    store::EntityDescription audio("AudioInfos", "FileInfos");
    audio.addAttribute("title", AttributeType::String);
    store::EntityDescription note("NoteInfos", "FileInfos");
    note.addAttribute("notes", AttributeType::Binary);
    store::EntityDescription dir("DirectoryInfos");
    dir.addAttribute("dirId", AttributeType::Integer64);
    dir.addAttribute("dirName", AttributeType::String);
    dir.addAttribute("fileType", AttributeType::Integer32, fnd::Value(1));
    dir.addAttribute("hidden", AttributeType::Boolean, fnd::Value(false));
    return std::make_shared<store::ManagedObjectModel>(
        std::vector<store::EntityDescription>{item, pic, video, audio, note, dir},
        std::vector<std::string>{withRating ? "1.1" : "1.0"});
}

inline store::ModelPtr bootModel() {
    store::EntityDescription boot("BOOT");
    boot.addAttribute("sequence", AttributeType::Integer64);
    boot.addRelationship({"if_data", "HISTORY_PRIMARY", "boot", true});
    store::EntityDescription sample("HISTORY_PRIMARY");
    sample.addAttribute("sequence", AttributeType::Integer64);
    sample.addRelationship({"boot", "BOOT", "if_data", false});
    return std::make_shared<store::ManagedObjectModel>(std::vector<store::EntityDescription>{boot, sample});
}

struct OpenStore {
    store::CoordinatorPtr coordinator;
    std::shared_ptr<store::Context> context;
    store::PersistentStore* store = nullptr;
};

inline OpenStore open(const store::ModelPtr& model, const std::string& path, store::Error* error = nullptr) {
    OpenStore s;
    s.coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
    s.store = s.coordinator->addPersistentStore(store::kSQLiteStoreType, "", path, {}, error);
    if (s.store) s.context = std::make_shared<store::Context>(s.coordinator);
    return s;
}

}  // namespace storetest
