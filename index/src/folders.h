// The user's media folders and the quick, index-free listing of one folder.
#pragma once

#include "value.h"

#include <string>

namespace vorlane {

// [music, pictures, videos, data base folder] as texts.
Value listOfFolders();

// IXD list of the media files under `folder`: at most kListLimit files, at
// most kListDepth levels down; title = file name, id -1 (not from the index).
inline constexpr int kListLimit = 300;
inline constexpr int kListDepth = 3;
Value listOfGroups(const std::string &folder);

} // namespace vorlane
