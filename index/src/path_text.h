// The one spelling of a path that the index stores and compares: absolute
// and lexically normal ("/a//b", "/a/./b" and "/a/c/../b" are all "/a/b"),
// without trailing separators. Links are not resolved: the application
// compares path texts, and the walk does not follow links to folders.
//
// Thread: any.
#pragma once

#include <string>

namespace vorlane {

// The normal spelling of an absolute path. Throws Failure("bad_argument")
// for an empty or relative path: the application makes paths absolute
// before it calls.
std::string normalPath(const std::string &text);

// True when the normal path `path` lies below the normal folder `folder`.
bool isInside(const std::string &path, const std::string &folder);

} // namespace vorlane
