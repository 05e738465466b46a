#include "common/error_handling.h"

#include <gtest/gtest.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ios>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/version.h"
#include "common/zova_switches.h"
#include "platform/platform_error.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using TKind = TRecordedDialog::TKind;

// Runs RaiseErrorMessage and hands back what it threw.
struct TRaised {
  std::string ClassName;
  std::string Message;
  // No raise produces -2, so a result that still holds it means that nothing was thrown.
  int32_t HelpContext = -2;
  bool IsAbort = false;
};

// EAbort is itself an EZovaError, so its handler must come first; in the other order a user stop
// would be reported as an ordinary error.
TRaised Raise(int32_t Code, const std::string& Msg, TMsgDlgType Type) {
  TRaised r;
  try {
    RaiseErrorMessage(Code, Msg, Type);
  } catch (const EAbort& e) {
    r = {e.ClassName(), e.what(), e.HelpContext(), true};
  } catch (const EZovaError& e) {
    r = {e.ClassName(), e.what(), e.HelpContext(), false};
  }
  return r;
}

class ErrorHandling : public ::testing::Test {
 protected:
  // The log and last code outlive a single test, so they are cleared on both sides. The dialog
  // recorder is a member, so it is in place before SetUp and stays until after TearDown.
  void SetUp() override { ZovaErrorHandler().Reset(); }
  void TearDown() override { ZovaErrorHandler().Reset(); }
  TScopedRecordingDialogs Dialogs;
};

TEST_F(ErrorHandling, RaiseErrorMessageCases) {
  struct TCase {
    int32_t Code;
    TMsgDlgType Type;
    std::string ExpectedMessage;
    int32_t ExpectedHelp;
    bool ExpectedAbort;
    bool ExpectWarningDialog;
    bool ExpectHelpButton = false;
  };
  const TCase cases[] = {
      // No specific code: message kept, no help context, no dialog.
      {HC_Unexpected_Error, TMsgDlgType::mtError, "x", -1, false, false},
      // A specific code travels as the help context.
      {HC_InvalidDistances, TMsgDlgType::mtError, "x", 4510, false, false},
      {HC_NotEnoughTaxa, TMsgDlgType::mtInformation, "x", 4513, false, false},
      // The warning type shows the dialog at once; the exception is silent.
      // Only context 0 hides Help, so -1 (no specific code) shows it too.
      {HC_NotEnoughGroups, TMsgDlgType::mtWarning, "", 4512, false, true, true},
      {HC_Unexpected_Error, TMsgDlgType::mtWarning, "", -1, false, true, true},
      {HC_NotEnoughTaxa, TMsgDlgType::mtWarning, "", 4513, false, true, true},
      // The user stopped: EAbort with no text and never a dialog.
      {HC_User_Stopped, TMsgDlgType::mtWarning, "", -1, true, false},
      {HC_User_Stopped, TMsgDlgType::mtError, "", -1, true, false},
      {-1, TMsgDlgType::mtError, "x", -1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    // Dialogs and log are emptied for every case; otherwise the counts below would include those
    // of the cases before.
    Dialogs.Clear();
    ZovaErrorHandler().Reset();
    const TRaised r = Raise(c.Code, "x", c.Type);
    EXPECT_EQ(r.IsAbort, c.ExpectedAbort);
    EXPECT_EQ(r.Message, c.ExpectedMessage);
    EXPECT_EQ(r.HelpContext, c.ExpectedHelp);
    // The code is stored exactly as passed, even when the exception's own help context becomes -1,
    // as it does for a user stop.
    EXPECT_EQ(ZovaErrorHandler().LastErrorCode(), c.Code);
    const auto messages = ZovaErrorHandler().Messages();
    // A stop is logged as two entries, the caller's text and then a fixed one, although the
    // exception itself carries no text.
    if (c.Code == HC_User_Stopped)
      EXPECT_EQ(messages, (std::vector<std::string>{"x", "user stopped computation"}));
    else
      EXPECT_EQ(messages, (std::vector<std::string>{"x"}));

    const auto shown = Dialogs.Shown();
    if (c.ExpectWarningDialog) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].Kind, TKind::MessageDlg);
      EXPECT_EQ(shown[0].DlgType, TMsgDlgType::mtWarning);
      EXPECT_EQ(shown[0].Msg, "x");
      EXPECT_TRUE(shown[0].Buttons.Contains(mbOK));
      EXPECT_EQ(shown[0].Buttons.Contains(mbHelp), c.ExpectHelpButton);
      if (c.ExpectHelpButton) {
        EXPECT_EQ(shown[0].HelpCtx, c.ExpectedHelp);
      }
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
}

