#pragma once
#include <string>

#include "CommsChannel.h"

namespace korvane {

// What a request needs to know about a parameter.
struct CommsParamRef {
  std::string name;
  int access = 0;  // READ_WRITE 0, READ_ONLY 1, WRITE_ONLY 2
  int reg = 0;     // 4xxxx numbering
  int dataType = 0;
};

// Queues requests on a channel under its own client id and takes their outcomes back.
class CCommsClient {
 public:
  // The channel is not owned and must outlive the client.
  CCommsClient(CCommsChannel* channel, int driveAddress);

  // Register numbers of the identity and store registers.
  static constexpr int kDriveIdRegister = 40613;
  // EEPROM store register for a drive type code (codes above 6 use the row of 6).
  static int EEPromRegister(int driveType);
  // Software-version register for a drive type code; 0 when the type has none.
  static int SoftwareVersionRegister(int driveType);

  // Parameter reads queued from now on may be read together with the reads of the registers
  // next to them, on links that read register blocks. Off at first.
  void SetBlockReads(bool on) { blockReads_ = on; }
  bool GetBlockReads() const { return blockReads_; }
  // The drive refused a block read: this client's reads go one at a time from then on.
  bool SingleReadsOnly() const { return channel_ && channel_->SingleReadsOnly(clientId_); }

  // Refused for a write-only parameter; otherwise queues the read at `position`
  // (0 back, 1 front) and returns whether it was queued.
  bool ReadParam(const CommsParamRef& param, int retries, int position);
  // Refused for a read-only parameter; queues the write at the back and, with `store`, the
  // request that makes the drive keep the value ("EEProm Register").
  bool WriteParam(int driveType, const CommsParamRef& param, double value, bool store, int retries);
  // Takes this client's next completed request, skipping store completions. 1 taken,
  // 0 none completed, -1 not connected.
  int TakeResult(CCommsRequest& request);

  // Identity requests (unsigned 16-bit reads).
  bool ReadDriveId(int retries);                         // front
  bool PollDriveId();                                    // back, no retries
  bool ReadSoftwareVersion(int driveType, int retries);  // front

  int GetClientId() const { return clientId_; }
  int GetDriveAddress() const { return driveAddress_; }
  CCommsChannel* GetChannel() const { return channel_; }

 private:
  bool QueueIdentity(const char* tag, int reg, int retries, int position);

  CCommsChannel* channel_;
  int driveAddress_;
  int clientId_;
  bool blockReads_ = false;
};

}  // namespace korvane
