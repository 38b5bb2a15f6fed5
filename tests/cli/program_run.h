// Runs mp3mill-cli as a user does: arguments, standard input from a file,
// standard output and error into files, several at once when asked.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
    // its output apart in work.
    Run(const std::filesystem::path &work, const std::string &name, std::vector<std::string> args,
        const std::string &input = "/dev/null", const std::string &folder = "")
        : out_(work / (name + ".stdout")), err_(work / (name + ".stderr")) {
        args.insert(args.begin(), MP3MILL_CLI);
        std::vector<char *> argv;
        for (std::string &arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"TSAN_OPTIONS=ignore_noninstrumented_modules=1:halt_on_error=1"};
        for (char **e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        std::vector<char *> envp;
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Run() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // The exit status; -1 when the program did not exit by itself.
    int wait() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() const { return readAll(out_); }
    std::string err() const { return readAll(err_); }

private:
    std::filesystem::path out_, err_;
    pid_t pid_ = -1;
};

}  // namespace clitest
