/*
 * Asks the user for files or a folder, and shows alerts, in two different ways. The open panel
 * returns at once and hands its result to a completion when the dialog finishes, while an alert
 * blocks its caller until it is answered. Both sit over a parent widget and turn to
 * fallbackParent_ when there is no better one. Dialogs of the first kind live on the heap and
 * delete themselves after finishing; alerts live on the stack.
 */
#include "platform/qt/qt_panels.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "platform/qt/qt_window.h"
#include "platform/qt/url_paths.h"

namespace platform::qt {

QtPanels::QtPanels(QString filesTitle, QString folderTitle, QString addFolderTitle)
    : filesTitle_(std::move(filesTitle)),
      folderTitle_(std::move(folderTitle)),
      addFolderTitle_(std::move(addFolderTitle)) {}

void QtPanels::beginOpenPanelSheet(Window *window, const OpenPanelOptions &options,
                                   std::function<void(int result, std::vector<std::string> paths)> completion) {
    QWidget *parent = QtWindow::widgetOf(window);
    if (parent == nullptr) parent = fallbackParent_;
    // Options that allow both files and directories count as a file panel; only directories
    // without files give a folder panel.
    const bool folders = options.canChooseDirectories && !options.canChooseFiles;

    // For example, directories only with multiple selection gives addFolderTitle_, directories
    // only without it folderTitle_, and anything with files filesTitle_.
    const QString &title = !folders ? filesTitle_ : options.allowsMultipleSelection ? addFolderTitle_ : folderTitle_;
    auto *dialog = new QFileDialog(parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!options.directory.empty()) dialog->setDirectory(QFile::decodeName(options.directory.c_str()));
    if (folders) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        // Any type of file; no filter.
        dialog->setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }

    // finished() comes once per open(); the handler is dropped after it.
    auto handler = std::make_shared<std::function<void(int, std::vector<std::string>)>>(std::move(completion));
    // The handler is held through a shared pointer because the lambda must be copyable and its
    // captures are const, yet it has to empty the function it shares.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, handler](int code) {
        if (!*handler) return;
        // Moved out and cleared before the call, so that a further finished() finds nothing left
        // to run.
        auto call = std::move(*handler);
        *handler = nullptr;
        std::vector<std::string> paths;
        if (code == QDialog::Accepted) paths = pathsFromUrls(dialog->selectedUrls());
        // The dialog is still emitting its signal here, so deletion waits for the event loop; the
        // selection has already been read. On cancel the paths stay empty.
        dialog->deleteLater();
        call(code == QDialog::Accepted ? ModalResponseOK : ModalResponseCancel, std::move(paths));
    });
    // Window-modal and asynchronous: returns at once, like a sheet.
    dialog->open();
}

int QtPanels::runAlertPanel(const std::string &title, const std::string &message, const std::string &defaultButton,
                            const std::string &alternateButton) {
    // An empty informative text leaves that part of the box out.
    return runInformativeAlertPanel(title, message, "", defaultButton, alternateButton);
}

int QtPanels::runInformativeAlertPanel(const std::string &title, const std::string &message,
                                       const std::string &informativeText, const std::string &defaultButton,
                                       const std::string &alternateButton) {
    QWidget *parent = QApplication::activeWindow();
    if (parent == nullptr) parent = fallbackParent_;
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    if (!title.empty()) box.setWindowTitle(QString::fromStdString(title));
    if (!message.empty()) box.setText(QString::fromStdString(message));
    if (!informativeText.empty()) {
        // File names are shown as they are, never read as markup.
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(QString::fromStdString(informativeText));
    }
    // "OK" is Qt's own OK button, so that it follows the locale through Qt's
    // translations; other titles are the caller's.
    QPushButton *primary =
        defaultButton.empty() || defaultButton == "OK"
            ? box.addButton(QMessageBox::Ok)
            : box.addButton(QString::fromStdString(defaultButton), QMessageBox::AcceptRole);
    if (!alternateButton.empty()) box.addButton(QString::fromStdString(alternateButton), QMessageBox::RejectRole);
    box.setDefaultButton(primary);
    // Runs a nested event loop, so timers and other events are still handled while the caller
    // waits.
    box.exec();
    // 1: the default button; 0: the alternate one (or the box closed otherwise).
    return box.clickedButton() == primary ? 1 : 0;
}

}  // namespace platform::qt
