// Addresses shown by the tool can come from the network, so only web and mail URLs ever reach the
// desktop.
#include "versioncheck/weblink.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

bool OpenWebAddress(const std::string& address, bool allowMailto) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (address.empty() || !url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  const bool web = (scheme == "http" || scheme == "https") && !url.host().isEmpty();
  const bool mail = allowMailto && scheme == "mailto" && !url.path().isEmpty();
  if (!web && !mail) return false;
  QDesktopServices::openUrl(url);
  return true;
}
