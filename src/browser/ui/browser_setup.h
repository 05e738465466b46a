#pragma once
// The browser framework's set-up for the whole program: the switches Qt
// WebEngine reads from the environment (set before the first page exists),
// the profile every browser window and dialog shares (its disk cache and
// storage in the per-user folder), and the settings pages get.
//
// Pages loaded from local files may not read other local files, nor reach
// the network (the manual, option pages and result pages need neither).
// Downloads never open by themselves: the browser window asks where to save
// them. Main thread only.

#include <string>

class QWebEngineProfile;

namespace zova {

// Registers the "zova" scheme of the program's own pages and sets the
// WebEngine switches; call before the application object is made.
// As root the renderer sandbox cannot start, so it is switched off and
// BrowserSandboxNote says so.
void PrepareBrowserFramework();
// "" normally; a sentence saying the browser's sandbox is off when it is.
std::string BrowserSandboxNote();
// The shared profile, made on first use.
QWebEngineProfile* ZovaWebProfile();

}  // namespace zova
