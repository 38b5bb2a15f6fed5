// Takes a picture of each of the main window's three states, driving the
// real window with generated files: mp3mill_screenshots <folder>
// (state1.png, state2.png, state3.png). Needs a display; under CI use
// xvfb-run.
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "desktop/main_window_layout.h"
#include "desktop/shell.h"
#include "tests/gui/gui_support.h"
#include "tests/support/media_fixtures.h"

namespace fs = std::filesystem;

namespace {

// Running the event loop first lets pending layout and paint events through. grab() then renders
// the widget itself, so the picture has no title bar and does not depend on what else covers the
// screen. The file's path is printed on success.
bool save(QWidget *window, const QString &folder, const char *name) {
    QTest::qWait(300);  // let the last repaint land
    const QString file = QDir(folder).filePath(QLatin1String(name));
    if (!window->grab().save(file, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    // Creates missing parent folders too and accepts a folder that already exists.
    QDir().mkpath(folder);

    // A fixed, readable place for the demo files (it shows in the table).
    const fs::path dir = fs::temp_directory_path() / "mp3mill-demo";
    // Removes the demo files on every return from main, the early failures included. It is
    // declared before the shell and so destroyed after it, when the shell no longer uses the
    // files. The error_code overload keeps a failed removal from throwing out of the destructor.
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{dir};
    const fs::path music = dir / "Music";
    const fs::path out = dir / "MP3";
    // Clears what an interrupted run may have left behind, so that the folders start out empty.
    fs::remove_all(dir);
    fs::create_directories(music);
    fs::create_directories(out);
    const std::pair<const char *, double> files[] = {{"Concert recording (live).flac", 400.0},
                                                     {"Morning walk.wav", 187.25},
                                                     {"Interview - part 2.m4a", 321.5},
                                                     {"Piano sketch #4.ogg", 95.1}};
    std::vector<std::string> paths;
    for (const auto &[name, seconds] : files) {
        const fs::path file = music / name;
        // Stays empty for the .wav file, which is then made with no codec options of its own.
        std::vector<std::string> codec;
        if (file.extension() == ".flac") codec = {"-c:a", "flac"};
        if (file.extension() == ".m4a") codec = {"-c:a", "aac", "-b:a", "32k"};
        if (file.extension() == ".ogg") codec = {"-c:a", "libvorbis", "-q:a", "0"};
        // The first file is long enough to be caught mid-conversion.
        if (!fixtures::makeTone(file, seconds, 44100, 2, codec)) {
            std::fprintf(stderr, "could not make %s\n", name);
            return 1;
        }
        paths.push_back(file.string());
    }

    fakes::FakePanels panels = guitest::answeredOnTheEventLoop();
    // The answers are queued in the order in which the buttons are clicked below: first the files
    // to add, then the output folder. Swapping them would hand the folder to the file list.
    panels.answers.push_back({platform::ModalResponseOK, paths});
    panels.answers.push_back({platform::ModalResponseOK, {out.string()}});
    fakes::FakeLog log;
    desktop::ShellOptions options;
    // The shell gets plain pointers to the panels and the log. Both are declared before it and
    // therefore outlive it.
    options.panels = &panels;
    options.log = &log;
    // A first run's settings, whatever the user's own hold.
    options.settingsFile = QString::fromStdString((dir / "settings.ini").string());
    desktop::Shell shell(options);
    shell.launch();
    const auto &w = shell.layout().widgets();
    if (!QTest::qWaitForWindowExposed(w.window)) return 1;
    if (!save(w.window, folder, "state1.png")) return 1;

    w.addFilesButton->click();
    if (!guitest::waitFor([&] { return guitest::shownState(shell.layout()) == 2; })) return 1;
    w.folderButton->click();
    // A filled output path in the first job shows that the chosen folder has arrived, so the
    // second picture is not taken too early.
    if (!guitest::waitFor([&] { return !shell.controller().jobList().nodeArray()[0].outputFile.empty(); })) return 1;
    if (!save(w.window, folder, "state2.png")) return 1;

    w.convertButton->click();
    // Waits for the progress bar to reach 30, for at most a minute, so that the third picture
    // shows a conversion under way.
    if (!guitest::waitFor([&] { return w.indicator->value() >= 30; }, 60000)) return 1;
    if (!save(w.window, folder, "state3.png")) return 1;
    // Stops the conversion before the shell and then the demo folder are taken down.
    w.cancelButton->click();
    return 0;
}
