#include "tests/gui/gui_support.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "platform/qt/main_window_layout.h"

namespace guitest {

void FakePanels::beginOpenPanelSheet(platform::Window *, const platform::OpenPanelOptions &options,
                                     std::function<void(int, std::vector<std::string>)> completion) {
    requests.push_back(Request{options});
    Answer answer{platform::ModalResponseCancel, {}};
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    QTimer::singleShot(0, [answer, completion = std::move(completion)] { completion(answer.result, answer.paths); });
}

int FakePanels::runAlertPanel(const std::string &title, const std::string &message, const std::string &defaultButton,
                              const std::string &alternateButton) {
    return runInformativeAlertPanel(title, message, "", defaultButton, alternateButton);
}

int FakePanels::runInformativeAlertPanel(const std::string &, const std::string &message,
                                         const std::string &informativeText, const std::string &,
                                         const std::string &) {
    alerts.push_back(message);
    informativeTexts.push_back(informativeText);
    return 1;
}

int shownState(const platform::qt::MainWindowLayout &layout) {
    const auto &w = layout.widgets();
    const bool shown[3] = {w.firstView->isVisible(), w.secondView->isVisible(), w.thirdView->isVisible()};
    int state = 0;
    for (int i = 0; i < 3; ++i) {
        if (!shown[i]) continue;
        if (state != 0) return 0;
        state = i + 1;
    }
    return state;
}

void dropFiles(QWidget *target, const std::vector<std::filesystem::path> &files) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const auto &file : files) urls << QUrl::fromLocalFile(QFile::decodeName(file.c_str()));
    mime.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

void click(QWidget *widget, QPoint at) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at); }

bool waitFor(const std::function<bool()> &condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

void WindowTest::start(std::string helpBase) {
    platform::qt::ShellOptions options;
    options.helpBaseUrl = std::move(helpBase);
    options.panels = &panels;
    options.workspace = &workspace;
    options.log = &log;
    options.locale = locale;
    options.settingsFile = settingsFile();
    shell = std::make_unique<platform::qt::Shell>(options);
    shell->launch();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w().window));
}

}  // namespace guitest
