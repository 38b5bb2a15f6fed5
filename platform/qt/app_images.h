// The application's images by name: "red_pic" from the resources, and the
// header sort indicators "NSAscendingSortIndicator" and
// "NSDescendingSortIndicator", drawn here.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <string>

namespace platform::qt {

// A null pixmap for an unknown name.
QPixmap applicationImage(const std::string &name);
QIcon applicationIcon();

// Makes the compiled-in resources available; safe to call more than once.
void initResources();

}  // namespace platform::qt
