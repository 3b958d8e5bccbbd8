/* Line settings through the kernel's termios2 interface. It takes any baud rate, and unlike
 * the C library's tcsetattr it does not fail on devices that drop the parity bits (a
 * pseudo-terminal has no parity); what the driver kept is read back and checked instead.
 * Kept in C and apart because the kernel's termios definitions clash with <termios.h>. */
#include <asm/ioctls.h>
#include <asm/termbits.h>

int ioctl(int fd, unsigned long request, ...);

struct RateConstant {
  int rate;
  unsigned int constant;
};

static const struct RateConstant kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

int korvane_serial_configure(int fd, int baud, int parity) {
  struct termios2 t;
  unsigned int speed = BOTHER;
  unsigned int i;
  long diff;
  if (baud <= 0 || ioctl(fd, TCGETS2, &t) != 0) return -1;
  for (i = 0; i < sizeof kRates / sizeof kRates[0]; ++i) {
    if (kRates[i].rate == baud) speed = kRates[i].constant;
  }
  /* raw: no input or output processing, no echo, no signals, no XON/XOFF, no parity check */
  t.c_iflag = 0;
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_line = 0;
  /* 8 data bits, 1 stop bit, receiver on, modem lines ignored, no CTS/RTS handshake */
  t.c_cflag = CS8 | CREAD | CLOCAL | speed | (speed << IBSHIFT);
  if (parity == 1) t.c_cflag |= PARENB | PARODD;
  if (parity == 2) t.c_cflag |= PARENB;
  t.c_ispeed = (speed_t)baud;
  t.c_ospeed = (speed_t)baud;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (ioctl(fd, TCSETS2, &t) != 0) return -1;

  if (ioctl(fd, TCGETS2, &t) != 0) return -1;
  if ((t.c_cflag & (CSIZE | CSTOPB | CRTSCTS)) != CS8) return -1;
  /* Drivers round to what their divider can make; beyond 2 % the line would not work. */
  diff = (long)t.c_ospeed - baud;
  if (diff < 0) diff = -diff;
  return diff * 50 <= baud ? 0 : -1;
}
