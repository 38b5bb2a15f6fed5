// The files and folders named on the command line (`mp3mill FILE|FOLDER...`),
// as absolute paths, so that the window that takes them (this one, or one
// already running elsewhere) finds them whatever its working folder.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

namespace desktop {

// The arguments after the program's name, Qt's own already taken out; "--"
// ends the options, so that a file named like one can follow it. Other
// arguments starting with "-" are not files and are left out.
std::vector<std::string> pathsFromArguments(const QStringList &arguments);

}  // namespace desktop
