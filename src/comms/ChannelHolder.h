#pragma once
#include <memory>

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
  // settings object.
  CCommsChannel* GetChannel(const CCommsSettings& settings);
  CCommsChannel* GetCurrent() const { return channel_.get(); }
  // Drops the current channel with all its requests.
  void Reset();

 private:
  std::unique_ptr<CCommsChannel> channel_;
};

}  // namespace korvane
