/* Arbitrary baud rates through termios2. Kept apart from the C++ sources because the kernel's
 * termios definitions clash with the C library's <termios.h>. */
#include <asm/ioctls.h>
#include <asm/termbits.h>

int ioctl(int fd, unsigned long request, ...);

int korvane_serial_set_baud(int fd, int baud) {
  struct termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) return -1;
  t.c_cflag &= ~(tcflag_t)(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = (speed_t)baud;
  t.c_ospeed = (speed_t)baud;
  return ioctl(fd, TCSETS2, &t) == 0 ? 0 : -1;
}

int korvane_serial_get_baud(int fd) {
  struct termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) return -1;
  return (int)t.c_ospeed;
}