TEST_F(ErrorHandling, WarnedErrorPassesSilentlyThroughShowErrorMessage) {
  try {
    RaiseErrorMessage(HC_NotEnoughGroups, "Not enough groups", TMsgDlgType::mtWarning);
  } catch (const EZovaError& e) {
    // The warning dialog opened by the raise is dropped here, so what remains can only come from
    // ShowErrorMessage. It shows nothing, because the exception of a warning has an empty message.
    Dialogs.Clear();
    ShowErrorMessage(e);
  }
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(ErrorHandling, ShowErrorMessageButtonsFollowHelpContext) {
  struct TCase {
    std::string Label;
    // Each case throws through its own callable, so one loop can cover coded errors, limitations
    // and plain standard exceptions.
    std::function<void()> Throw;
    int32_t ExpectedHelp;
    bool ExpectHelpButton;
  };
  const TCase cases[] = {
      // Every context above zero has Help, whether the code has a page of
      // its own or the help table's default page.
      {"code with a page", [] { RaiseErrorMessage(HC_NotEnoughGroups, "Two groups", TMsgDlgType::mtError); }, 4512,
       true},
      {"code", [] { RaiseErrorMessage(HC_InvalidDistances, "Invalid distances", TMsgDlgType::mtError); }, 4510, true},
      {"no common sites", [] { RaiseErrorMessage(HC_NoCommonSites, "No sites", TMsgDlgType::mtError); }, 4511, true},
      {"limitation", [] { RaiseLimitationMessage("Too many taxa"); }, 0, false},
      {"unexpected", [] { RaiseErrorMessage(HC_Unexpected_Error, "boom", TMsgDlgType::mtError); }, -1, false},
      {"std", [] { throw std::runtime_error("std failure"); }, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    Dialogs.Clear();
    std::string expectedText;
    try {
      c.Throw();
    } catch (const std::exception& e) {
      // The expected text is taken from the very exception being shown, so the test fixes the
      // dialog's buttons and type without repeating any wording.
      expectedText = UserErrorText(e);
      ShowErrorMessage(e, TMsgDlgType::mtWarning);  // the type is not consulted
    }
    const auto shown = Dialogs.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].DlgType, TMsgDlgType::mtError);
    EXPECT_EQ(shown[0].Msg, expectedText);
    EXPECT_TRUE(shown[0].Buttons.Contains(mbOK));
    // Here Help needs a context above zero, so -1 has none. ShowWarningMessage differs: it hides
    // Help for 0 only.
    EXPECT_EQ(shown[0].Buttons.Contains(mbHelp), c.ExpectHelpButton);
    EXPECT_EQ(shown[0].HelpCtx, c.ExpectedHelp);
  }
}

TEST_F(ErrorHandling, RaiseLimitationMessageHasHelpContextZeroAndNoDialog) {
  // The lambda runs at once. If nothing is thrown it returns a default TRaised, whose empty
  // message and context of -2 fail the checks below.
  const TRaised r = [] {
    try {
      RaiseLimitationMessage("Limit reached");
    } catch (const EZovaError& e) {
      return TRaised{e.ClassName(), e.what(), e.HelpContext(), false};
    }
    return TRaised{};
  }();
  EXPECT_EQ(r.Message, "Limit reached");
  EXPECT_EQ(r.HelpContext, 0);
  EXPECT_TRUE(Dialogs.Shown().empty());
  // A limitation sets the last code to 0, which tells it apart from the -1 of a handler that was
  // just reset.
  EXPECT_EQ(ZovaErrorHandler().LastErrorCode(), 0);
}

