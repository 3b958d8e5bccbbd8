#pragma once
#include <memory>
#include <vector>

#include "CommsChannel.h"

namespace korvane {

// Keeps the one current channel.
class CChannelHolder {
 public:
  CChannelHolder() = default;
  ~CChannelHolder();
  CChannelHolder(const CChannelHolder&) = delete;
  CChannelHolder& operator=(const CChannelHolder&) = delete;

  // Drops the current channel with all its requests, then makes a channel of the kind the
  // settings name, with its own copy of them. Null for an unknown kind. The caller keeps its
  // settings object. `linkWait` is how the caller waits for the new link to come up.
  CCommsChannel* GetChannel(const CCommsSettings& settings, const LinkWait& linkWait = {});
  CCommsChannel* GetCurrent() const { return channel_.get(); }
  // Drops the current channel with all its requests. Returns without waiting for the
  // channel's worker: the channel is kept until its worker has ended and freed later.
  void Reset();
  // Channels dropped whose workers have not been seen to end yet.
  size_t RetiredCount() const { return retired_.size(); }
  // Frees the dropped channels whose workers have ended.
  void FreeEndedChannels();

 private:
  std::unique_ptr<CCommsChannel> channel_;
  std::vector<std::unique_ptr<CCommsChannel>> retired_;
};

}  // namespace korvane
