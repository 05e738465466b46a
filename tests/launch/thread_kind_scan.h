#pragma once
// The kinds of thread a tree of sources defines, and the sources that start
// a thread outside the thread base, read from the text (the tables of the
// worker tests must cover them all).
//
// A kind is a class that derives from TZOVAThread at any depth: through
// another kind, an alias of one (using, typedef), a class template that
// derives from a kind, or a class template that derives from its own
// parameter when that parameter is a kind (TWithLog<TZOVAThread>). Aliases
// are no kinds of their own. A thread outside the base is one the source
// makes itself: a std::thread or std::jthread it constructs or keeps (a
// container or pointer of them), also through an alias of it declared in
// any of the sources (using TWorker = std::thread), pthread_create, std::async, QtConcurrent,
// QThread::create, a thread pool or runnable of Qt, or a class of its own
// that derives from QThread. Comments and literals are left out first, and
// a mention of std::thread's nested names (std::thread::id) starts none.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zova::test {

// The sources (.h and .cpp) under Top/Folder by path from Top, each without
// its comments and literals.
std::vector<std::pair<std::string, std::string>> ScannedSources(const std::filesystem::path& Top,
                                                                const std::string& Folder = "src");

struct TThreadScan {
  std::set<std::string> Kinds;       // by class name, without namespaces
  std::set<std::string> OwnThreads;  // paths of the sources that start one outside the base
};
TThreadScan ScanThreads(const std::vector<std::pair<std::string, std::string>>& Sources);

}  // namespace zova::test
