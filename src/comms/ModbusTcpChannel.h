#pragma once
#include <cstdint>

#include "CommsChannel.h"
#include "NetIo.h"

namespace korvane {

// Modbus/TCP over one TCP connection kept for the life of the channel. One attempt per request.
class CModbusTcpChannel final : public CCommsChannel {
 public:
  explicit CModbusTcpChannel(const CNetSettings& settings);
  ~CModbusTcpChannel() override;

  // Time allowed for connecting, and for the whole reply of one transaction.
  static constexpr int kConnectTimeoutMs = 3000;
  static constexpr int kReplyTimeoutMs = 3000;

 protected:
  bool OpenLink() override;
  void CloseLink() override;
  int Execute(CCommsRequest& request) override;

 private:
  std::string address_;
  uint16_t port_;
  TcpStream stream_;
  uint16_t transaction_ = 0;
};

}  // namespace korvane
