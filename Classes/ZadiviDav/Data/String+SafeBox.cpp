#include "ZadiviDav/Data/String+SafeBox.h"

#include "AppShell/String+LibPath.h"
#include "Foundation/FileManager.h"

namespace {
std::string under(const char* folder) { return fnd::path::join(safeBoxRootFolderPath(), folder); }
}  // namespace

std::string safeBoxRootFolderPath() { return fnd::path::join(libPath(), ".zadividav"); }
std::string imageFolderPath() { return under(".image"); }
std::string imageFullScreenFolderPath() { return under(".imagefullscreen"); }
std::string imageThumbFolderPath() { return under(".imagethumb"); }
std::string imageDecryptFolderPath() { return under(".imagedecrypt"); }
std::string mediaFolderPath() { return under(".temp"); }
std::string videoFolderPath() { return under(".video"); }
std::string videoThumbFolderPath() { return under(".videoThumb"); }
std::string audioFolderPath() { return under(".audio"); }
std::string noteFolderPath() { return under(".note"); }
std::string coreDataFolderPath() { return under(".coredata"); }