TEST_F(ErrorHandling, ShowWarningMessageHelp) {
  // Help context 0: OK only, no help whatever the answer.
  Dialogs.PushReply(mrCancel);
  // The queued reply is Cancel, which would open a help page for any other context. The single
  // recorded dialog shows that 0 suppresses it.
  ShowWarningMessage("plain", 0);
  auto shown = Dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].Buttons.Contains(mbHelp));

  // Closed with OK: no help page.
  Dialogs.Clear();
  Dialogs.PushReply(mrOk);
  ShowWarningMessage("groups", HC_NotEnoughGroups);
  ASSERT_EQ(Dialogs.Shown().size(), 1u);

  // Closed with Help (anything but OK): the help page of the context opens.
  Dialogs.Clear();
  Dialogs.PushReply(mrCancel);
  ShowWarningMessage("groups", HC_NotEnoughGroups);
  shown = Dialogs.Shown();
  // The first entry is the warning itself and the second is the request for the help page.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].Buttons.Contains(mbHelp));
  EXPECT_EQ(shown[0].HelpCtx, 4512);
  EXPECT_EQ(shown[1].Kind, TKind::HelpKeyword);
  EXPECT_EQ(shown[1].Msg, "Not_Enough_Groups_Selected.htm");

  // A context without a page of its own (-1 among them: only 0 hides Help)
  // has Help too, which opens the help table's default page.
  for (const int32_t context : {-1, HC_NotEnoughTaxa}) {
    Dialogs.Clear();
    Dialogs.PushReply(mrCancel);
    ShowWarningMessage("odd", context);
    shown = Dialogs.Shown();
    ASSERT_EQ(shown.size(), 2u) << context;
    EXPECT_TRUE(shown[0].Buttons.Contains(mbHelp)) << context;
    EXPECT_EQ(shown[0].HelpCtx, context);
    EXPECT_EQ(shown[1].Kind, TKind::HelpKeyword);
    EXPECT_EQ(shown[1].Msg, "First_Time_User.htm") << context;
  }
}

TEST_F(ErrorHandling, ReportThreadCrashTexts) {
  // The class name alone selects the wording: "EOutOfMemory" gets the memory explanation, while
  // the other class gets the general text with its name and message. The third argument must
  // appear in neither.
  ReportThreadCrash("EOutOfMemory", "Out of memory", "detail not shown");
  ReportThreadCrash("EConvertError", "'abc' is not a valid number", "detail not shown");
  const auto shown = Dialogs.Shown();
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& d : shown) {
    EXPECT_EQ(d.Caption, "Oh no! ZOVA encountered an error!");
    EXPECT_EQ(d.DlgType, TMsgDlgType::mtInformation);
    EXPECT_EQ(d.Msg.find("detail not shown"), std::string::npos);
  }
  EXPECT_EQ(shown[0].Msg,
            "The current analysis cannot be completed because Zova is not able to \n"
            "allocate sufficient memory from the system. This is not an error but \n"
            "rather a limitation due the intensive memory requirements of the calculation \n"
            "requested and the data used.");
  EXPECT_EQ(shown[1].Msg,
            "An error has occured preventing the current action from being completed. \n"
            "Description: EConvertError\n"
            "Message: 'abc' is not a valid number\n"
            "The authors would greatly appreciate your help in resolving this error. \n"
            "To help, please submit a bug report at " +
                WEBSITE_URL() + "/bugs");
}

TEST(ExceptionClassName, KindsOfExceptions) {
  // The program's own memory exception and the standard one share a name, so later code can treat
  // them alike. EZovaError goes by "Exception", and a standard exception keeps its qualified C++
  // name.
  EXPECT_EQ(ExceptionClassName(EOutOfMemory()), "EOutOfMemory");
  EXPECT_EQ(ExceptionClassName(std::bad_alloc()), "EOutOfMemory");
  EXPECT_EQ(ExceptionClassName(EZovaError("x")), "Exception");
  EXPECT_EQ(ExceptionClassName(std::out_of_range("x")), "std::out_of_range");
}

