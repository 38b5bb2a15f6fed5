// Where a drop area hands the steps of a drag of files: the platform's view
// takes the drag events, its target decides.
#pragma once

#include <string>
#include <vector>

namespace platform {

class DropTarget {
public:
    virtual ~DropTarget() = default;
    // The drag operation accepted for a drag of file names (DragOperationCopy), or none (0).
    virtual int draggingEntered() = 0;
    virtual void draggingExited() = 0;
    virtual bool prepareForDragOperation() = 0;
    // paths: the dropped file names, in the drag's order.
    virtual bool performDragOperation(const std::vector<std::string> &paths) = 0;
};

}  // namespace platform
