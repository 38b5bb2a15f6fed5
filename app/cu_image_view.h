// The drop area of the first state: the logic behind the image view that
// accepts file drops and hands them to its delegate. The platform's view
// forwards its drag events here.
#pragma once

#include <string>
#include <vector>

#include "app/drag_files_delegate.h"
#include "platform/drop_target.h"
#include "platform/services.h"
#include "platform/views.h"

namespace app {

class cuImageView : public platform::DropTarget {
public:
    // view: the platform's image view this logic belongs to (may be null in tests).
    cuImageView(platform::View *view, platform::SystemLog &log);

    platform::View *view() const { return view_; }

    void awakeFromNib();
    // Answers the drag operation offered (copy, 1) for a drag of file names.
    int draggingEntered() override;
    void draggingExited() override;
    bool prepareForDragOperation() override;
    bool performDragOperation(const std::vector<std::string> &paths) override;

    DragFilesDelegate *cDelegate() const { return cDelegate_; }
    void setCDelegate(DragFilesDelegate *delegate) { cDelegate_ = delegate; }

private:
    platform::View *view_;
    platform::SystemLog &log_;
    DragFilesDelegate *cDelegate_ = nullptr;
};

}  // namespace app
