// Open panels as window-modal file dialogs, and modal alerts.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/panels.h"

namespace platform::qt {

class QtPanels : public Panels {
public:
    // Titles of the kinds of panel: files, the output folder, and folders
    // to add (a folder panel that allows several, as the intake's does);
    // alerts go over the active window, or the fallback parent when none is
    // active.
    QtPanels(QString filesTitle, QString folderTitle, QString addFolderTitle);

    void setFallbackParent(QWidget *parent) { fallbackParent_ = parent; }

    void beginOpenPanelSheet(Window *window, const OpenPanelOptions &options,
                             std::function<void(int result, std::vector<std::string> paths)> completion) override;
    int runAlertPanel(const std::string &title, const std::string &message, const std::string &defaultButton,
                      const std::string &alternateButton) override;
    int runInformativeAlertPanel(const std::string &title, const std::string &message,
                                 const std::string &informativeText, const std::string &defaultButton,
                                 const std::string &alternateButton) override;

private:
    QString filesTitle_;
    QString folderTitle_;
    QString addFolderTitle_;
    QPointer<QWidget> fallbackParent_;
};

}  // namespace platform::qt
