// Path texts handled as the file system's bytes (no normalisation).
#pragma once

#include <string>

namespace joblist {

// The name after the last slash ("" for "/"); trailing slashes ignored.
std::string lastPathComponent(const std::string &path);
// The path before the last component, without a trailing slash; "/" at the root.
std::string stringByDeletingLastPathComponent(const std::string &path);
// Two pieces joined with exactly one slash.
std::string stringByAppendingPathComponent(const std::string &base, const std::string &component);
// The last component's part after its last dot; "" without one.
std::string pathExtension(const std::string &path);
// The last component without its last extension and the dot before it.
std::string stringByDeletingPathExtension(const std::string &name);

}  // namespace joblist
