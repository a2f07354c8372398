#pragma once
// The account's letterhead (logo, site colours), glossary and minutes templates.

#include "api/domain_client.h"
#include "api/models/meeting_template.h"
#include <QStringList>

class SettingsClient : public DomainClient {
 public:
  explicit SettingsClient(ServiceSession& session) : DomainClient(session) {}

  // Multipart upload of the letterhead logo; its connection failures reach the caller as they are.
  QCoro::Task<> uploadBrandLogo(QString imagePath);
  QCoro::Task<> deleteBrandLogo();
  QCoro::Task<QStringList> brandSiteColors(QString siteAddress);
  QCoro::Task<QStringList> setGlossary(QStringList terms);
  QCoro::Task<QList<qv::MeetingTemplate>> getTemplates();

  // The logo upload waits this long for the answer's head.
  static constexpr std::chrono::milliseconds kLogoHeadTimeout{std::chrono::seconds(90)};
  std::chrono::milliseconds logoHeadTimeout{kLogoHeadTimeout};
};