// The program's own messages reach the user as written; a library's text
// (which names its internals) never does.
TEST(UserErrorText, OwnMessagesAsWrittenLibraryTextsInPlainWords) {
  EXPECT_EQ(UserErrorText(EZovaError("The file has no samples")), "The file has no samples");
  EXPECT_EQ(UserErrorText(EFileError("Cannot write file \"a.txt\"")), "Cannot write file \"a.txt\"");
  EXPECT_EQ(UserErrorText(EPlatformError("Cannot open the archive \"a.zip\"")), "Cannot open the archive \"a.zip\"");
  // A library's exception: none of its text, but what happened and what to do.
  const struct {
    const char* Name;
    std::function<std::string()> Text;
    // Says must occur in the user's text, and Hidden, a piece of the library's own message, must
    // not.
    const char* Says;
    const char* Hidden;
  } cases[] = {
      {"length", [] { return UserErrorText(std::length_error("basic_string::_M_create")); }, "internal error",
       "basic_string"},
      {"memory", [] { return UserErrorText(std::bad_alloc()); }, "ran out of memory", "std::bad_alloc"},
      {"stream", [] { return UserErrorText(std::ios_base::failure("basic_ios::clear: iostream error")); },
       "could not be read or written", "basic_ios"},
      {"file system",
       [] {
         // The path and the system's reason are kept because the user can act on them; only the
         // library's description of the operation is left out.
         return UserErrorText(std::filesystem::filesystem_error("cannot create directories", "/data/run",
                                                                std::make_error_code(std::errc::permission_denied)));
       },
       "\"/data/run\" could not be used (Permission denied)", "cannot create directories"},
      {"system",
       [] {
         return UserErrorText(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                                "thread::_M_start_thread"));
       },
       "the system refused", "_M_start_thread"},
  };
  for (const auto& c : cases) {
    const std::string text = c.Text();
    EXPECT_NE(text.find(c.Says), std::string::npos) << c.Name << ": " << text;
    EXPECT_EQ(text.find(c.Hidden), std::string::npos) << c.Name << ": " << text;
    // Every reworded text must also end in some advice, either to try again or to report the
    // problem.
    EXPECT_TRUE(text.find("try again") != std::string::npos || text.find("report it") != std::string::npos)
        << c.Name << " says nothing to do: " << text;
  }
  // Standing alone: an own message as written, a library's after what failed.
  EXPECT_EQ(UserErrorText(EZovaError("The tree has no taxa"), "Could not open the tree"), "The tree has no taxa");
  // The supplied context is put in front of a library's error, joined by a colon and a blank. An
  // own message, as in the check above, ignores it.
  EXPECT_EQ(UserErrorText(std::bad_alloc(), "Could not open the tree"),
            "Could not open the tree: " + UserErrorText(std::bad_alloc()));
}

TEST_F(ErrorHandling, MessageDlgCheckRequest) {
  struct TCase {
    std::string Msg;
    TMsgDlgButtons Buttons;
    // Yes and No captions follow from the button set, whereas the closing face follows from the
    // message: it needs the question with 16 trailing blanks.
    bool ExpectYesNo;
    bool ExpectCloseFace;
  };
  const std::string question = "Are you sure you want to close ZOVA?";
  const TCase cases[] = {
      {question + std::string(16, ' '), {mbYes, mbNo}, true, true},
      // Fewer than 16 blanks is an ordinary question.
      {question + std::string(15, ' '), {mbYes, mbNo}, true, false},
      {question, {mbOK, mbCancel}, false, false},
      {"Use the active file?", {mbOK, mbCancel}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Msg);
    Dialogs.Clear();
    // The second argument is the state of the check box at closing, which has to arrive in
    // doNotAsk.
    Dialogs.PushReply(mrNo, true);
    bool doNotAsk = false;
    const TModalResult r = MessageDlgCheck(c.Msg, "Closing ZOVA", "Do not ask me when closing ZOVA again.", doNotAsk,
                                           TMsgDlgType::mtConfirmation, c.Buttons, 37);
    EXPECT_EQ(r, mrNo);
    EXPECT_TRUE(doNotAsk);
    const auto shown = Dialogs.Shown();
    ASSERT_EQ(shown.size(), 1u);
    const auto& req = shown[0].CheckRequest;
    // The message is passed on unchanged, trailing blanks included.
    EXPECT_EQ(req.Msg, c.Msg);
    EXPECT_EQ(req.Caption, "Closing ZOVA");
    EXPECT_EQ(req.CheckText, "Do not ask me when closing ZOVA again.");
    EXPECT_EQ(req.HelpCtx, 37);
    EXPECT_EQ(req.UseYesNoButtons, c.ExpectYesNo);
    EXPECT_EQ(req.UseCloseZovaFace, c.ExpectCloseFace);
  }
}

