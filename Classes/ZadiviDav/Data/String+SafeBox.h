#pragma once
// The vault's folder tree under the Library folder. Each returns a path and creates nothing.
#include <string>

std::string safeBoxRootFolderPath();    // ".zadividav"
std::string imageFolderPath();            // original pictures (in-place head format)
std::string imageFullScreenFolderPath();  // full-screen copies of pictures
std::string imageThumbFolderPath();       // picture thumbnails
std::string imageDecryptFolderPath();     // never created or used
std::string mediaFolderPath();            // plain copies for playback and export; emptied on lock
std::string videoFolderPath();            // videos (container format)
std::string videoThumbFolderPath();       // video thumbnails (container format)
std::string audioFolderPath();            // recordings (container format)
std::string noteFolderPath();             // nothing is written there
std::string coreDataFolderPath();         // the vault store and the credential store
