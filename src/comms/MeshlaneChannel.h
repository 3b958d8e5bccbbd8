#pragma once
#include <cstdint>

#include "CommsChannel.h"
#include "NetIo.h"

namespace korvane {

// Meshlane over a UDP socket connected to the drive. The channel counts as connected only
// after the drive has answered the connection check. After a request the drive left
// unanswered the link is checked again (on a fresh socket) before the next request.
class CMeshlaneChannel final : public CCommsChannel {
 public:
  explicit CMeshlaneChannel(const CNetSettings& settings, LinkWait linkWait = {});
  ~CMeshlaneChannel() override;

  static constexpr int kReplyTimeoutMs = 2000;

 protected:
  bool OpenLink() override;
  void CloseLink() override;
  int Execute(CCommsRequest& request) override;

 private:
  std::string address_;
  uint16_t port_;
  int timeoutMs_;
  // A fresh socket and the connection check; COMMS_OK when the drive answered ready.
  int Check();

  UdpSocket socket_;
  uint32_t sequence_ = 0;
  bool recheck_ = false;
};

}  // namespace korvane
