// The service client's one instance.

#include "api/api.h"

Api& Api::instance() {
  static Api* api = new Api();  // lives for the whole process
  return *api;
}

void Api::resetState() {
  _session.resetState();
  _account.deletionTimeout = AccountClient::kDeletionTimeout;
  _upload.uploadHeadTimeout = UploadClient::kUploadHeadTimeout;
  _settings.logoHeadTimeout = SettingsClient::kLogoHeadTimeout;
  _downloads.meetingFileTimeout = DownloadsClient::kMeetingFileTimeout;
  _downloads.exportTimeout = DownloadsClient::kExportTimeout;
}
