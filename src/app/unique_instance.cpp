/*
 * Carries the command line of a second process to the first over a local socket. Both sides work
 * out the same path from the user and the environment, so they meet only when those agree. The
 * listening side checks the peer, gathers bytes until they decode as a whole message, answers "OK"
 * and then calls OnOtherInstance. The sending side checks the peer too, and counts the hand-over
 * as done only when that "OK" arrives.
 */
#include "app/unique_instance.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
// Without the terminating zero, so 10 bytes go over the socket.
constexpr int MagicSize = sizeof(Magic) - 1;
// A message can never be longer than this; a sender that goes on is cut off.
constexpr qsizetype MaxMessageBytes =
    MagicSize + 4 + TUniqueInstance::MaxArgs * (4 + static_cast<qsizetype>(TUniqueInstance::MaxArgBytes));

void AppendU32(QByteArray& Out, uint32_t Value) {
  char b[4];
  qToBigEndian(Value, b);
  Out.append(b, 4);
}

// Pos moves only on success; fewer than four bytes left gives false.
bool ReadU32(const QByteArray& In, qsizetype& Pos, uint32_t& Value) {
  if (Pos + 4 > In.size()) return false;
  Value = qFromBigEndian<uint32_t>(In.constData() + Pos);
  Pos += 4;
  return true;
}

// A real folder (not a link) of this user that nobody else may enter.
bool IsPrivateFolder(const std::string& Path) {
  struct stat st {};
  // lstat judges a link itself and not its target, so a link fails S_ISDIR. Mode 0700 passes the
  // mask; 0750 does not.
  return lstat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The identifier as a file-name part.
QString SafeIdent(const QString& Ident) {
  // Replacing "/" keeps the identifier inside the folder: "a/b" becomes "a_b". Identifiers that
  // differ only in replaced characters share one socket.
  QString out;
  for (const QChar c : Ident) {
    const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                       (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                       (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                       c == QLatin1Char('_') || c == QLatin1Char('-');
    out += plain ? c : QLatin1Char('_');
  }
  return out;
}

bool IsUtf8(const QByteArray& Bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(Bytes);
  // A zero character is valid UTF-8 but would cut the text short wherever it is used as a C
  // string, so it is refused as well.
  return !decoder.hasError() && !text.contains(QChar(0));
}

}  // namespace

TUniqueInstance::TUniqueInstance(QObject* Parent) : QObject(Parent) {}

TUniqueInstance::~TUniqueInstance() {
  if (FServer) FServer->close();
}

std::string TUniqueInstance::UserRuntimeFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  // An unset, relative or too open folder is no error; the temporary folder is tried next.
  if (xdg && *xdg == '/' && IsPrivateFolder(xdg)) return xdg;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
  const std::string folder = base + "/zova12-" + std::to_string(static_cast<unsigned long>(geteuid()));
  // An existing folder is the normal case after the first run. mkdir says nothing about who made
  // it, so the lstat below decides.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
  // Our own folder opened up by someone (or a umask) is closed again.
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return {};
  return IsPrivateFolder(folder) ? folder : std::string();
}

QString TUniqueInstance::ServerName() {
  const std::string folder = UserRuntimeFolder();
  if (folder.empty()) return {};
  // An empty variable counts as unset.
  const char* id = std::getenv(InstanceIdEnvVar);
  const QString ident = SafeIdent(id && *id ? QString::fromUtf8(id) : QString::fromLatin1(ZovaInstanceGuid));
  return QString::fromStdString(folder) + QStringLiteral("/zova12-%1.sock").arg(ident);
}

bool TUniqueInstance::PeerIsThisUser(qintptr Descriptor) {
  if (Descriptor < 0) return false;
  // The kernel recorded these credentials for the connection; they are not something the peer
  // sends.
  struct ucred peer {};
  socklen_t size = sizeof peer;
  if (getsockopt(static_cast<int>(Descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
    return false;
  return peer.uid == geteuid();
}

bool TUniqueInstance::Enabled() const { return FServer && FServer->isListening(); }

bool TUniqueInstance::Enable() {
  if (Enabled()) return true;
  const QString name = ServerName();
  if (name.isEmpty()) return false;
  if (!FServer) FServer = new QLocalServer(this);
  // Has to be set before listen, which creates the socket with these access rights.
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  if (!FServer->listen(name)) {
    if (FServer->serverError() != QAbstractSocket::AddressInUseError) return false;
    // A copy that listens answers; a socket left behind by a crash does not.
    QLocalSocket probe;
    probe.connectToServer(name);
    // The probe must come before removeServer: removing the path of a live copy would leave it
    // running but out of reach of later launches.
    if (probe.waitForConnected(300)) return false;
    QLocalServer::removeServer(name);
    if (!FServer->listen(name)) return false;
  }
  // Reached only after a successful listen; the early return above keeps a repeated Enable from
  // connecting the signal twice.
  connect(FServer, &QLocalServer::newConnection, this, &TUniqueInstance::Accept);
  return true;
}

void TUniqueInstance::Accept() {
  // One signal may stand for several waiting connections, so the queue is emptied.
  while (QLocalSocket* socket = FServer->nextPendingConnection()) {
    socket->setParent(this);
    if (!PeerIsThisUser(socket->socketDescriptor())) {
      // Another user's program: nothing it sends is read.
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // A message may arrive in pieces, so the bytes are kept between readyRead calls. The lambda
    // shares ownership of the buffer, which goes away with the connection.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      // The limit is 10 + 4 + 16 * (4 + 65536) = 1,048,654 bytes.
      if (buffer->size() > MaxMessageBytes) {
        socket->abort();
        return;
      }
      std::vector<std::string> args;
      // False can also mean that the rest has not come yet, so nothing is answered and the next
      // bytes cause a new try from the start of the buffer.
      if (DecodeArgs(*buffer, args)) {
        // The answer goes out before the callback, which may take long; otherwise the sender could
        // time out and start as a copy of its own.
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
  // Arguments beyond MaxArgs are left out, not refused: of 20, the first 16 are sent.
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

// Layout: magic, count, then a length and the bytes for each argument; the single argument "a"
// takes 10 + 4 + 4 + 1 = 19 bytes. On false, Args may hold the arguments read so far, so use it
// only on true.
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

// Blocks the caller. Connecting, writing and waiting for the answer may each take TimeoutMs, so
// the default of 2000 can add up to about six seconds.
bool TUniqueInstance::SendToRunningInstance(const std::vector<std::string>& Args, int TimeoutMs) {
  const QString name = ServerName();
  if (name.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(TimeoutMs)) return false;
  // The file names go to a copy of this user only.
  if (!PeerIsThisUser(socket.socketDescriptor())) return false;
  socket.write(EncodeArgs(Args));
  if (!socket.waitForBytesWritten(TimeoutMs)) return false;
  // The running copy confirms; without the answer this launch goes on as the first.
  if (!socket.waitForReadyRead(TimeoutMs)) return false;
  return socket.readAll().startsWith("OK");
}

}  // namespace zova
