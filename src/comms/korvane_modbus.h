/* Serial Modbus RTU master (functions 3 and 16) with a plain C interface.
 *
 * Link with -lkorvane_modbus. Port numbers 1..10 name serial devices: by default
 * 1-4 -> /dev/ttyS0-3, 5-8 -> /dev/ttyUSB0-3, 9-10 -> /dev/ttyACM0-1; modbus_set_port_device()
 * changes that, and the environment variable KORVANE_COM<n> (e.g. KORVANE_COM3=/dev/ttyUSB1)
 * overrides both. The mapping is read when a port is opened.
 *
 * Registers use the 4xxxx holding-register numbering (40001 is wire address 0).
 * A reply must answer the request: the slave address, the function code (or the exception
 * reply to it), for a read the byte count of the registers asked for, for a write the echoed
 * register and quantity, and the CRC. Frames that do not are set aside (modbus_set_aside()
 * counts them) and the wait goes on until the reply window ends.
 * Results of modbus_read, modbus_write and modbus_wait:
 *    0  success
 *    1..255  exception code sent by the slave
 *   -1  no answer in time (nothing came, or only frames that were set aside)
 *   -2  link not open, bad arguments, or the request could not be written
 *   -3  (modbus_wait only) not finished yet
 *   -4  the slave answered the read with more registers than requested, and nothing else
 *       answered it in time (the values asked for are stored)
 *   -5  the same with fewer registers (those it held are stored)
 *
 * Not thread-safe per handle: drive one transaction on a handle from one thread at a time.
 * This library's names clash with other Modbus libraries; do not link both into one program.
 */
#ifndef KORVANE_MODBUS_H
#define KORVANE_MODBUS_H

#if defined(KORVANE_MODBUS_BUILD)
#define KORVANE_MODBUS_API __attribute__((visibility("default")))
#else
#define KORVANE_MODBUS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a link on port 1..10 with the given baud rate, parity (1 odd, 2 even, other none) and
 * extra reply time in character times. Links on the same port share the device and must use
 * the same baud rate. Returns a handle (>= 0) or -1. */
KORVANE_MODBUS_API int modbus_open(int port, int baud, int parity, int extra_chars);

/* Closes a link; the device is closed with its last link. A closed handle is ignored. */
KORVANE_MODBUS_API void modbus_close(int handle);

/* Reads `count` (0..127) holding registers starting at `reg` into `values`. Blocking. */
KORVANE_MODBUS_API int modbus_read(int handle, unsigned char slave, unsigned int reg, int count,
                                   unsigned short* values);

/* Writes `count` (0..127) registers from `values`. Blocking. */
KORVANE_MODBUS_API int modbus_write(int handle, unsigned char slave, unsigned int reg, int count,
                                    unsigned short* values);

/* Send only: 0 when the request was sent, -2 otherwise. Finish with modbus_wait(). For a read,
 * `values` must stay valid until the transaction has ended. */
KORVANE_MODBUS_API int modbus_read_nwait(int handle, unsigned char slave, unsigned int reg, int count,
                                         unsigned short* values);
KORVANE_MODBUS_API int modbus_write_nwait(int handle, unsigned char slave, unsigned int reg, int count,
                                          unsigned short* values);

/* Advances the transaction started on `handle` without blocking; -3 while it is not finished. */
KORVANE_MODBUS_API int modbus_wait(int handle);

/* What the last transaction on `handle` received and set aside: frames with a bad CRC (and
 * bytes that were no whole frame), intact frames from another slave address, intact frames of
 * the slave that answer another request, and a frame cut short by the end of the reply window
 * (0 or 1). Counted afresh for every request; any pointer may be NULL. Returns 0, or -2 for a
 * handle that is not open. */
KORVANE_MODBUS_API int modbus_set_aside(int handle, int* bad_crc, int* foreign_address, int* stray, int* cut_short);

/* Maps port 1..10 to a device path for later opens; NULL or "" restores the default.
 * KORVANE_COM<n> still takes precedence. Returns 0, or -1 for a port outside 1..10. */
KORVANE_MODBUS_API int modbus_set_port_device(int port, const char* device);

#ifdef __cplusplus
}
#endif

#endif /* KORVANE_MODBUS_H */
