/*
 * Keeps syslog open for the object's lifetime.
 */
#include "platform/syslog_log.h"

#include <syslog.h>

namespace platform {

// openlog keeps the pointer, so ident must stay alive.
SyslogLog::SyslogLog(const char *ident) { openlog(ident, LOG_PID, LOG_USER); }

SyslogLog::~SyslogLog() { closelog(); }

// Percent signs in line stay literal.
void SyslogLog::log(const std::string &line) { syslog(LOG_NOTICE, "%s", line.c_str()); }

}  // namespace platform
