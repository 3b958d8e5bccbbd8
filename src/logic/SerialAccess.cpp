/*
 * Tests whether a serial device can be opened and, if not, builds the text that tells the user
 * why. An empty result means success.
 */
#include "SerialAccess.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvane {

std::string SerialOpenErrorText(const std::string& path, int error, const std::string& group) {
  std::string text = "cannot open the serial device " + path + ": " + std::strerror(error);
  if ((error == EACCES || error == EPERM) && !group.empty())
    text += " (members of the group '" + group + "' may open it: add the user to it, then log in again)";
  return text;
}

std::string CheckSerialDevice(const std::string& path) {
  // The same flags as the link: no controlling terminal, no wait for carrier.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return {};
  }
  // Saved at once, because the stat and getgrgid calls below may change errno.
  const int error = errno;
  std::string group;
  struct stat st {};
  if ((error == EACCES || error == EPERM) && stat(path.c_str(), &st) == 0) {
    // A group id without a name leaves group empty, and the hint about joining it is then left
    // out.
    if (const struct group* g = getgrgid(st.st_gid)) group = g->gr_name;
  }
  return SerialOpenErrorText(path, error, group);
}

}  // namespace korvane
