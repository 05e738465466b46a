#pragma once
// When the program takes a question down by itself (the run it asked about
// ended), the click or key press the user was aiming at the question may
// come a moment later; it would then land on the window that was under the
// question and be taken as a command of its own (a close, a menu item).
// DropInputAimedAtAGoneQuestion drops, for a short time from then on, the
// mouse buttons pressed or released where the question was, and every key
// press and release (the keys that answer it need no aim). A click anywhere
// else goes through. Main thread.

#include <QRect>
#include <chrono>

namespace zova {

// How long input is dropped after a question went; the default is shorter
// than a deliberate new click after reading the screen takes.
inline constexpr std::chrono::milliseconds QuestionInputGuardTime{400};

// Where: the question's frame on the screen (global coordinates).
void DropInputAimedAtAGoneQuestion(const QRect& Where);
// Whether input is being dropped now.
bool DroppingInputAimedAtAGoneQuestion();
// The time of later guards (tests stretch it so that load cannot outlast
// it); returns the previous one.
std::chrono::milliseconds SetQuestionInputGuardTime(std::chrono::milliseconds Time);
// Ends the guard at once.
void EndQuestionInputGuard();

}  // namespace zova
