/*
 * Starts the real window over the fixture's fakes and drives it with synthetic input. Drops and
 * clicks are delivered before the helper returns, but queued panel answers run only while the
 * event loop turns, so a test acts first and then waits for a condition. The waits return false on
 * a timeout and leave the assertion to the caller. start() creates the shell, so it comes before
 * anything that reads it.
 */
#include "tests/gui/gui_support.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "desktop/main_window_layout.h"

namespace guitest {

fakes::FakePanels answeredOnTheEventLoop() {
    fakes::FakePanels panels;
    // The zero timer runs the answer on a later turn of the loop, after the code that asked has
    // returned.
    panels.deliverLater = [](std::function<void()> answer) { QTimer::singleShot(0, std::move(answer)); };
    return panels;
}

int shownState(const desktop::MainWindowLayout &layout) {
    const auto &w = layout.widgets();
    const bool shown[3] = {w.firstView->isVisible(), w.secondView->isVisible(), w.thirdView->isVisible()};
    int state = 0;
    for (int i = 0; i < 3; ++i) {
        if (!shown[i]) continue;
        // A second visible view ends the search: {true, true, false} gives 0, {false, true, false}
        // gives 2.
        if (state != 0) return 0;
        state = i + 1;
    }
    return state;
}

void dropFiles(QWidget *target, const std::vector<std::filesystem::path> &files) {
    QMimeData mime;
    QList<QUrl> urls;
    // fromLocalFile keeps # and % as parts of the name instead of reading them as URL syntax.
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

bool activate(QWidget *window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, 60000);
}

void WindowTest::start(std::string helpBase) {
    desktop::ShellOptions options;
    options.helpBaseUrl = std::move(helpBase);
    // The options point at the fixture's own members; shell is declared after them and so is
    // destroyed first.
    options.panels = &panels;
    options.workspace = &workspace;
    options.log = &log;
    options.locale = locale;
    options.settingsFile = settingsFile();
    options.notifications = &notifications;
    options.launcher = &launcher;
    shell = std::make_unique<desktop::Shell>(options);
    shell->launch();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w().window));
}

}  // namespace guitest
