// Creating an output folder and its parents when several processes (shards
// on several machines, sharing one output tree) may create the same ones at
// the same moment.
#pragma once

#include <string>

namespace joblist {

// Creates folder and every missing parent. A folder that another process
// created in the meantime counts as made. False (errno set) when a part
// cannot be made or is not a folder.
bool makeFolders(const std::string &folder);

}  // namespace joblist
