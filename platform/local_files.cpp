#include "platform/local_files.h"

#include <filesystem>
#include <system_error>

namespace platform {

bool LocalFiles::removeFile(const std::string &path, std::string &error) {
    std::error_code code;
    if (std::filesystem::remove(path, code) && !code) return true;
    // remove() reports a missing file as false without an error.
    if (!code) code = std::make_error_code(std::errc::no_such_file_or_directory);
    error = code.message();
    return false;
}

}  // namespace platform
