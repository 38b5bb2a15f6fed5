// Runs mp3mill-cli as a user does: arguments, standard input from a file,
// standard output and error into files (or standard output into a pipe),
// in a folder of its choice, several at once when asked, or through the
// shell (for a ulimit); and watches it run, signals it, waits for its end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char **environ;

namespace clitest {

inline std::string readAll(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Run {
public:
    // Starts the program (in folder, when given); `name` tells the files of
    // its output apart in work. Standard output goes to stdoutFd instead,
    // when one is given.
    Run(const std::filesystem::path &work, const std::string &name, std::vector<std::string> args,
        const std::string &input = "/dev/null", const std::string &folder = "", int stdoutFd = -1)
        : out_(work / (name + ".stdout")), err_(work / (name + ".stderr")) {
        args.insert(args.begin(), MP3MILL_CLI);
        start(std::move(args), input, folder, stdoutFd);
    }
    // Runs `command` with /bin/sh -c in folder, as a user's shell would
    // (`ulimit -v 600000 && exec mp3mill-cli ...`).
    static Run shell(const std::filesystem::path &work, const std::string &name, const std::string &command,
                     const std::string &folder = "") {
        return Run(Shell{}, work, name, {"/bin/sh", "-c", command}, folder);
    }
    ~Run() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code error;  // nothing left beside the test's own files
        std::filesystem::remove(out_, error);
        std::filesystem::remove(err_, error);
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    void signal(int number) const { kill(pid_, number); }
    // Whether the program's main thread has SIGINT blocked (it takes its
    // signals itself from then on).
    bool blocksSigint() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigBlk:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGINT - 1))) != 0;
        return false;
    }
    // Bytes written so far to the largest file the program holds open in
    // folder (outputs have no name there until they are complete).
    std::uintmax_t writtenIn(const std::filesystem::path &folder) const {
        std::uintmax_t largest = 0;
        std::error_code error;
        for (const auto &fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
            std::error_code linkError;
            const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), linkError);
            if (linkError || target.parent_path() != folder) continue;
            struct stat st {};
            if (stat(fd.path().c_str(), &st) == 0) largest = std::max<std::uintmax_t>(largest, st.st_size);
        }
        return largest;
    }

    // The status as a shell tells it ($?: 128 + N for a death by signal N;
    // diedBy() says which), or -1 when the program has not ended within the
    // time allowed (it is killed when the run goes out of scope).
    int wait(std::chrono::seconds allowed = std::chrono::seconds(120)) {
        const auto until = std::chrono::steady_clock::now() + allowed;
        int status = 0;
        while (pid_ > 0) {
            const pid_t ended = waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) break;
            if (ended < 0 || std::chrono::steady_clock::now() > until) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (pid_ <= 0) return -1;
        pid_ = -1;
        diedBy_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int diedBy() const { return diedBy_; }
    std::string out() const { return readAll(out_); }
    std::string err() const { return readAll(err_); }

private:
    struct Shell {};
    // argv as given, the program first.
    Run(Shell, const std::filesystem::path &work, const std::string &name, std::vector<std::string> argv,
        const std::string &folder)
        : out_(work / (name + ".stdout")), err_(work / (name + ".stderr")) {
        start(std::move(argv), "/dev/null", folder, -1);
    }

    void start(std::vector<std::string> args, const std::string &input, const std::string &folder, int stdoutFd) {
        std::vector<char *> argv;
        for (std::string &arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Under ThreadSanitizer, FFmpeg's own threads are not ours to check.
        std::vector<std::string> env = {"TSAN_OPTIONS=ignore_noninstrumented_modules=1:halt_on_error=1"};
        for (char **e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        std::vector<char *> envp;
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        if (stdoutFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    std::filesystem::path out_, err_;
    pid_t pid_ = -1;
    int diedBy_ = 0;
};

}  // namespace clitest
