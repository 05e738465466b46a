#pragma once
// The single-instance guard: the first running copy of the program listens
// on a local socket named after a fixed identifier; a second launch hands
// its arguments over and ends.
//
// Only the user's own copies may meet there. The socket lives in the user's
// runtime folder: $XDG_RUNTIME_DIR when it is a folder of the user's that
// nobody else may enter, else the folder "zova12-<uid>" in the temporary
// folder, made with mode 0700 when missing and refused when it is not the
// user's own (a tightened mode is restored on the user's own folder). Both
// ends also check who is at the other end of the connected socket
// (SO_PEERCRED): the running copy drops a connection of another user, and a
// second launch hands nothing to a listener of another user (it then starts
// as a copy of its own). Without a usable folder the guard is off: every
// launch is a copy of its own.
//
// What arrives is checked before use: a framed message of at most MaxArgs
// arguments of at most MaxArgBytes each, UTF-8 text; anything else is
// dropped. What the arguments name is checked again by the receiver.
//
// The environment variable ZOVA_INSTANCE_ID replaces the identifier (tests
// run several copies at once); characters other than letters, digits, ".",
// "_" and "-" become "_".

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace zova {

// The fixed identifier shared by every copy of the program.
inline constexpr char ZovaInstanceGuid[] = "5d3c8f0e-2a7b-4c61-9e45-b8f1d06a73c2";
inline constexpr char InstanceIdEnvVar[] = "ZOVA_INSTANCE_ID";

class TUniqueInstance : public QObject {
  Q_OBJECT
 public:
  static constexpr int MaxArgs = 16;
  static constexpr int MaxArgBytes = 64 * 1024;

  explicit TUniqueInstance(QObject* Parent = nullptr);
  ~TUniqueInstance() override;

  // Starts listening; false when another copy already listens (or the socket
  // cannot be made).
  bool Enable();
  bool Enabled() const;
  // Called with a second launch's arguments, in order.
  std::function<void(const std::vector<std::string>&)> OnOtherInstance;

  // Hands Args to the running copy; true when one of this user took them.
  static bool SendToRunningInstance(const std::vector<std::string>& Args, int TimeoutMs = 2000);
  // The full path of the socket for this user and identifier; empty when
  // the user has no private runtime folder.
  static QString ServerName();
  // The user's private runtime folder (see above); empty when there is none.
  static std::string UserRuntimeFolder();
  // Whether the process at the other end of the connected local socket
  // Descriptor runs as this process's user.
  static bool PeerIsThisUser(qintptr Descriptor);

  // The message a second launch sends, and its reading: false for anything
  // malformed or beyond the limits.
  static QByteArray EncodeArgs(const std::vector<std::string>& Args);
  static bool DecodeArgs(const QByteArray& Message, std::vector<std::string>& Args);

 private:
  void Accept();
  void Read(QLocalSocket* Socket);

  QLocalServer* FServer = nullptr;
};

}  // namespace zova
