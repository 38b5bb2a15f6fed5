// The file service on the local file system.
#pragma once

#include "platform/services.h"

namespace platform {

class LocalFiles : public FileService {
public:
    bool removeFile(const std::string &path, std::string &error) override;
};

}  // namespace platform
