#pragma once
// The main window's completion handlers of the distance, composite
// likelihood, distance-tree, site-coverage, Tajima and composition threads:
// each checks that the sender is the thread it expects, looks at its
// cancelled and success flags, records the usage summary and hands the
// result to its display (the matrix window, a result or caption page, the
// tree window, the text editor or a saved file). A user's Stop ends with a
// short note (or nothing), never with a failure message.
//
// They run on the user-interface thread while the thread object still
// exists (it frees itself afterwards) and take over everything the thread
// still holds of the run: the descriptor with its progress object is shown
// or freed here, never by the worker. Each catches its own errors and shows
// one message box, except the Tajima handlers, whose errors go on to the
// caller.
//
// The main window's methods of the same names forward to these; tests and
// the application install them with InstallCompletionHandlers.

namespace zova {

class TZOVAThread;

void DistCommandThreadDone(TZOVAThread* Sender);
void MclCommandThreadDone(TZOVAThread* Sender);
void DistTreeSearchThreadDone(TZOVAThread* Sender);
void SiteCoverageThreadDone(TZOVAThread* Sender);
void TajimaClockTestDone(TZOVAThread* Sender);
void TajimaNeutralityTestDone(TZOVAThread* Sender);
void CompositionStatsThreadDone(TZOVAThread* Sender);

// Installs the handlers above as the launchers' main-window handlers.
void InstallCompletionHandlers();

}  // namespace zova
