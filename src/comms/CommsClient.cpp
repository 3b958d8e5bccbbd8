/*
 * Builds CCommsRequest records for parameter reads, parameter writes and identity reads, queues
 * them on a CCommsChannel and takes their outcomes back. Each request carries the client id
 * obtained at construction, so clients sharing a channel receive only their own results. The
 * queueing methods report only that a request was queued; its outcome comes later from TakeResult,
 * under the same tag. Without a channel, requests are refused and TakeResult answers -1.
 */
#include "CommsClient.h"

#include <cstring>

#include "DataTypePacking.h"

namespace korvane {

namespace {

constexpr int kReadOnly = 1;
constexpr int kWriteOnly = 2;

}  // namespace

// Without a channel the id is 0, which the channel's CountPending and RemoveRequests take to mean
// all clients.
CCommsClient::CCommsClient(CCommsChannel* channel, int driveAddress)
    : channel_(channel), driveAddress_(driveAddress), clientId_(channel ? channel->NewClientId() : 0) {}

int CCommsClient::EEPromRegister(int driveType) {
  static constexpr int kRegisters[] = {99999, 40102, 40102, 40885, 40885, 40102, 40885};
  // Clamping keeps the index inside the table: -1 uses row 0, and 9 uses row 6, giving 40885.
  if (driveType < 0) driveType = 0;
  return kRegisters[driveType > 6 ? 6 : driveType];
}

int CCommsClient::SoftwareVersionRegister(int driveType) {
  static constexpr int kRegisters[] = {0, 40620, 40620, 40940, 40140, 40620, 40140};
  if (driveType < 0) driveType = 0;
  return kRegisters[driveType > 6 ? 6 : driveType];
}

bool CCommsClient::ReadParam(const CommsParamRef& param, int retries, int position) {
  if (!channel_ || param.access == kWriteOnly) return false;
  CCommsRequest request;
  request.owner = clientId_;
  request.tag = param.name;
  request.isRead = true;
  request.dataType = param.dataType;
  request.driveAddress = driveAddress_;
  request.reg = param.reg;
  request.retries = retries;
  request.value = 0.0;
  // Copied at queue time, so a later SetBlockReads does not change reads already queued.
  request.blockable = blockReads_;
  return channel_->QueueRequest(request, position);
}

bool CCommsClient::WriteParam(int driveType, const CommsParamRef& param, double value, bool store, int retries) {
  if (!channel_ || param.access == kReadOnly) return false;
  CCommsRequest request;
  request.owner = clientId_;
  request.tag = param.name;
  request.isRead = false;
  request.dataType = param.dataType;
  request.driveAddress = driveAddress_;
  request.reg = param.reg;
  request.retries = retries;
  request.value = value;
  // The write is queued first so that its store request stands behind it; if it is not queued, no
  // store follows.
  if (!channel_->QueueRequest(request, 0)) return false;
  if (!store) return true;
  CCommsRequest storeRequest = request;
  storeRequest.tag = kTagEEProm;
  storeRequest.dataType = COMMS_UNSIGNED_INT16;
  storeRequest.reg = EEPromRegister(driveType);
  // The store names the parameter by register number: for reg 40200 and drive type 3, 40200 is
  // written to register 40885.
  storeRequest.value = param.reg;
  storeRequest.withPrevious = true;
  return channel_->QueueRequest(storeRequest, 0);
}

int CCommsClient::TakeResult(CCommsRequest& request) {
  if (!channel_) return -1;
  for (;;) {
    const int result = channel_->TakeResult(clientId_, request, true);
    // Stores that succeeded are skipped; a refused one comes back (tag kTagEEProm, the
    // stored parameter's register as its value): the value was written but will not
    // outlive a power cycle, and the caller must say so.
    if (result != 1 || request.tag != kTagEEProm || request.status != 0) return result;
  }
}

// Leaves blockable false, so an identity read is not offered for a block read.
bool CCommsClient::QueueIdentity(const char* tag, int reg, int retries, int position) {
  if (!channel_) return false;
  CCommsRequest request;
  request.owner = clientId_;
  request.tag = tag;
  request.isRead = true;
  request.dataType = COMMS_UNSIGNED_INT16;
  request.driveAddress = driveAddress_;
  request.reg = reg;
  request.retries = retries;
  return channel_->QueueRequest(request, position);
}

// Of two requests queued at the front, the later one stands first.
bool CCommsClient::ReadDriveId(int retries) { return QueueIdentity(kTagDriveId, kDriveIdRegister, retries, 1); }

bool CCommsClient::PollDriveId() { return QueueIdentity(kTagDriveId, kDriveIdRegister, 0, 0); }

bool CCommsClient::ReadSoftwareVersion(int driveType, int retries) {
  return QueueIdentity(kTagSoftwareVersion, SoftwareVersionRegister(driveType), retries, 1);
}

}  // namespace korvane
