#include "app/unique_instance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QtEndian>
#include <cstdlib>
#include <memory>

namespace zova {

namespace {

constexpr char Magic[] = "ZOVA-ARGS1";
constexpr int MagicSize = sizeof(Magic) - 1;
// A message can never be longer than this; a sender that goes on is cut off.
constexpr qsizetype MaxMessageBytes =
    MagicSize + 4 + TUniqueInstance::MaxArgs * (4 + static_cast<qsizetype>(TUniqueInstance::MaxArgBytes));

void AppendU32(QByteArray& Out, uint32_t Value) {
  char b[4];
  qToBigEndian(Value, b);
  Out.append(b, 4);
}

bool ReadU32(const QByteArray& In, qsizetype& Pos, uint32_t& Value) {
  if (Pos + 4 > In.size()) return false;
  Value = qFromBigEndian<uint32_t>(In.constData() + Pos);
  Pos += 4;
  return true;
}

bool IsUtf8(const QByteArray& Bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(Bytes);
  return !decoder.hasError() && !text.contains(QChar(0));
}

}  // namespace

TUniqueInstance::TUniqueInstance(QObject* Parent) : QObject(Parent) {}

TUniqueInstance::~TUniqueInstance() {
  if (FServer) FServer->close();
}

QString TUniqueInstance::ServerName() {
  const char* id = std::getenv(InstanceIdEnvVar);
  const QString ident = id && *id ? QString::fromUtf8(id) : QString::fromLatin1(ZovaInstanceGuid);
  return QStringLiteral("zova12-%1-%2").arg(ident).arg(static_cast<qulonglong>(getuid()));
}

bool TUniqueInstance::Enabled() const { return FServer && FServer->isListening(); }

bool TUniqueInstance::Enable() {
  if (Enabled()) return true;
  FServer = new QLocalServer(this);
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = ServerName();
  if (!FServer->listen(name)) {
    if (FServer->serverError() != QAbstractSocket::AddressInUseError) return false;
    // A copy that listens answers; a socket left behind by a crash does not.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(300)) return false;
    QLocalServer::removeServer(name);
    if (!FServer->listen(name)) return false;
  }
  connect(FServer, &QLocalServer::newConnection, this, &TUniqueInstance::Accept);
  return true;
}

void TUniqueInstance::Accept() {
  while (QLocalSocket* socket = FServer->nextPendingConnection()) {
    socket->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      if (buffer->size() > MaxMessageBytes) {
        socket->abort();
        return;
      }
      std::vector<std::string> args;
      if (DecodeArgs(*buffer, args)) {
        socket->write("OK", 2);
        socket->flush();
        socket->disconnectFromServer();
        if (OnOtherInstance) OnOtherInstance(args);
      }
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  }
}

QByteArray TUniqueInstance::EncodeArgs(const std::vector<std::string>& Args) {
  QByteArray out(Magic, MagicSize);
  const size_t count = std::min<size_t>(Args.size(), MaxArgs);
  AppendU32(out, static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const std::string& a = Args[i];
    const size_t n = std::min<size_t>(a.size(), MaxArgBytes);
    AppendU32(out, static_cast<uint32_t>(n));
    out.append(a.data(), static_cast<qsizetype>(n));
  }
  return out;
}

bool TUniqueInstance::DecodeArgs(const QByteArray& Message, std::vector<std::string>& Args) {
  Args.clear();
  if (Message.size() < MagicSize || !Message.startsWith(QByteArray(Magic, MagicSize))) return false;
  qsizetype pos = MagicSize;
  uint32_t count = 0;
  if (!ReadU32(Message, pos, count) || count > static_cast<uint32_t>(MaxArgs)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t n = 0;
    if (!ReadU32(Message, pos, n) || n > static_cast<uint32_t>(MaxArgBytes) || pos + n > Message.size()) return false;
    const QByteArray bytes = Message.mid(pos, n);
    if (!IsUtf8(bytes)) return false;
    Args.emplace_back(bytes.constData(), bytes.size());
    pos += n;
  }
  // Nothing may follow the last argument.
  return pos == Message.size();
}

bool TUniqueInstance::SendToRunningInstance(const std::vector<std::string>& Args, int TimeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(ServerName());
  if (!socket.waitForConnected(TimeoutMs)) return false;
  socket.write(EncodeArgs(Args));
  if (!socket.waitForBytesWritten(TimeoutMs)) return false;
  // The running copy confirms; without the answer this launch goes on as the first.
  if (!socket.waitForReadyRead(TimeoutMs)) return false;
  return socket.readAll().startsWith("OK");
}

}  // namespace zova