// Errors raised at once on many threads all reach the log, none lost.
TEST_F(ErrorHandling, ConcurrentRaisesAreAllLogged) {
  constexpr int kThreads = 8, kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        try {
          // Odd rounds raise a user stop and even rounds an ordinary error. Both are caught as
          // EZovaError; an exception leaving the thread function would end the whole process.
          RaiseErrorMessage(i % 2 ? HC_User_Stopped : HC_Unexpected_Error, "t" + std::to_string(t),
                            TMsgDlgType::mtError);
        } catch (const EZovaError&) {
        }
      }
    });
  // All threads must have finished before the log is read, or the count would be taken too early.
  for (auto& th : threads) th.join();
  const auto messages = ZovaErrorHandler().Messages();
  // Each thread raises 100 ordinary errors with one entry each and 100 stops with two, making 300.
  // Eight threads give 8 * 200 * 3 / 2 = 2400.
  EXPECT_EQ(ZovaErrorHandler().GetNumMessages(), kThreads * kEach * 3 / 2);
  // Each stop message directly follows the message it belongs to.
  for (std::size_t i = 0; i < messages.size(); ++i)
    if (messages[i] == "user stopped computation") {
      // A stop entry can't be the first one, and the entry before it must be a thread's "t" text.
      // Two stop entries in a row would mean that the pairs of two threads had been mixed.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(messages[i - 1][0], 't');
    }
}

TEST_F(ErrorHandling, HandlerResetAndText) {
  EXPECT_FALSE(ZovaErrorHandler().GetHasMessages());
  // After a reset the last code is -1, not 0.
  EXPECT_EQ(ZovaErrorHandler().LastErrorCode(), -1);
  Raise(HC_NoCommonSites, "no sites", TMsgDlgType::mtError);
  Raise(HC_NotEnoughTaxa, "few taxa", TMsgDlgType::mtError);
  EXPECT_TRUE(ZovaErrorHandler().GetHasMessages());
  EXPECT_EQ(ZovaErrorHandler().GetNumMessages(), 2);
  // Entries keep the order in which they were raised, and each ends with a newline, the last one
  // too.
  EXPECT_EQ(ZovaErrorHandler().MessagesText(), "no sites\nfew taxa\n");
  ZovaErrorHandler().Reset();
  EXPECT_EQ(ZovaErrorHandler().GetNumMessages(), 0);
  EXPECT_EQ(ZovaErrorHandler().LastErrorCode(), -1);
}

// ---------------------------------------------------------------------------
// Call stacks

__attribute__((noinline)) void ThrowConvertError() { throw EConvertError("bad number"); }

TEST(CallStack, DumpOfAnException) {
  std::vector<std::string> lines;
  std::string joined;
  try {
    ThrowConvertError();
  } catch (const std::exception& e) {
    // The dump is taken inside the handler because the exception object need not exist after it.
    lines = DumpExceptionCallStack(&e);
    joined = ExceptionCallStack(&e);
  }
  // Five heading lines, at least one frame and the command line make seven, so the fixed indices
  // below are valid.
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "Program exception! ");
  EXPECT_EQ(lines[1], "Stacktrace:");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Exception class: EConvertError");
  EXPECT_EQ(lines[4], "Message: bad number");
  // Then one line per frame, the throw point first.
  EXPECT_EQ(lines[5].rfind("0x", 0), 0u);
  EXPECT_EQ(lines.back().rfind("command line: ", 0), 0u);
  std::string expectedJoined;
  // The joined form is the same lines with a newline after each, including the last.
  for (const auto& l : lines) expectedJoined += l + "\n";
  EXPECT_EQ(joined, expectedJoined);

  // Without an exception only the heading, the frames and the command line remain.
  const auto bare = DumpExceptionCallStack(nullptr);
  // Without the class and message lines the heading shrinks to three. One frame and the command
  // line bring the minimum to five, and the first frame moves to index 3.
  ASSERT_GE(bare.size(), 5u);
  EXPECT_EQ(bare[3].rfind("0x", 0), 0u);
}

TEST(CallStack, CommandLine) {
  // Until start-up records it, the process's own arguments are used.
  EXPECT_NE(CommandLineText().find(program_invocation_short_name), std::string::npos);
  // The third argument holds only blanks and is left out of the text, without a trailing space in
  // its place.
  const char* argv[] = {"/opt/zova/zova", "data.zov", "  "};
  SetCommandLine(3, argv);
  EXPECT_EQ(CommandLineText(), "/opt/zova/zova data.zov");
  EXPECT_EQ(DumpExceptionCallStack(nullptr).back(), "command line: /opt/zova/zova data.zov");
  // No arguments: the process's own again.
  SetCommandLine(0, nullptr);
  EXPECT_NE(CommandLineText().find(program_invocation_short_name), std::string::npos);
}

