#include "app/cu_image_view.h"

#include "app/format.h"

namespace app {

cuImageView::cuImageView(platform::View *view, platform::SystemLog &log) : view_(view), log_(log) {}

// The platform view registers itself for file-name drops when it is created;
// this is the point where the layout hands the logic over.
void cuImageView::awakeFromNib() { log_.log("custom imageview awakeFromNib"); }

int cuImageView::draggingEntered() {
    log_.log("drag entered.");
    return 1;  // copy
}

void cuImageView::draggingExited() { log_.log("drag exited."); }

bool cuImageView::prepareForDragOperation() {
    log_.log("prepareing drag");
    return true;
}

bool cuImageView::performDragOperation(const std::vector<std::string> &paths) {
    log_.log("perform drag");
    // The drag hands over path texts; an empty drag has no first entry.
    log_.log(format("count:%ld, type:%s", static_cast<long>(paths.size()), paths.empty() ? "(null)" : "string"));
    if (cDelegate_ != nullptr) cDelegate_->dragFilesOpen(paths, 0);
    return true;
}

}  // namespace app
