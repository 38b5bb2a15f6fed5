#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// Receives the files dropped on the drop area.
class DragFilesDelegate {
public:
    virtual ~DragFilesDelegate() = default;
    // addType 0: a drop on the first state's drop area; 1: on the job table.
    virtual void dragFilesOpen(const std::vector<std::string> &paths, uint64_t addType) = 0;
};

}  // namespace app
