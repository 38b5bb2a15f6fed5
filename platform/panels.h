// Open panels shown as sheets, and modal alerts.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

class Window;

inline constexpr int ModalResponseOK = 1;
inline constexpr int ModalResponseCancel = 0;

struct OpenPanelOptions {
    bool allowsMultipleSelection = false;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    // The folder the panel starts in; empty: the platform's choice.
    std::string directory;
};

class Panels {
public:
    virtual ~Panels() = default;
    // Shows an open panel attached to the window and returns at once; later
    // calls completion exactly once, on the main thread, with the result
    // (ModalResponseOK for OK) and the chosen paths in the panel's order,
    // without trailing slashes.
    virtual void beginOpenPanelSheet(Window *window, const OpenPanelOptions &options,
                                     std::function<void(int result, std::vector<std::string> paths)>
                                         completion) = 0;
    // A modal alert; blocks until the user dismisses it. Empty texts are not shown.
    virtual int runAlertPanel(const std::string &title, const std::string &message,
                              const std::string &defaultButton, const std::string &alternateButton) = 0;
    // The same with a second, smaller text under the message that tells the
    // particulars (which file, which jobs); an empty one is not shown.
    virtual int runInformativeAlertPanel(const std::string &title, const std::string &message,
                                         const std::string &informativeText, const std::string &defaultButton,
                                         const std::string &alternateButton) = 0;
};

}  // namespace platform