// Kept as real calls: GCC's noipa also stops cloning; clang only knows noinline.
#if defined(__clang__)
#define ZOVA_REAL_CALL __attribute__((noinline))
#else
#define ZOVA_REAL_CALL __attribute__((noipa))
#endif
// Clang names its sanitizers through __has_feature only.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZOVA_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZOVA_TEST_SANITIZED 1
#endif

// This is the direct caller of GetCallerString, so the address in the result belongs to whichever
// function called AskCaller.
ZOVA_REAL_CALL std::string AskCaller() {
  std::string s = GetCallerString();
  asm volatile("" ::: "memory");  // keep the call from becoming a tail call
  return s;
}
ZOVA_REAL_CALL std::string CallFromA() {
  std::string s = AskCaller();
  asm volatile("" ::: "memory");
  return s;
}
// The body equals that of CallFromA on purpose. If the compiler merged the two into one function,
// both would report the same address and the last check of the test would fail.
ZOVA_REAL_CALL std::string CallFromB() {
  std::string s = AskCaller();
  asm volatile("" ::: "memory");
  return s;
}

// The text names the caller's caller: two different callers of AskCaller give
// two different addresses, one caller twice the same.
TEST(CallStack, GetCallerStringNamesTheCallersCaller) {
#if defined(ZOVA_TEST_SANITIZED)
  GTEST_SKIP() << "a sanitizer's backtrace interceptor adds a frame";
#endif
  // These two calls come from different places in the test yet must match, because the address
  // lies inside CallFromA. Reporting one frame further out would make them differ.
  const std::string a1 = CallFromA();
  const std::string a2 = CallFromA();
  const std::string b = CallFromB();
  EXPECT_EQ(a1.rfind("0x", 0), 0u);
  EXPECT_EQ(a1, a2);
  EXPECT_NE(a1, b);
}

// ---------------------------------------------------------------------------
// Heap-trace hooks

class HeapTrace : public ::testing::Test {
 protected:
  // The label is global and outlives the fixture, so every test puts the default back.
  void TearDown() override { SetHeapTraceSectionLabel("HeapTraceSectionLabel"); }
  // Runs the whole round trip: set the label, overwrite the block with junk, fill it and turn it
  // into the display line. Without the junk, a fill that forgot to end a short label could pass by
  // luck.
  std::string FillAndShow(const std::string& Label) {
    SetHeapTraceSectionLabel(Label);
    std::memset(FExtra, 'Z', sizeof FExtra);  // stale bytes of an earlier allocation
    FillExtraHeapTraceInfo(FExtra);
    return ExtraHeapTraceInfoLine(FExtra);
  }
  // The block has a fixed size and may be full to its last byte, so it must not be read as a
  // terminated string.
  char FExtra[HeapTraceExtraSize];
};

TEST_F(HeapTrace, FillAndDisplay) {
  EXPECT_EQ(FillAndShow("HeapTraceSectionLabel"), "  [section=HeapTraceSectionLabel]");
  // Shorter labels are not followed by stale bytes.
  EXPECT_EQ(FillAndShow("ab"), "  [section=ab]");
  // Trailing blanks are cut but inner ones stay. A label of blanks only is then empty and gives no
  // line at all.
  EXPECT_EQ(FillAndShow("tree search   "), "  [section=tree search]");
  EXPECT_EQ(FillAndShow("   "), "");
  EXPECT_EQ(FillAndShow(""), "");
  // A label of 64 characters or more fills the block without a terminator.
  const std::string longLabel(70, 'L');
  // Of the 70 characters only 64 fit, and reading must stop at the end of the block since no
  // terminator follows.
  EXPECT_EQ(FillAndShow(longLabel), "  [section=" + std::string(64, 'L') + "]");
  EXPECT_EQ(FExtra[63], 'L');
}

TEST_F(HeapTrace, DisplayWritesOneLineOrNothing) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  SetHeapTraceSectionLabel("alignment");
  FillExtraHeapTraceInfo(FExtra);
  DisplayExtraHeapTraceInfo(f, FExtra);
  // The second display uses an empty label and must write nothing, not even a newline. The file
  // then holds just the first line.
  SetHeapTraceSectionLabel("");
  FillExtraHeapTraceInfo(FExtra);
  DisplayExtraHeapTraceInfo(f, FExtra);
  // The position has to go back to the start, as reading would otherwise begin behind the text
  // just written.
  std::rewind(f);
  char buf[128] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "  [section=alignment]\n");
}

}  // namespace
}  // namespace zova
