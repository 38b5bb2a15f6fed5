/*
 * Turns the arguments into absolute, normalized paths in their given order, without checking that
 * they exist.
 */
#include "desktop/command_line.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace desktop {

std::vector<std::string> pathsFromArguments(const QStringList &arguments) {
    std::vector<std::string> paths;
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // After the first "--" options is false, so a second one is taken as a path.
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && argument.startsWith(QLatin1Char('-'))) continue;
        const std::filesystem::path path(QFile::encodeName(argument).toStdString());
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        // From /home/u, ../a/./b becomes /home/a/b; links are not resolved. If absolute() fails,
        // the path is kept as given.
        paths.push_back((error ? path : absolute).lexically_normal().string());
    }
    return paths;
}

}  // namespace desktop
