#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace korvane {

// One open serial device as the RTU master sees it. The POSIX implementation talks to a
// termios device; tests and fuzzers substitute scripted ports.
class IRtuPort {
 public:
  virtual ~IRtuPort() = default;
  // Bytes still waiting to be transmitted.
  virtual int OutputQueued() = 0;
  // Bytes received and waiting to be read.
  virtual int InputWaiting() = 0;
  // Reads one waiting byte; false when none could be read.
  virtual bool ReadByte(uint8_t& byte) = 0;
  virtual bool Write(const uint8_t* data, size_t length) = 0;
  virtual void PurgeInput() = 0;
  // Called after a failed write.
  virtual void ClearError() = 0;
  // Blocks until input may be waiting or `timeoutMs` passed (used by the blocking calls only).
  virtual void WaitForInput(int timeoutMs) = 0;
};

class IRtuPortFactory {
 public:
  virtual ~IRtuPortFactory() = default;
  // Opens and configures port `portNumber` (1..10); parity 1 odd, 2 even, else none.
  // Null when the device cannot be opened or refuses the settings.
  virtual std::unique_ptr<IRtuPort> Open(int portNumber, int baud, int parity) = 0;
};

}  // namespace korvane
