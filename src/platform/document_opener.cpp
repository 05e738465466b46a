/*
 * Hands out the installed IDocumentOpener, or one that does nothing while the atomic pointer is
 * null.
 */
#include "platform/document_opener.h"

#include <atomic>

namespace zova {
namespace {

class THeadlessDocumentOpener final : public IDocumentOpener {
 public:
  void OpenDocument(const std::string&) override {}
  void OpenUrl(const std::string&) override {}
};

THeadlessDocumentOpener& HeadlessOpener() {
  static THeadlessDocumentOpener instance;
  return instance;
}

std::atomic<IDocumentOpener*> gDocumentOpener{nullptr};

}  // namespace

IDocumentOpener& DocumentOpener() {
  IDocumentOpener* d = gDocumentOpener.load();
  return d ? *d : HeadlessOpener();
}

// Ownership stays with the caller, so Impl must outlive its installation.
IDocumentOpener* SetDocumentOpener(IDocumentOpener* Impl) { return gDocumentOpener.exchange(Impl); }

}  // namespace zova
