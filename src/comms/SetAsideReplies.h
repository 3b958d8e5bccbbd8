#pragma once
#include <string>

namespace korvane {

// What a link received for one request and set aside because it did not answer it. On a shared
// serial line late and stray frames are normal, and a datagram link sees late and repeated
// answers; counting them lets a failed request say what came instead of its reply.
struct SetAsideReplies {
  int badCrc = 0;          // serial: frames whose CRC did not match, and bytes that were no whole frame
  int foreignAddress = 0;  // serial: intact frames from another slave address
  int stray = 0;           // answers to another request (serial: wrong function, byte count or echo;
                           // Meshlane: another sequence number, a repeated datagram)
  int cutShort = 0;        // serial: a frame still incomplete when the time ran out

  bool Any() const { return badCrc || foreignAddress || stray || cutShort; }
  SetAsideReplies& operator+=(const SetAsideReplies& o) {
    badCrc += o.badCrc;
    foreignAddress += o.foreignAddress;
    stray += o.stray;
    cutShort += o.cutShort;
    return *this;
  }
};

// "3 replies with a bad CRC, 1 reply from another slave address"; "" when nothing was set aside.
std::string SetAsideText(const SetAsideReplies& setAside);

}  // namespace korvane
