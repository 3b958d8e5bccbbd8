#pragma once
#include <cstdint>

#include "CommsChannel.h"
#include "NetIo.h"

namespace korvane {

// Modbus/TCP over one TCP connection. A connection the peer closed (a drive restarting, a
// gateway's idle time-out) is made again for the next attempt. Failed attempts (no reply in
// time, a reply not matching) are repeated as the request's retries allow.
class CModbusTcpChannel final : public CCommsChannel {
 public:
  explicit CModbusTcpChannel(const CNetSettings& settings, LinkWait linkWait = {});
  ~CModbusTcpChannel() override;

  // Time allowed for connecting, and for the whole reply of one transaction, unless the
  // settings give another.
  static constexpr int kReplyTimeoutMs = 3000;

 protected:
  bool OpenLink() override;
  void CloseLink() override;
  int Execute(CCommsRequest& request) override;
  bool CarriesBlocks() const override { return true; }
  int ReadBlock(int driveAddress, int firstReg, int count, uint16_t* values, int retries) override;

 private:
  // Runs `transaction` as the request's attempts allow, making the connection again when the
  // peer closed it. Stops at the drive's own answers (success, exception codes) and at `final`.
  template <typename Transaction, typename Final>
  int Attempts(int retries, Transaction transaction, Final final);

  std::string address_;
  uint16_t port_;
  int timeoutMs_;
  TcpStream stream_;
  uint16_t transaction_ = 0;
};

}  // namespace korvane
