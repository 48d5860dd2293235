#include "app/workspace/refresh_socket.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "core/exceptions/exceptions.h"
#include "platform/classes/persistent.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/os/peer_credentials.h"
#include "platform/os/runtime_folder.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"

namespace {

// A message line is short; a peer that sends more without a line end is
// cut off.
constexpr qint64 kMaxMessage = 64;

void Serve(QLocalSocket* Socket) {
  while (Socket->canReadLine()) {
    const QByteArray line = Socket->readLine(kMaxMessage + 1).trimmed();
    if (line == kRefreshMessage) {
      try {
        SendNotifyEvent(Application(), kEvAppActivate, TNotifyEvent());
      } catch (...) {
        Application()->HandleException(nullptr);
      }
    }
  }
  if (Socket->bytesAvailable() > kMaxMessage) Socket->abort();
}

}  // namespace

struct TRefreshSocket::TImpl {
  QLocalServer server;
  std::string path;
};

std::string RefreshSocketPath() {
  std::string folder;
  if (int err = os::RuntimeFolder(&folder); err != 0)
    throw EError(Format("Каталог времени выполнения недоступен: %s", os::ErrorText(err).c_str()));
  return folder + "/" + kRefreshSocketName;
}

TRefreshSocket::TRefreshSocket() : impl_(std::make_unique<TImpl>()) {
  impl_->path = RefreshSocketPath();
  impl_->server.setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(QString::fromStdString(impl_->path));
  if (!impl_->server.listen(QString::fromStdString(impl_->path)))
    throw EError(Format("Не удалось открыть сокет \"%s\": %s", impl_->path.c_str(),
                        impl_->server.errorString().toStdString().c_str()));
  // Read and write for the user alone (a socket needs no execute bit).
  os::CurrentFileSystem()->Chmod(impl_->path, 0600);
  QObject::connect(&impl_->server, &QLocalServer::newConnection, [this] {
    while (QLocalSocket* socket = impl_->server.nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      if (!os::IsPeerOfThisUser(static_cast<int>(socket->socketDescriptor()))) {
        socket->abort();
        continue;
      }
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { Serve(socket); });
    }
  });
}

TRefreshSocket::~TRefreshSocket() { impl_->server.close(); }

const std::string& TRefreshSocket::Path() const { return impl_->path; }
