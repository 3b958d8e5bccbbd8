#pragma once
#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <vector>

#include "NetIo.h"

namespace korvane::test {

using Bytes = std::vector<uint8_t>;

// A byte stream whose answers the test queues: they arrive when the next request is sent.
// Receiving more than has arrived fails as a closed connection or time-out would.
class ScriptedStream : public IStreamIo {
 public:
  bool Send(const uint8_t* data, size_t length) override {
    if (failSend) return false;
    sent.emplace_back(data, data + length);
    incoming.insert(incoming.end(), answers.begin(), answers.end());
    answers.clear();
    if (reply) reply(sent.back());
    return true;
  }
  bool ReceiveExact(uint8_t* data, size_t length) override {
    if (incoming.size() < length) {
      incoming.clear();
      return false;
    }
    for (size_t i = 0; i < length; ++i) {
      data[i] = incoming.front();
      incoming.pop_front();
    }
    return true;
  }
  bool DiscardInput() override {
    incoming.clear();
    return true;
  }
  void Queue(const Bytes& bytes) { answers.insert(answers.end(), bytes.begin(), bytes.end()); }

  Bytes answers;
  std::deque<uint8_t> incoming;
  std::vector<Bytes> sent;
  bool failSend = false;
  // May queue the answer to each request sent.
  std::function<void(const Bytes&)> reply;
};

// Datagrams the test queues; an entry with `error` set is a receive error, an empty queue a
// time-out. `reply` may answer each datagram sent. `clock` is the time the transport reports: a
// receive moves it by the entry's delay, or by its whole time-out when the entry comes later
// (or none is queued).
class ScriptedDatagrams : public IDatagramIo {
 public:
  struct In {
    Bytes data;
    int error = 0;
    int delayMs = 0;  // after the receive that takes it starts
  };
  bool Send(const uint8_t* data, size_t length) override {
    if (failSend) return false;
    sent.emplace_back(data, data + length);
    if (reply) reply(sent.back());
    return true;
  }
  int Receive(uint8_t* data, size_t capacity, int timeoutMs) override {
    if (incoming.empty() || incoming.front().delayMs > timeoutMs) {
      if (!incoming.empty()) incoming.front().delayMs -= timeoutMs;
      clock += timeoutMs;
      return 0;
    }
    In in = incoming.front();
    incoming.pop_front();
    clock += in.delayMs;
    if (in.error) return -in.error;
    const size_t n = std::min(capacity, in.data.size());
    std::copy_n(in.data.begin(), n, data);
    return static_cast<int>(n);
  }
  int64_t NowMs() override { return clock; }
  void Queue(const Bytes& datagram, int delayMs = 0) { incoming.push_back({datagram, 0, delayMs}); }

  std::deque<In> incoming;
  std::vector<Bytes> sent;
  bool failSend = false;
  std::function<void(const Bytes&)> reply;
  int64_t clock = 0;
};

}  // namespace korvane::test
