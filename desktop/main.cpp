// mp3mill: the application's entry point. `mp3mill FILE|FOLDER...` starts
// with those added; while one mp3mill runs in the session, a later start
// hands its files to that window and ends.
#include <QApplication>
#include <QTimer>

#include "desktop/command_line.h"
#include "desktop/shell.h"
#include "platform/ffmpeg_log.h"
#include "platform/qt/app_images.h"
#include "platform/qt/qt_desktop_services.h"

int main(int argc, char *argv[]) {
    // Before anything can probe a file: FFmpeg's messages go to the system
    // log, not to the terminal.
    platform::routeFfmpegLog();
    QApplication application(argc, argv);
    // The settings kept between runs go to the desktop's usual place under these names.
    QApplication::setOrganizationName(QStringLiteral("mp3mill"));
    QApplication::setApplicationName(QStringLiteral("mp3mill"));
    QApplication::setDesktopFileName(QStringLiteral("org.mp3mill.mp3mill"));
    QApplication::setWindowIcon(platform::qt::applicationIcon());

    const std::vector<std::string> paths = desktop::pathsFromArguments(QCoreApplication::arguments());
    desktop::Shell *running = nullptr;
    std::vector<std::string> early;  // handed over before the window exists
    platform::qt::QtSingleInstance instance(QStringLiteral("org.mp3mill.mp3mill"));
    const bool first = instance.claim([&](std::vector<std::string> handed) {
        if (running != nullptr)
            running->controller().openFiles(handed);
        else
            early.insert(early.end(), handed.begin(), handed.end());
    });
    // Another window runs: it takes the files (or just comes to the front).
    // Should it not answer, this start opens a window of its own.
    if (!first && instance.handOver(paths)) return 0;

    int status = 0;
    {
        // The shell, and with it the controller, goes before the application.
        desktop::Shell shell;
        shell.launch();
        running = &shell;
        std::vector<std::string> start = paths;
        QTimer::singleShot(0, &application, [&shell, &start, &early] {
            start.insert(start.end(), early.begin(), early.end());
            early.clear();
            if (!start.empty()) shell.controller().openFiles(start);
        });
        status = QApplication::exec();
        running = nullptr;
    }
    return status;
}
