// The device's photo library: `addmedia FILE` puts a photo or video in the saved photos, `album
// "NAME" [FILE...]` makes a user album (or adds to it), `expectmedia "ALBUM" N` checks what an
// album holds (what the app saved into the saved photos, say), and the photos permission of
// `grant` and `revoke` reaches the library at every launch. From the served page the files must lie inside the
// home folder, as the page's other paths do.
#include "Device/AssetsLibrary.h"
#include "Feature.h"
#include "Simulator.h"

namespace {

bool addMedia(Simulator& sim, const std::vector<std::string>& w) {
    std::string path, why;
    if (!sim.commandPath(w[1], path)) return false;
    return dev::AssetsLibrary::addToSavedPhotos(path, &why) ? true : sim.fail(why);
}

bool album(Simulator& sim, const std::vector<std::string>& w) {
    std::vector<std::string> files;
    for (std::size_t i = 2; i < w.size(); ++i) {
        std::string path;
        if (!sim.commandPath(w[i], path)) return false;
        files.push_back(path);
    }
    std::string why;
    return dev::AssetsLibrary::addToAlbum(w[1], files, &why) ? true : sim.fail(why);
}

bool expectMedia(Simulator& sim, const std::vector<std::string>& w) {
    long want = -1;
    try {
        std::size_t used = 0;
        want = std::stol(w[2], &used);
        if (used != w[2].size()) want = -1;
    } catch (const std::exception&) {
    }
    if (want < 0) return sim.fail("expectmedia takes \"ALBUM\" and a count");
    const auto held = dev::AssetsLibrary::numberOfAssetsInGroup(w[1]);
    if (!held) return sim.fail("the photo library has no album \"" + w[1] + "\"");
    if (*held != want) return sim.fail("\"" + w[1] + "\" holds " + std::to_string(*held) + " items, not " + w[2]);
    return true;
}

sim::Registration photoLibrary{{
    .name = "photo library",
    .commands =
        {
            {"addmedia", "addmedia FILE",
             [](Simulator& sim, const std::vector<std::string>& w) {
                 return w.size() == 2 ? addMedia(sim, w) : sim.fail("addmedia takes FILE");
             }},
            {"album", "album \"NAME\" [FILE...]",
             [](Simulator& sim, const std::vector<std::string>& w) {
                 return w.size() >= 2 ? album(sim, w) : sim.fail("album takes \"NAME\" and any number of FILEs");
             }},
            {"expectmedia", "expectmedia \"ALBUM\" N",
             [](Simulator& sim, const std::vector<std::string>& w) {
                 return w.size() == 3 ? expectMedia(sim, w) : sim.fail("expectmedia takes \"ALBUM\" and a count");
             }},
        },
    .pageControls = R"( <fieldset><legend>Photo library</legend>
  <div><label for="mediafile">Photo or video</label> <input id="mediafile" value="photo.jpg" title="a photo or video in the home folder" style="width:220px">
       <button data-template="addmedia {&quot;mediafile&quot;}">Add to saved photos</button>
       <label class="pick">Upload… <input type="file" data-upload="mediafile" accept="image/*,video/*"></label></div>
  <div><label for="albumname">Album</label> <input id="albumname" value="旅行" style="width:90px">
       <button data-template="album {&quot;albumname&quot;} {&quot;mediafile&quot;}">Add to album</button></div>
  <div>App's permission <button data-line="grant photos">Grant</button> <button data-line="revoke photos">Revoke</button></div></fieldset>
)",
    .boot =
        [](Simulator& sim) {
            dev::AssetsLibrary::setAuthorizationStatus(sim.deviceState("permission.photos") == "denied"
                                                           ? dev::AuthorizationStatus::Denied
                                                           : dev::AuthorizationStatus::Authorized);
        },
}};

}  // namespace
