/*
 * Keeps one unowned host pointer; the setter hands back the old one for restoring.
 */
#include "tumour/tumivar_host.h"

namespace zova {

namespace {
ITumivarHost* InstalledHost = nullptr;
}

ITumivarHost* TumivarHost() { return InstalledHost; }

ITumivarHost* SetTumivarHost(ITumivarHost* Host) {
  ITumivarHost* previous = InstalledHost;
  InstalledHost = Host;
  return previous;
}

}  // namespace zova
