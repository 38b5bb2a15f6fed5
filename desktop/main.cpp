// mp3mill: the application's entry point.
#include <QApplication>

#include "platform/ffmpeg_log.h"
#include "platform/qt/app_images.h"
#include "desktop/shell.h"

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

    int status = 0;
    {
        // The shell, and with it the controller, goes before the application.
        desktop::Shell shell;
        shell.launch();
        status = QApplication::exec();
    }
    return status;
}
