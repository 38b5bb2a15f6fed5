// The system log through syslog(3).
#pragma once

#include "platform/services.h"

namespace platform {

class SyslogLog : public SystemLog {
public:
    explicit SyslogLog(const char *ident = "mp3mill");
    ~SyslogLog() override;
    void log(const std::string &line) override;
};

}  // namespace platform
